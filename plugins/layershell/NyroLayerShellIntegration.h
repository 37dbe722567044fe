#pragma once

#include "qwayland-wlr-layer-shell-unstable-v1.h"

#include <QtWaylandClient/private/qwaylandshellintegration_p.h>

#include <memory>

// The whole process's shell integration. Qt 6.4 allows one per process, so the panel's window (marked by
// the QWindow property named by `panelProperty`) becomes a layer surface and every other window goes to
// Qt's own xdg-shell integration.
class NyroLayerShellIntegration
    : public QtWaylandClient::QWaylandShellIntegrationTemplate<NyroLayerShellIntegration>,
      public QtWayland::zwlr_layer_shell_v1 {
public:
    static constexpr const char *panelProperty = "nyroLayerSurface";

    NyroLayerShellIntegration();
    ~NyroLayerShellIntegration() override;

    bool initialize(QtWaylandClient::QWaylandDisplay *display) override;
    QtWaylandClient::QWaylandShellSurface *createShellSurface(QtWaylandClient::QWaylandWindow *window) override;
    void *nativeResourceForWindow(const QByteArray &resource, QWindow *window) override;

private:
    std::unique_ptr<QtWaylandClient::QWaylandShellIntegration> m_xdgShell;
};
