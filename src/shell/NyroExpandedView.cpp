/*
 * Assembles the expanded panel as one fixed-size column: header, tab bar, divider, tab content and
 * footer, with the store handed to the four working views. The glass is painted by the panel
 * itself beneath these children, and an outline widget lies over them. The keyboard shortcuts
 * write the selected tab to the store and do not touch the child views, so a tab change by key
 * takes the same road as setSelectedTab() from elsewhere.
 */
#include "shell/NyroExpandedView.h"

#include "core/NyroStore.h"
#include "shell/NyroPanelFooter.h"
#include "shell/NyroPanelHeader.h"
#include "shell/NyroTabBar.h"
#include "shell/NyroTabContentHost.h"
#include "ui/NyroLiquidBackdrop.h"
#include "ui/NyroPalette.h"
#include "ui/NyroPanelOutline.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {
// A 1-point hairline in the contrast colour, inset from both sides.
class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), NyroPalette::alpha(NyroPalette::contrast(NyroPalette::isLight(this)), 0.085));
    }
};
} // namespace

NyroExpandedView::NyroExpandedView(NyroStore *store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setFixedSize(panelWidth, panelHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new NyroPanelHeader(store, this);
    m_tabBar = new NyroTabBar(store, this);
    auto *divider = new QHBoxLayout;
    divider->setContentsMargins(22, 0, 22, 0);
    divider->addWidget(new Divider(this));
    m_content = new NyroTabContentHost(store, this);
    auto *contentBox = new QVBoxLayout;
    contentBox->setContentsMargins(22, 14, 22, 10);
    contentBox->addWidget(m_content);
    m_footer = new NyroPanelFooter(store, this);

    column->addWidget(m_header);
    column->addWidget(m_tabBar);
    column->addLayout(divider);
    // The stretch of 1 gives the content box the height that the other rows leave over.
    column->addLayout(contentBox, 1);
    column->addWidget(m_footer);

    // Appearance and layout direction are read when the callback runs, so the brush is not frozen
    // at its construction-time look.
    m_outline = new NyroPanelOutline(cornerRadius, outlineWidth, [this](const QRectF &r) {
        return outlineBrush(r, NyroPalette::isLight(this), layoutDirection());
    }, this);
    m_outline->raise();
    addTabShortcuts();
}

QBrush NyroExpandedView::outlineBrush(const QRectF &r, bool light, Qt::LayoutDirection direction)
{
    // The gradient runs from the top corner where reading starts to the opposite bottom corner, so
    // the brighter pale gold end changes sides in a right-to-left layout.
    const bool rtl = direction == Qt::RightToLeft;
    QLinearGradient g(rtl ? r.topRight() : r.topLeft(), rtl ? r.bottomLeft() : r.bottomRight());
    g.setColorAt(0.0, NyroPalette::alpha(NyroPalette::paleGold(), 0.34));
    g.setColorAt(0.5, NyroPalette::alpha(NyroPalette::contrast(light), 0.08));
    g.setColorAt(1.0, NyroPalette::alpha(NyroPalette::gold(), 0.19));
    return QBrush(g);
}

void NyroExpandedView::addTabShortcuts()
{
    // Once the panel has the keyboard, tabs switch as in a browser: Ctrl+Tab and Ctrl+Page Down step
    // forward, with Shift or Page Up back, and Alt+1 … Alt+0 pick one of the ten directly.
    const auto step = [this](int by) {
        // The remainder in C++ keeps the sign of the dividend, hence the added count. With ten
        // tabs, stepping back from index 0 gives (-1 % 10 + 10) % 10 = 9, the last tab; stepping
        // on from 9 gives 0.
        const auto &tabs = NyroTabs::allCases;
        const auto at = std::find(tabs.begin(), tabs.end(), m_store->selectedTab()) - tabs.begin();
        const qsizetype count = qsizetype(tabs.size());
        m_store->setSelectedTab(tabs[size_t(((at + by) % count + count) % count)]);
    };
    const auto add = [this](const QKeySequence &keys, std::function<void()> action) {
        auto *shortcut = new QShortcut(keys, this, std::move(action));
        shortcut->setContext(Qt::WindowShortcut);
    };
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
        add(keys, [step] { step(1); });
    // Qt reports Tab with Shift held as Key_Backtab, so the backward shortcut has to name that
    // key.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                     QKeySequence(Qt::CTRL | Qt::Key_PageUp)})
        add(keys, [step] { step(-1); });
    // Index 0 becomes Alt+1, index 8 Alt+9, and index 9 wraps to Alt+0 because 10 % 10 is 0. An
    // eleventh tab would land on Alt+1 again, and Qt runs neither action when two shortcuts share
    // a key.
    for (size_t i = 0; i < NyroTabs::allCases.size(); ++i) {
        const NyroTab tab = NyroTabs::allCases[i];
        add(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_0 + (i + 1) % 10)), [this, tab] { m_store->setSelectedTab(tab); });
    }
}

void NyroExpandedView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    m_backdrop.paint(p, this, cornerRadius);
}

void NyroExpandedView::resizeEvent(QResizeEvent *)
{
    // The outline is not in the column layout, so it has to be given the panel's full area by
    // hand.
    m_outline->setGeometry(rect());
}

// A press left unaccepted travels on to the parent widget.
void NyroExpandedView::mousePressEvent(QMouseEvent *event)
{
    // Presses on the glass stay with the panel; outside the outline they are not ours.
    event->setAccepted(NyroTopAttachedShape{cornerRadius}.path(QRectF(rect())).contains(event->position()));
}
