/*
 * Shows one tab view at a time and cross-fades to the next. The store's change signal leads to
 * show(), which builds the new view and, when animated, gives both views opacity effects driven by
 * one shared animation. Every switch ends in finishFade(), which leaves a single view without an
 * effect.
 */
#include "ui/NyroTabContentHost.h"

#include "core/NyroStore.h"
#include "ui/NyroPanelMotion.h"
#include "ui/NyroTabViews.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

NyroTabContentHost::NyroTabContentHost(NyroStore *store, QWidget *parent)
    : QWidget(parent), m_store(store), m_tab(store->selectedTab()), m_fade(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(NyroPanelMotion::msec(NyroPanelMotion::tabSwitchDuration));
    m_fade->setEasingCurve(NyroPanelMotion::easeInOut());
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        if (m_current)
            if (auto *e = qobject_cast<QGraphicsOpacityEffect *>(m_current->graphicsEffect()))
                e->setOpacity(t);
        // The two opacities sum to 1: at t = 0.25 the new view is at 0.25 and the old one at 0.75.
        if (m_leaving)
            if (auto *e = qobject_cast<QGraphicsOpacityEffect *>(m_leaving->graphicsEffect()))
                e->setOpacity(1 - t);
    });
    connect(m_fade, &QVariantAnimation::finished, this, &NyroTabContentHost::finishFade);
    connect(store, &NyroStore::selectedTabChanged, this, [this] {
        if (m_store->selectedTab() != m_tab || !m_current)
            show(m_store->selectedTab(), isVisible());
    });
    show(m_tab, false);
}

void NyroTabContentHost::show(NyroTab tab, bool animated)
{
    // stop() before the end does not emit finished, so finishFade() is called by hand. Without it,
    // m_leaving would be overwritten below and the half-faded view would stay behind as a child.
    m_fade->stop();
    finishFade();
    m_tab = tab;
    m_leaving = m_current;
    m_current = NyroTabViews::make(tab, m_store, this);
    m_current->setGeometry(rect());
    if (animated && m_leaving) {
        // Opacity effects render through an offscreen buffer; they live only for the fade.
        auto *in = new QGraphicsOpacityEffect(m_current);
        in->setOpacity(0);
        m_current->setGraphicsEffect(in);
        auto *out = new QGraphicsOpacityEffect(m_leaving);
        m_leaving->setGraphicsEffect(out);
        m_current->show();
        m_fade->start();
    } else {
        m_current->show();
        finishFade();
    }
}

void NyroTabContentHost::finishFade()
{
    // The QPointer clears itself on deletion, so calling this again, or before the first view
    // exists, does nothing.
    if (m_leaving)
        delete m_leaving.data();
    if (m_current)
        m_current->setGraphicsEffect(nullptr);
}

void NyroTabContentHost::resizeEvent(QResizeEvent *)
{
    if (m_current)
        m_current->setGeometry(rect());
    if (m_leaving)
        m_leaving->setGeometry(rect());
}
