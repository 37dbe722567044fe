#include "shell/NyroTabBar.h"

#include "core/NyroStore.h"
#include "shell/NyroTabButton.h"
#include "ui/NyroLiquidGroup.h"
#include "ui/NyroPanelMotion.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

NyroTabBar::NyroTabBar(NyroStore *store, QWidget *parent)
    : QWidget(parent), m_store(store), m_shown(store->selectedTab()), m_previous(store->selectedTab()),
      m_switch(new QVariantAnimation(this))
{
    setFixedHeight(barHeight + bottomPadding);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, bottomPadding);
    outer->setSpacing(0);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFixedHeight(barHeight);
    m_scroll->setFocusPolicy(Qt::NoFocus); // the buttons take the keyboard, not the row around them
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);
    outer->addWidget(m_scroll);

    auto *group = new NyroLiquidGroup(6, m_scroll);
    group->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    row->setSpacing(spacing);
    for (NyroTab tab : NyroTabs::allCases) {
        auto *b = new NyroTabButton(tab, group);
        b->setSelection(tab == m_shown ? 1 : 0);
        connect(b, &QAbstractButton::clicked, this, [this, tab] { m_store->setSelectedTab(tab); });
        b->installEventFilter(this);
        row->addWidget(b, 0, Qt::AlignVCenter);
        m_buttons.append(b);
    }
    row->addStretch(1);
    m_scroll->setWidget(group);
    group->setAutoFillBackground(false); // setWidget() turns it on; the glass must show through

    m_switch->setStartValue(0.0);
    m_switch->setEndValue(1.0);
    m_switch->setDuration(NyroPanelMotion::msec(NyroPanelMotion::tabSwitchDuration));
    m_switch->setEasingCurve(NyroPanelMotion::easeInOut());
    connect(m_switch, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        for (NyroTabButton *b : std::as_const(m_buttons)) {
            if (b->tab() == m_shown)
                b->setSelection(m_previous == m_shown ? 1 : t);
            else if (b->tab() == m_previous)
                b->setSelection(1 - t);
            else
                b->setSelection(0);
        }
    });
    connect(store, &NyroStore::selectedTabChanged, this, &NyroTabBar::selectionChanged);
}

NyroTabButton *NyroTabBar::button(NyroTab tab) const
{
    for (NyroTabButton *b : m_buttons) {
        if (b->tab() == tab)
            return b;
    }
    return nullptr;
}

void NyroTabBar::selectionChanged()
{
    const NyroTab tab = m_store->selectedTab();
    if (tab == m_shown)
        return;
    m_switch->stop();
    // Finish any blend in flight, then blend from the tab shown now.
    for (NyroTabButton *b : std::as_const(m_buttons))
        b->setSelection(b->tab() == m_shown ? 1 : 0);
    m_previous = m_shown;
    m_shown = tab;
    if (NyroTabButton *b = button(tab))
        m_scroll->ensureWidgetVisible(b, horizontalPadding, 0);
    m_switch->start();
}

void NyroTabBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Opened on a tab far along the row (Settings from the status menu): bring it into view once
    // the row has its geometry.
    QTimer::singleShot(0, this, [this] {
        if (NyroTabButton *b = button(m_shown))
            m_scroll->ensureWidgetVisible(b, horizontalPadding, 0);
    });
}

bool NyroTabBar::moveFocus(NyroTabButton *from, int key)
{
    const qsizetype at = m_buttons.indexOf(from);
    const qsizetype count = m_buttons.size();
    if (at < 0 || count == 0)
        return false;
    // Left and Right follow what the eye sees: mirrored in a right-to-left language.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    qsizetype to = at;
    switch (key) {
    case Qt::Key_Right: to = (at + (rtl ? count - 1 : 1)) % count; break;
    case Qt::Key_Left: to = (at + (rtl ? 1 : count - 1)) % count; break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = count - 1; break;
    default: return false;
    }
    NyroTabButton *target = m_buttons.at(to);
    target->setFocus(Qt::TabFocusReason);
    m_scroll->ensureWidgetVisible(target, horizontalPadding, 0);
    return true;
}

bool NyroTabBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *button = qobject_cast<NyroTabButton *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (button && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && moveFocus(button, key->key()))
            return true;
    }
    // A tab reached by Tab or Shift+Tab far along the row is brought into view.
    if (event->type() == QEvent::FocusIn) {
        if (auto *button = qobject_cast<NyroTabButton *>(watched))
            m_scroll->ensureWidgetVisible(button, horizontalPadding, 0);
    }
    // A vertical wheel scrolls the row sideways: the bar has no vertical extent to scroll.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() / 4 : wheel->pixelDelta();
        const int step = qAbs(delta.x()) > qAbs(delta.y()) ? delta.x() : delta.y();
        QScrollBar *bar = m_scroll->horizontalScrollBar();
        bar->setValue(bar->value() - (layoutDirection() == Qt::RightToLeft ? -step : step));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
