#pragma once

#include "qwayland-xdg-shell.h"

#include <QtWaylandClient/private/qwaylandshellsurface_p.h>

#include <QPointer>
#include <memory>

class NyroLayerShellIntegration;
class NyroLayerSurface;

// A menu, drop-down list or tool tip of the panel: an xdg_popup whose parent is the panel's layer surface
// (given through the layer surface, since xdg-shell knows no layer surfaces) or another of these popups.
// Qt's own xdg-shell cannot do this in Qt 6.4: it creates such a popup without a parent, which no
// compositor maps. Menus grab the pointer and keyboard with the serial of the click that opened them;
// the compositor ends the grab (a click outside) by dismissing the popup, which closes its window.
class NyroLayerPopup : public QtWaylandClient::QWaylandShellSurface, public QtWayland::xdg_surface {
    Q_OBJECT
public:
    // `parent` is the panel's window or a window of another NyroLayerPopup.
    NyroLayerPopup(NyroLayerShellIntegration *shell, QtWaylandClient::QWaylandWindow *window,
                   QtWaylandClient::QWaylandWindow *parent);
    ~NyroLayerPopup() override;

    bool isExposed() const override { return m_configured; }
    void applyConfigure() override;
    void setWindowGeometry(const QRect &rect) override;
    bool grabs() const { return m_grabbing; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void xdg_surface_configure(uint32_t serial) override;

private:
    class Popup;

    NyroLayerShellIntegration *m_shell;
    QPointer<QtWaylandClient::QWaylandWindow> m_parent;
    std::unique_ptr<Popup> m_popup;
    bool m_grabbing = false;
    bool m_configured = false;
    bool m_pointerInside = false;
    bool m_pending = false;
    uint32_t m_pendingSerial = 0;
};
