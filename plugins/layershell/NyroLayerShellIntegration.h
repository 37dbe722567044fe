#pragma once

#include "qwayland-wlr-layer-shell-unstable-v1.h"
#include "qwayland-xdg-shell.h"

#include <QtWaylandClient/private/qwaylandshellintegration_p.h>

#include <QList>
#include <QObject>
#include <memory>

class NyroLayerPopup;

// The whole process's shell integration. Qt 6.4 allows one per process, so the panel's window (marked by
// the QWindow property named by `panelProperty`) becomes a layer surface and every other window goes to
// Qt's own xdg-shell integration, except the panel's own popups (see NyroLayerPopup).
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

    QtWayland::xdg_wm_base *xdgWmBase() const { return m_xdgWmBase.get(); }
    // Whether a dialog or another ordinary window of Nyro's is shown now.
    bool ordinaryWindowShown() const { return m_ordinaryWindows > 0; }
    void popupCreated(NyroLayerPopup *popup);
    void popupDestroyed(NyroLayerPopup *popup);

private:
    QtWaylandClient::QWaylandWindow *popupParent(QtWaylandClient::QWaylandWindow *window) const;
    void followOrdinaryWindows();

    std::unique_ptr<QtWaylandClient::QWaylandShellIntegration> m_xdgShell;
    std::unique_ptr<QtWayland::xdg_wm_base> m_xdgWmBase;
    QList<NyroLayerPopup *> m_popups; // in the order they opened
    int m_ordinaryWindows = 0; // dialogs and other windows of Nyro's shown now
    std::unique_ptr<QObject> m_connections = std::make_unique<QObject>(); // go with the integration
};
