#include "shell/NyroTabContentHost.h"

#include "core/NyroStore.h"
#include "shell/NyroTabViews.h"
#include "ui/NyroCrossFade.h"
#include "ui/NyroPanelMotion.h"

NyroTabContentHost::NyroTabContentHost(NyroStore *store, QWidget *parent)
    : QWidget(parent), m_store(store), m_tab(store->selectedTab()), m_fade(new NyroCrossFade(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(store, &NyroStore::selectedTabChanged, this, [this] {
        if (m_store->selectedTab() != m_tab)
            show(m_store->selectedTab(), isVisible());
    });
    show(m_tab, false);
}

bool NyroTabContentHost::isFading() const { return m_fade->isRunning(); }

void NyroTabContentHost::settle() { m_fade->finish(); }

void NyroTabContentHost::show(NyroTab tab, bool animated)
{
    m_fade->finish();
    m_tab = tab;
    const QPixmap before = animated && m_current ? m_current->grab() : QPixmap();
    if (m_current) {
        // Later, not now: the old view may be the one whose click asked for the switch.
        m_current->hide();
        m_current->deleteLater();
    }

    QWidget *view = NyroTabViews::make(tab, m_store, this);
    m_current = view;
    view->setGeometry(rect());
    if (before.isNull()) {
        view->show();
        return;
    }
    view->hide();
    const QPixmap after = view->grab();
    m_fade->start(before, after, NyroPanelMotion::msec(NyroPanelMotion::tabSwitchDuration),
                  NyroPanelMotion::easeInOut(), [guard = QPointer<QWidget>(view)] {
                      if (guard)
                          guard->show();
                  });
}

void NyroTabContentHost::resizeEvent(QResizeEvent *)
{
    if (m_current)
        m_current->setGeometry(rect());
}
