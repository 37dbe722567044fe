#pragma once

#include "core/NyroRecords.h"

#include <QWidget>

class NyroStore;
class NyroTabButton;
class NyroTabBarEdge;
class QScrollArea;
class QVariantAnimation;

// The row of ten tabs under the header. It scrolls sideways (wheel or trackpad, no scroll bars) and
// keeps the selected tab in view, in either writing direction. Where tabs lie beyond an end, that end
// fades out and shows a chevron that scrolls on by a click. A click selects the tab in the store; the
// change of selection is blended over the tab switch animation. From the keyboard, Tab reaches the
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

    NyroTabButton *button(NyroTab tab) const;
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

private:
    void selectionChanged();
    bool moveFocus(NyroTabButton *from, int key);
    void reveal(NyroTabButton *button);
    void scrollContentTo(int x);
    void updateEdges();

    NyroStore *m_store;
    QScrollArea *m_scroll;
    QList<NyroTabButton *> m_buttons;
    NyroTab m_shown;
    NyroTab m_previous;
    QVariantAnimation *m_switch;
    NyroTabBarEdge *m_leftEdge;
    NyroTabBarEdge *m_rightEdge;
};
