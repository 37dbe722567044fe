#pragma once

#include "core/NyroRecords.h"

#include <QWidget>

class NyroStore;
class NyroTabButton;
class QScrollArea;
class QVariantAnimation;

// The row of ten tabs under the header. It scrolls sideways (wheel or trackpad, no scroll bars) and
// keeps the selected tab in view. A click selects the tab in the store; the change of selection is
// blended over the tab switch animation. From the keyboard, Tab reaches the row, the arrow keys (and
// Home, End) move along it in reading order, and Space or Enter selects.
class NyroTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 38;
    static constexpr int bottomPadding = 7;
    static constexpr int horizontalPadding = 22;
    static constexpr int spacing = 4;

    explicit NyroTabBar(NyroStore *store, QWidget *parent = nullptr);

    NyroTabButton *button(NyroTab tab) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void selectionChanged();
    bool moveFocus(NyroTabButton *from, int key);

    NyroStore *m_store;
    QScrollArea *m_scroll;
    QList<NyroTabButton *> m_buttons;
    NyroTab m_shown;
    NyroTab m_previous;
    QVariantAnimation *m_switch;
};
