#include "NyroLayerShellIntegration.h"

#include "NyroLayerSurface.h"

#include <QtWaylandClient/private/qwaylandshellintegrationfactory_p.h>
#include <QtWaylandClient/private/qwaylandwindow_p.h>

#include <QWindow>

using namespace QtWaylandClient;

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
    return m_xdgShell != nullptr;
}

QWaylandShellSurface *NyroLayerShellIntegration::createShellSurface(QWaylandWindow *window)
{
    if (isActive() && window->window()->property(panelProperty).toBool())
        return new NyroLayerSurface(this, window);
    return m_xdgShell->createShellSurface(window);
}

void *NyroLayerShellIntegration::nativeResourceForWindow(const QByteArray &resource, QWindow *window)
{
    return m_xdgShell->nativeResourceForWindow(resource, window);
}
