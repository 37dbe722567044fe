#pragma once

#include "core/NyroRecords.h"

#include <QWidget>

class NyroStore;
class NyroTabButton;
class NyroTabBarEdge;
class QScrollArea;
class QHBoxLayout;

// The row of ten tabs under the header. It scrolls sideways (wheel or trackpad, no scroll bars) and
// keeps the selected tab in view, in either writing direction. Where the row is too narrow for every
// title, titles give way to symbols (the chosen tab's last); only a row too narrow for ten symbols
// scrolls, and then each end where tabs lie beyond shows a chevron, in a margin of its own, that
// scrolls on by a click. A click selects the tab in the store; the selection moves at once. From the keyboard, Tab reaches the
// row, the arrow keys (and Home, End) move along it in reading order, and Space or Enter selects; a
// selection made elsewhere (Alt+N) takes the keyboard ring along when it is in the row.
class NyroTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 38;
    static constexpr int bottomPadding = 7;
    static constexpr int horizontalPadding = 22;
    static constexpr int spacing = 4;

    explicit NyroTabBar(NyroStore *store, QWidget *parent = nullptr);

    // Which tabs show their titles.
    enum class Labels { all, chosen, none };
    Labels labels() const { return m_labels; }
    Labels labelsFor(int width) const;

    NyroTabButton *button(NyroTab tab) const;
    // The chevrons at the left and right ends (shown only where tabs lie beyond).
    QWidget *leftEdge() const;
    QWidget *rightEdge() const;
    // Whether the button lies wholly in the visible part of the row.
    bool isShown(NyroTab tab) const;
    // Whether tabs lie hidden beyond the left or right end of the row, as seen on screen.
    bool continuesLeft() const;
    bool continuesRight() const;
    // Scrolls the row by most of its width towards the hidden tabs on the left (-1) or right (+1).
    void page(int direction);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void selectionChanged();
    bool moveFocus(NyroTabButton *from, int key);
    void reveal(NyroTabButton *button);
    void scrollContentTo(int x);
    void updateEdges();
    void fitLabels();

    NyroStore *m_store;
    QScrollArea *m_scroll;
    QList<NyroTabButton *> m_buttons;
    NyroTab m_shown;
    QHBoxLayout *m_row = nullptr;
    Labels m_labels = Labels::all;
    bool m_scrolls = false;
    NyroTabBarEdge *m_leftEdge;
    NyroTabBarEdge *m_rightEdge;
};
