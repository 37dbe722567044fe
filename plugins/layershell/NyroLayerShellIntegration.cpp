#include "NyroLayerShellIntegration.h"

#include "NyroLayerPopup.h"
#include "NyroLayerSurface.h"

#include <QtWaylandClient/private/qwaylanddisplay_p.h>
#include <QtWaylandClient/private/qwaylandshellintegrationfactory_p.h>
#include <QtWaylandClient/private/qwaylandwindow_p.h>

#include <QGuiApplication>
#include <QWindow>

using namespace QtWaylandClient;

namespace {
// Our own binding of xdg_wm_base, beside Qt's, for the panel's popups; it answers the compositor's pings.
class XdgWmBase : public QtWayland::xdg_wm_base {
public:
    XdgWmBase(::wl_registry *registry, uint32_t id, int version) : QtWayland::xdg_wm_base(registry, id, version) {}
    ~XdgWmBase() override { destroy(); }

protected:
    void xdg_wm_base_ping(uint32_t serial) override { pong(serial); }
};
} // namespace

NyroLayerShellIntegration::NyroLayerShellIntegration() : QWaylandShellIntegrationTemplate(4) {}

NyroLayerShellIntegration::~NyroLayerShellIntegration()
{
    if (isInitialized() && QtWayland::zwlr_layer_shell_v1::version() >= 3)
        destroy();
}

bool NyroLayerShellIntegration::initialize(QWaylandDisplay *display)
{
    QWaylandShellIntegrationTemplate::initialize(display);
    // Without xdg-shell no other window could open; Qt then tries the next integration it was given.
    m_xdgShell.reset(QWaylandShellIntegrationFactory::create(QStringLiteral("xdg-shell"), display));
    if (!m_xdgShell)
        return false;
    for (const QWaylandDisplay::RegistryGlobal &global : display->globals()) {
        if (global.interface == QLatin1String(xdg_wm_base_interface.name))
            m_xdgWmBase = std::make_unique<XdgWmBase>(global.registry, global.id, qMin(int(global.version), 2));
    }
    return true;
}

QWaylandShellSurface *NyroLayerShellIntegration::createShellSurface(QWaylandWindow *window)
{
    if (isActive() && window->window()->property(panelProperty).toBool())
        return new NyroLayerSurface(this, window);
    if (QWaylandWindow *parent = popupParent(window))
        return new NyroLayerPopup(this, window, parent);
    QWaylandShellSurface *surface = m_xdgShell->createShellSurface(window);
    // Qt makes the shell surface as the window shows and deletes it as it hides.
    const Qt::WindowType type = window->window()->type();
    if (surface && isActive() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet)) {
        ++m_ordinaryWindows;
        // Followed a turn of the event loop later: a window shown and hidden again at once (a view built
        // ahead) must not make the panel give up the keyboard, which sway would hand to another window.
        QObject::connect(surface, &QObject::destroyed, m_connections.get(), [this] {
            --m_ordinaryWindows;
            QMetaObject::invokeMethod(m_connections.get(), [this] { followOrdinaryWindows(); }, Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(m_connections.get(), [this] { followOrdinaryWindows(); }, Qt::QueuedConnection);
    }
    return surface;
}

void NyroLayerShellIntegration::followOrdinaryWindows()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *handle = static_cast<QWaylandWindow *>(window->handle());
        if (auto *panel = handle ? qobject_cast<NyroLayerSurface *>(handle->shellSurface()) : nullptr)
            panel->yieldKeyboard(m_ordinaryWindows > 0);
    }
}

QWaylandWindow *NyroLayerShellIntegration::popupParent(QWaylandWindow *window) const
{
    const Qt::WindowType type = window->window()->type();
    if (!isActive() || !m_xdgWmBase || (type != Qt::Popup && type != Qt::ToolTip))
        return nullptr;
    const auto ours = [](QWaylandWindow *candidate) {
        return candidate && (qobject_cast<NyroLayerSurface *>(candidate->shellSurface())
                             || qobject_cast<NyroLayerPopup *>(candidate->shellSurface()));
    };
    QWaylandWindow *parent = window->transientParent();
    // A menu made without a parent widget (the application's menu) opened by a click into the panel,
    // which has no keyboard focus for Qt to take as the parent.
    if (!parent && ours(window->display()->lastInputWindow()))
        parent = window->display()->lastInputWindow();
    if (!ours(parent))
        return nullptr;
    // A menu opened while another holds the grab must be its child: xdg-shell closes them innermost first.
    if (type == Qt::Popup) {
        for (auto it = m_popups.crbegin(); it != m_popups.crend(); ++it) {
            if ((*it)->grabs())
                return (*it)->window();
        }
    }
    return parent;
}

void NyroLayerShellIntegration::popupCreated(NyroLayerPopup *popup) { m_popups.append(popup); }

void NyroLayerShellIntegration::popupDestroyed(NyroLayerPopup *popup) { m_popups.removeAll(popup); }

void *NyroLayerShellIntegration::nativeResourceForWindow(const QByteArray &resource, QWindow *window)
{
    return m_xdgShell->nativeResourceForWindow(resource, window);
}
