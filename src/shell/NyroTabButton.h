#pragma once

#include "core/NyroRecords.h"

#include <QAbstractButton>

// One tab of the tab bar: the tab's symbol and translated title on a glass surface, paleGold when
// selected and muted otherwise. The selected tab also lies on a warm fill of the accent with the
// accent's border, in both appearances; the pointer over a tab brightens it and a press deepens it.
// The tooltip is the English name. Where the row is too narrow for every title, a tab may show its
// symbol alone (`setCompact`); its tooltip is then its name in the panel's language. Tab and
// Shift+Tab reach it, Space or Enter selects it; with the keyboard on it, a neutral ring inside its
// edge shows, apart from the accent that marks the selection.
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
    static constexpr double focusRingInset = 2.5;
    static constexpr int compactPadding = 12;
    static constexpr double selectedBorderWidth = 1.0;

    explicit NyroTabButton(NyroTab tab, QWidget *parent = nullptr);

    NyroTab tab() const { return m_tab; }
    double selection() const { return m_selection; }
    void setSelection(double selection);
    QColor labelColour() const;
    bool isCompact() const { return m_compact; }
    void setCompact(bool compact);
    // The width with the title and with the symbol alone.
    int labelledWidth() const;
    static int compactWidth();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    NyroTab m_tab;
    double m_selection = 0;
    bool m_compact = false;
};
