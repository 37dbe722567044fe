#pragma once

#include "core/NyroRecords.h"

#include <QAbstractButton>

// One tab of the tab bar: the tab's symbol and translated title on a glass surface, paleGold when
// selected and muted otherwise. `selection` runs 0 → 1 as the button becomes selected, so the tab
// bar can blend the change over its switch animation. The tooltip is the English name. Tab and
// Shift+Tab reach it, Space or Enter selects it; with the keyboard on it, a ring in the accent shows.
class NyroTabButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int height = 30;
    static constexpr int padding = 10;
    static constexpr int spacing = 6;
    static constexpr double radius = 10;
    static constexpr double symbolSize = 11;
    static constexpr double titleSize = 10;
    static constexpr double focusRingWidth = 1.5;

    explicit NyroTabButton(NyroTab tab, QWidget *parent = nullptr);

    NyroTab tab() const { return m_tab; }
    double selection() const { return m_selection; }
    void setSelection(double selection);
    QColor labelColour() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    NyroTab m_tab;
    double m_selection = 0;
};
