#pragma once

#include "qwayland-wlr-layer-shell-unstable-v1.h"

#include <QtWaylandClient/private/qwaylandshellsurface_p.h>

#include <QSize>
#include <QTimer>

#include <memory>

class NyroLayerShellIntegration;

// The panel as a layer surface, anchored to the top edge of its output and centred there, at the size Qt
// gives the window, with no exclusive zone of its own. Dynamic properties of the QWindow say the rest:
// `overFullScreenProperty` true puts it on the overlay layer, which compositors draw above full-screen
// windows, false on the top layer, which they cover; `overTopBarProperty` true takes no notice of the
// zones bars reserve at the top (it stands over them), false hangs it below them. It takes no keyboard until
// asked through `keyboardProperty`: 0 none, 1 now (exclusive), 2 on a click (on demand).
// A layer surface stays on the output it was made for: when Qt puts the window on another screen, or the
// output goes away, the window is made anew there.
class NyroLayerSurface : public QtWaylandClient::QWaylandShellSurface, public QtWayland::zwlr_layer_surface_v1 {
    Q_OBJECT
public:
    static constexpr const char *keyboardProperty = "nyroKeyboard";
    static constexpr const char *overFullScreenProperty = "nyroOverFullScreen";
    static constexpr const char *overTopBarProperty = "nyroOverTopBar";

    NyroLayerSurface(NyroLayerShellIntegration *shell, QtWaylandClient::QWaylandWindow *window);
    ~NyroLayerSurface() override;

    bool isExposed() const override { return m_configured; }
    // While another window of Nyro's is open (a dialog), the panel takes no keyboard: a layer surface
    // holding it would keep it from that window.
    void yieldKeyboard(bool yield);
    void applyConfigure() override;
    void setWindowGeometry(const QRect &rect) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void zwlr_layer_surface_v1_configure(uint32_t serial, uint32_t width, uint32_t height) override;
    void zwlr_layer_surface_v1_closed() override;

private:
    void setKeyboard(int mode);
    // Layer and exclusive zone as the window's properties ask; true when either changed.
    bool followLayering();
    void erase();
    void giveUpKeyboardLater();
    void followScreen();
    void followScale();

    class KeyboardWatch;
    std::unique_ptr<KeyboardWatch> m_keyboardWatch;
    ::wl_output *m_output = nullptr;
    NyroLayerShellIntegration *m_shell = nullptr;
    // The largest size since the panel last shrank, redrawn by the compositor once it stops.
    QSize m_covered;
    QTimer m_erase;

    bool m_configured = false;
    QSize m_size;
    int m_keyboard = -1;
    int m_layer = -1;
    int m_zone = 1; // none asked for yet
    int m_wanted = 0;
    bool m_yielding = false;
};
