#include "shell/NyroTabContentHost.h"

#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "platform/NyroMemory.h"
#include "shell/NyroTabViews.h"
#include "ui/NyroCrossFade.h"
#include "ui/NyroPanelMotion.h"
#include "ui/NyroSurfaceMorph.h"

#include <QApplication>
#include <QSet>
#include <utility>

namespace {
// Fonts and glyphs are cached for the whole program, so one drawing of each tab serves every panel
// after it, until the language (and with it the faces) changes.
struct Warmed {
    QPointer<NyroStore> store;
    QString language;
    QSet<NyroTab> tabs;
};
Warmed &warmed(NyroStore *store)
{
    static Warmed w;
    if (w.store != store || w.language != NyroLanguage::currentCode())
        w = {store, NyroLanguage::currentCode(), {}};
    return w;
}
// After the opening has settled; then one short step at a time, between the frames of any fade.
constexpr int warmDelayMs = 250;
constexpr int warmStepMs = 20;
} // namespace

NyroTabContentHost::NyroTabContentHost(NyroStore *store, QWidget *parent)
    : QWidget(parent), m_store(store), m_tab(store->selectedTab()), m_fade(new NyroCrossFade(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_fadeStart.setSingleShot(true);
    m_fadeStart.setInterval(0);
    connect(&m_fadeStart, &QTimer::timeout, this, [this] { startFade(false); });
    m_warm.setSingleShot(true);
    connect(&m_warm, &QTimer::timeout, this, &NyroTabContentHost::warmNext);
    connect(store, &NyroStore::selectedTabChanged, this, [this] {
        if (m_store->selectedTab() != m_tab)
            show(m_store->selectedTab(), isVisible());
    });
    show(m_tab, false);
}

bool NyroTabContentHost::isFading() const { return m_fadeStart.isActive() || m_fade->isRunning(); }

void NyroTabContentHost::settle()
{
    if (m_fadeStart.isActive()) {
        m_fadeStart.stop();
        startFade(true);
    }
    m_fade->finish();
}

void NyroTabContentHost::show(NyroTab tab, bool animated)
{
    m_fade->finish();
    m_tab = tab;
    // The view on screen; one built for a switch whose fade has not begun was never seen.
    QWidget *shown = m_outgoing ? m_outgoing.data() : m_current.data();
    if (m_outgoing && m_current)
        retire(m_current);
    m_outgoing = nullptr;
    m_before.reset();
    m_fadeStart.stop();

    QWidget *view = NyroTabViews::make(tab, m_store, this);
    m_current = view;
    view->setGeometry(rect());
    if (!animated || !shown) {
        if (shown)
            retire(shown);
        view->show();
        warmed(m_store).tabs.insert(tab);
        return;
    }
    // The old view stays a moment longer: it is drawn for the fade in the next pass of the event loop
    // and the new one in the pass after, so that building a view and drawing each fall into stalls of
    // their own.
    view->hide();
    m_outgoing = shown;
    m_fadeStart.start();
}

void NyroTabContentHost::startFade(bool allAtOnce)
{
    QWidget *view = m_current;
    if (!view)
        return;
    if (!m_outgoing) {
        m_before.reset();
        view->show();
        return;
    }
    // The old view stays on screen until the fade covers it.
    if (!m_before) {
        m_before = NyroSurfaceMorph::picture(m_outgoing);
        if (!allAtOnce) {
            m_fadeStart.start();
            return;
        }
    }
    const QPixmap after = NyroSurfaceMorph::picture(view);
    retire(std::exchange(m_outgoing, nullptr));
    warmed(m_store).tabs.insert(m_tab);
    const QPixmap before = *std::exchange(m_before, std::nullopt);
    m_fade->start(before, after, NyroPanelMotion::msec(NyroPanelMotion::tabSwitchDuration),
                  NyroPanelMotion::easeInOut(), [guard = QPointer<QWidget>(view)] {
                      if (guard)
                          guard->show();
                  });
}

void NyroTabContentHost::retire(QWidget *view)
{
    // Later, not now: the old view may be the one whose click asked for the switch.
    view->hide();
    view->deleteLater();
    NyroMemory::releaseFreedSoon();
}

void NyroTabContentHost::showEvent(QShowEvent *)
{
    m_warm.start(warmDelayMs);
}

void NyroTabContentHost::warmNext()
{
    if (!isVisible())
        return;
    // Not under an open menu: building some views (Settings) closes it.
    if (QApplication::activePopupWidget()) {
        m_warm.start(warmDelayMs);
        return;
    }
    // Built in one pass and drawn in the next, so that the two never fall into one stall.
    if (m_warming) {
        m_warming->grab();
        delete m_warming;
        NyroMemory::releaseFreedSoon();
        warmed(m_store).tabs.insert(m_warmingTab);
        m_warm.start(warmStepMs);
        return;
    }
    for (NyroTab tab : NyroTabs::allCases) {
        // The mirror is left out: its view holds the camera's machinery.
        if (warmed(m_store).tabs.contains(tab) || tab == NyroTab::mirror || tab == m_tab)
            continue;
        m_warming = NyroTabViews::make(tab, m_store, this);
        m_warming->hide();
        m_warming->setGeometry(rect());
        m_warmingTab = tab;
        m_warm.start(warmStepMs);
        return;
    }
}

void NyroTabContentHost::resizeEvent(QResizeEvent *)
{
    for (QWidget *view : {m_current.data(), m_outgoing.data()}) {
        if (view)
            view->setGeometry(rect());
    }
}
