#include "NyroLayerSurface.h"

#include "NyroLayerShellIntegration.h"

#include <QtWaylandClient/private/qwaylanddisplay_p.h>
#include <QtWaylandClient/private/qwaylandshm_p.h>
#include <QtWaylandClient/private/qwaylandwindow_p.h>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformscreen.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWindow>

#include <functional>
#include <memory>

#include <sys/mman.h>
#include <unistd.h>

using namespace QtWaylandClient;

namespace {
// The wl_output of the screen the window was put on; none lets the compositor choose.
::wl_output *outputOf(QWaylandWindow *window)
{
    QScreen *screen = window->window()->screen();
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!screen || !native)
        return nullptr;
    return static_cast<::wl_output *>(native->nativeResourceForScreen(QByteArrayLiteral("output"), screen));
}

// Collapsed, the panel sits where full-screen windows cover it; open, above them.
uint32_t layerOf(QWindow *window)
{
    return window->property(NyroLayerSurface::overFullScreenProperty).toBool()
        ? QtWayland::zwlr_layer_shell_v1::layer_overlay
        : QtWayland::zwlr_layer_shell_v1::layer_top;
}

// Qt 6.4 keeps a window's scale in a protected member and sets it only when the window comes to another
// screen, so a monitor whose scale changes keeps the windows on it drawn at the old one (blurred by the
// compositor). Named through a subclass, the member may be reached from here.
struct WindowScale : QWaylandWindow {
    static int QWaylandWindow::*member() { return &WindowScale::mScale; }
};

// Hidden and shown again, the window gets a new surface, and with it a layer surface on the output of the
// screen it is on by then. Later, since hiding deletes the shell surface that asks.
void remake(QWindow *window)
{
    QMetaObject::invokeMethod(
        window,
        [target = QPointer<QWindow>(window)] {
            if (target && target->isVisible()) {
                target->hide();
                target->show();
            }
        },
        Qt::QueuedConnection);
}
// sway 1.7 damages a layer surface's old extent at output-local coordinates taken as the desktop's, so on
// any monitor but the one at the desktop's origin what a shrinking panel covered before stays drawn. A
// surface's unmapping damages its area where it really is: this one, transparent and taking no input,
// is mapped over what the panel covered and gone again a moment later, and the compositor draws that
// area anew.
class Eraser : public QtWayland::zwlr_layer_surface_v1 {
public:
    Eraser(NyroLayerShellIntegration *shell, QWaylandDisplay *display, ::wl_output *output, uint32_t layer,
           QSize size, int zone)
        : m_display(display), m_size(size)
    {
        m_surface = wl_compositor_create_surface(display->compositor()->object());
        ::wl_region *none = wl_compositor_create_region(display->compositor()->object());
        wl_surface_set_input_region(m_surface, none);
        wl_region_destroy(none);
        init(shell->get_layer_surface(m_surface, output, layer, QStringLiteral("nyro")));
        set_anchor(anchor_top);
        set_exclusive_zone(zone);
        set_size(uint32_t(size.width()), uint32_t(size.height()));
        wl_surface_commit(m_surface);
        // Whatever happens, it does not stay.
        QTimer::singleShot(1000, [this] { delete this; });
    }
    ~Eraser() override
    {
        destroy();
        if (m_buffer)
            wl_buffer_destroy(m_buffer);
        wl_surface_destroy(m_surface);
        wl_display_flush(m_display->wl_display());
    }

protected:
    void zwlr_layer_surface_v1_configure(uint32_t serial, uint32_t, uint32_t) override
    {
        ack_configure(serial);
        if (m_buffer)
            return;
        const int stride = m_size.width() * 4;
        const int bytes = stride * m_size.height();
        const int fd = memfd_create("nyro-eraser", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, bytes) != 0) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        // Zero bytes: every pixel fully transparent.
        ::wl_shm_pool *pool = wl_shm_create_pool(m_display->shm()->object(), fd, bytes);
        m_buffer = wl_shm_pool_create_buffer(pool, 0, m_size.width(), m_size.height(), stride, WL_SHM_FORMAT_ARGB8888);
        wl_shm_pool_destroy(pool);
        ::close(fd);
        wl_surface_attach(m_surface, m_buffer, 0, 0);
        wl_surface_damage(m_surface, 0, 0, m_size.width(), m_size.height());
        wl_surface_commit(m_surface);
        wl_display_flush(m_display->wl_display());
    }
    void zwlr_layer_surface_v1_closed() override {}

private:
    QWaylandDisplay *m_display;
    QSize m_size;
    ::wl_surface *m_surface = nullptr;
    ::wl_buffer *m_buffer = nullptr;
};
} // namespace

