/*
 * Declares the expanded panel, a widget of constant size that owns its child views and draws the
 * glass behind them. The getters hand out those children so that other code can reach them without
 * searching the widget tree.
 */
#pragma once

#include "ui/NyroLiquidBackdrop.h"

#include <QWidget>

class NyroStore;
class NyroPanelHeader;
class NyroTabBar;
class NyroTabContentHost;
class NyroPanelFooter;
class NyroPanelOutline;

// The expanded panel, 684 × 435, on glass hanging from the top edge:
//
//   ┌──────────────────────────── header 70 ─────────────────────────────┐
//   │  tab bar 38 (+7)                                                    │
//   │  ─────────── divider, contrast 8.5 %, inset 22 ───────────          │
//   │  content: selected tab, padding 22 / 14 top / 10 bottom             │
//   ╰───────────────────────── footer 32 ────────────────────────────────╯
class NyroExpandedView : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 684;
    static constexpr int panelHeight = 435;
    static constexpr double cornerRadius = 28;
    static constexpr double outlineWidth = 0.85;

    explicit NyroExpandedView(NyroStore *store, QWidget *parent = nullptr);

    // The stroke round the panel's outline in `rect`.
    static QBrush outlineBrush(const QRectF &rect, bool light, Qt::LayoutDirection direction);

    // These views belong to the panel as their Qt parent: callers may use them while the panel
    // lives but must not delete them.
    NyroPanelHeader *header() const { return m_header; }
    NyroTabBar *tabBar() const { return m_tabBar; }
    NyroTabContentHost *content() const { return m_content; }
    NyroPanelFooter *footer() const { return m_footer; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void addTabShortcuts();

    // Not owned. The tab shortcuts use it whenever they fire, so it must outlive the panel.
    NyroStore *m_store;
    NyroPanelHeader *m_header;
    NyroTabBar *m_tabBar;
    NyroTabContentHost *m_content;
    NyroPanelFooter *m_footer;
    NyroPanelOutline *m_outline;
    // A member, not a local of paintEvent(), so that what it holds lasts from one paint to the
    // next.
    NyroBackdropCache m_backdrop;
};