// sway 1.7 gives the keyboard back to a layer surface that takes it on demand right after a click has
// given it to another window (it re-focuses the topmost interactive layer after every focus change), so
// a click elsewhere would leave the keys with the panel. That click shows on the wire as the keyboard
// leaving the panel's surface and entering it again at once; Qt merges the two into no change, so a
// keyboard of our own on the seat watches for them.
class NyroLayerSurface::KeyboardWatch {
public:
    KeyboardWatch(QWaylandDisplay *display, ::wl_surface *surface, std::function<void()> refocused)
        : m_surface(surface), m_refocused(std::move(refocused))
    {
        for (const QWaylandDisplay::RegistryGlobal &global : display->globals()) {
            if (global.interface == QLatin1String(wl_seat_interface.name)) {
                m_seat = static_cast<::wl_seat *>(wl_registry_bind(global.registry, global.id, &wl_seat_interface, 1));
                break;
            }
        }
        if (!m_seat)
            return;
        m_keyboard = wl_seat_get_keyboard(m_seat);
        wl_keyboard_add_listener(m_keyboard, &listener, this);
    }
    ~KeyboardWatch()
    {
        if (m_keyboard)
            wl_keyboard_destroy(m_keyboard);
        if (m_seat)
            wl_seat_destroy(m_seat);
    }

private:
    static void keymap(void *, ::wl_keyboard *, uint32_t, int32_t fd, uint32_t) { ::close(fd); }
    static void enter(void *data, ::wl_keyboard *, uint32_t, ::wl_surface *surface, ::wl_array *)
    {
        auto *watch = static_cast<KeyboardWatch *>(data);
        // Left and entered again within one burst of events: another window was focused for a moment.
        if (surface == watch->m_surface && watch->m_left.isValid() && watch->m_left.elapsed() < 100)
            watch->m_refocused();
        watch->m_left.invalidate();
    }
    static void leave(void *data, ::wl_keyboard *, uint32_t, ::wl_surface *surface)
    {
        auto *watch = static_cast<KeyboardWatch *>(data);
        if (surface == watch->m_surface)
            watch->m_left.start();
    }
    static void key(void *, ::wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void modifiers(void *, ::wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static constexpr wl_keyboard_listener listener{keymap, enter, leave, key, modifiers, nullptr};

    ::wl_surface *m_surface;
    std::function<void()> m_refocused;
    ::wl_seat *m_seat = nullptr;
    ::wl_keyboard *m_keyboard = nullptr;
    QElapsedTimer m_left;
};

NyroLayerSurface::NyroLayerSurface(NyroLayerShellIntegration *shell, QWaylandWindow *window)
    : QWaylandShellSurface(window),
      QtWayland::zwlr_layer_surface_v1(shell->get_layer_surface(window->wlSurface(), outputOf(window),
                                                                layerOf(window->window()), QStringLiteral("nyro")))
{
    set_anchor(anchor_top);
    followLayering();
    m_shell = shell;
    m_erase.setSingleShot(true);
    m_erase.setInterval(150);
    connect(&m_erase, &QTimer::timeout, this, &NyroLayerSurface::erase);
    m_yielding = shell->ordinaryWindowShown();
    setKeyboard(window->window()->property(keyboardProperty).toInt());
    window->window()->installEventFilter(this);
    setWindowGeometry(window->windowContentGeometry());
    m_output = outputOf(window);
    connect(window->window(), &QWindow::screenChanged, this, &NyroLayerSurface::followScreen);
    // The first commit without a buffer asks the compositor for the first configure.
    wl_surface_commit(window->wlSurface());
}

NyroLayerSurface::~NyroLayerSurface()
{
    // Made anew (the keyboard given up, another monitor), the panel still leaves nothing behind.
    if (m_erase.isActive() && outputOf(window()) == m_output)
        erase();
    if (isInitialized())
        destroy();
}

void NyroLayerSurface::zwlr_layer_surface_v1_configure(uint32_t serial, uint32_t, uint32_t)
{
    // The size is always ours (no two opposite edges are anchored), and a configure answering an
    // earlier size must not undo a resize made since.
    ack_configure(serial);
    // The compositor configures its layer surfaces anew after a monitor's scale changed; by then Qt has
    // that monitor's new scale.
    followScale();
    if (m_configured)
        return;
    m_configured = true;
    window()->applyConfigureWhenPossible();
    window()->handleExpose(QRect(QPoint(), window()->windowContentGeometry().size()));
}

void NyroLayerSurface::applyConfigure()
{
    resizeFromApplyConfigure(window()->windowContentGeometry().size());
}

void NyroLayerSurface::followScale()
{
    const QPlatformScreen *screen = window()->screen();
    const int scale = screen ? qRound(screen->devicePixelRatio()) : 1;
    if (scale < 1 || scale == window()->*WindowScale::member())
        return;
    // A new surface takes the new scale from its start and is drawn whole at it; the widgets would only
    // copy what they drew at the old one.
    window()->*WindowScale::member() = scale;
    remake(window()->window());
}

void NyroLayerSurface::followScreen()
{
    if (outputOf(window()) != m_output)
        remake(window()->window());
}

void NyroLayerSurface::zwlr_layer_surface_v1_closed()
{
    // The output went away. Once Qt has put the window on a screen that is still there (at once if it has
    // already), it is made anew on that one; until then it stays hidden.
    QWindow *qwindow = window()->window();
    if (outputOf(window()) != m_output) {
        remake(qwindow);
        return;
    }
    QMetaObject::invokeMethod(
        qwindow,
        [qwindow] {
            auto moved = std::make_shared<QMetaObject::Connection>();
            *moved = connect(qwindow, &QWindow::screenChanged, qwindow, [qwindow, moved] {
                QObject::disconnect(*moved);
                qwindow->show();
            });
            qwindow->hide();
        },
        Qt::QueuedConnection);
}

void NyroLayerSurface::setWindowGeometry(const QRect &rect)
{

    if (rect.size() == m_size || rect.isEmpty())
        return;
    // What the panel covered before a shrink is drawn anew once the shrinking stops (see Eraser).
    const QScreen *screen = window()->window()->screen();
    if (m_configured && screen && screen->geometry().topLeft() != QPoint(0, 0)
        && (rect.width() < m_size.width() || rect.height() < m_size.height())) {
        m_covered = m_covered.expandedTo(m_size);
        m_erase.start();
    }
    m_size = rect.size();
    set_size(uint32_t(m_size.width()), uint32_t(m_size.height()));
}

void NyroLayerSurface::erase()
{
    const QSize covered = std::exchange(m_covered, QSize());
    if (covered.isEmpty() || !m_output)
        return;
    new Eraser(m_shell, window()->display(), m_output, uint32_t(m_layer), covered, m_zone);
}

bool NyroLayerSurface::followLayering()
{
    QWindow *qwindow = window()->window();
    bool changed = false;
    const int layer = int(layerOf(qwindow));
    if (m_layer != -1 && layer != m_layer && QtWayland::zwlr_layer_surface_v1::version() >= 2) {
        set_layer(uint32_t(layer));
        changed = true;
    }
    if (m_layer == -1 || QtWayland::zwlr_layer_surface_v1::version() >= 2)
        m_layer = layer;
    // -1: placed at the very edge, whatever zones bars reserve there; 0: placed below them. Neither reserves
    // any room of its own.
    const int zone = qwindow->property(overTopBarProperty).toBool() ? -1 : 0;
    if (zone != m_zone) {
        set_exclusive_zone(zone);
        m_zone = zone;
        changed = true;
    }
    return changed;
}

bool NyroLayerSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::DynamicPropertyChange) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName();
        if ((name == overFullScreenProperty || name == overTopBarProperty) && followLayering() && m_configured)
            wl_surface_commit(window()->wlSurface());
    }
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == keyboardProperty) {
        const int asked = watched->property(keyboardProperty).toInt();
        setKeyboard(asked);
        wl_surface_commit(window()->wlSurface());
        // Only when none was asked for: on demand, which version 3 cannot say, is left as it is, since
        // KWin gives a surface the keys on a click anyway.
        if (asked == keyboard_interactivity_none)
            giveUpKeyboardLater();
    }
    // Asked for at once, the keyboard is held exclusively only until it arrives: from then on a click
    // into another window takes it, as it would from any window.
    if (event->type() == QEvent::FocusIn && m_keyboard == keyboard_interactivity_exclusive
        && QtWayland::zwlr_layer_surface_v1::version() >= 4) {
        setKeyboard(keyboard_interactivity_on_demand);
        wl_surface_commit(window()->wlSurface());
        if (!m_keyboardWatch) {
            m_keyboardWatch = std::make_unique<KeyboardWatch>(window()->display(), window()->wlSurface(), [this] {
                // Given up, the keys go to the window that was clicked.
                if (m_keyboard == keyboard_interactivity_on_demand) {
                    setKeyboard(keyboard_interactivity_none);
                    wl_surface_commit(window()->wlSurface());
                }
            });
        }
    }
    return QWaylandShellSurface::eventFilter(watched, event);
}

// Asking for no keyboard makes sway take it away at once; KWin 5.27 leaves it with the surface until
// another window is activated, so the keys typed next would reach the closed panel, not the window that
// had them. A surface that unmaps loses it on every compositor, which hands it back to that window.
void NyroLayerSurface::giveUpKeyboardLater()
{
    QTimer::singleShot(300, this, [this] {
        QWindow *qwindow = window()->window();
        if (qwindow->property(keyboardProperty).toInt() == keyboard_interactivity_none && qwindow->isActive())
            remake(qwindow);
    });
}

void NyroLayerSurface::yieldKeyboard(bool yield)
{
    if (yield == m_yielding)
        return;
    m_yielding = yield;
    setKeyboard(m_wanted);
    wl_surface_commit(window()->wlSurface());
}

void NyroLayerSurface::setKeyboard(int mode)
{
    m_wanted = mode;
    if (m_yielding)
        mode = keyboard_interactivity_none;
    // On demand came with version 4; before it, a surface takes the keyboard only exclusively.
    if (mode == keyboard_interactivity_on_demand && QtWayland::zwlr_layer_surface_v1::version() < 4)
        mode = keyboard_interactivity_none;
    if (mode < keyboard_interactivity_none || mode > keyboard_interactivity_on_demand || mode == m_keyboard)
        return;
    m_keyboard = mode;
    set_keyboard_interactivity(uint32_t(mode));
}
