#include "NyroLayerPopup.h"

#include "NyroLayerShellIntegration.h"
#include "NyroLayerSurface.h"

#include <QtWaylandClient/private/qwaylanddisplay_p.h>
#include <QtWaylandClient/private/qwaylandwindow_p.h>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qwindowsysteminterface.h>

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

using namespace QtWaylandClient;

class NyroLayerPopup::Popup : public QtWayland::xdg_popup {
public:
    Popup(::xdg_popup *object, QWaylandWindow *window) : QtWayland::xdg_popup(object), m_window(window) {}
    ~Popup() override { destroy(); }

protected:
    // The compositor dismissed it (a click outside, Escape during the grab): Qt's window closes too.
    void xdg_popup_popup_done() override
    {
        if (m_window)
            m_window->window()->close();
    }

private:
    QPointer<QWaylandWindow> m_window;
};

NyroLayerPopup::NyroLayerPopup(NyroLayerShellIntegration *shell, QWaylandWindow *window, QWaylandWindow *parent)
    : QWaylandShellSurface(window), QtWayland::xdg_surface(shell->xdgWmBase()->get_xdg_surface(window->wlSurface())),
      m_shell(shell), m_parent(parent)
{
    // Qt places the window in global coordinates; the positioner wants them relative to the parent, and
    // lets the compositor slide or flip it back onto the output.
    QtWayland::xdg_positioner positioner(shell->xdgWmBase()->create_positioner());
    const QPoint at = window->geometry().topLeft() - parent->geometry().topLeft();
    const QSize size = window->windowContentGeometry().size().expandedTo(QSize(1, 1));
    positioner.set_anchor_rect(at.x(), at.y(), 1, 1);
    positioner.set_anchor(QtWayland::xdg_positioner::anchor_top_left);
    positioner.set_gravity(QtWayland::xdg_positioner::gravity_bottom_right);
    positioner.set_size(size.width(), size.height());
    positioner.set_constraint_adjustment(QtWayland::xdg_positioner::constraint_adjustment_slide_x
                                         | QtWayland::xdg_positioner::constraint_adjustment_slide_y
                                         | QtWayland::xdg_positioner::constraint_adjustment_flip_x
                                         | QtWayland::xdg_positioner::constraint_adjustment_flip_y);

    auto *layerParent = qobject_cast<NyroLayerSurface *>(parent->shellSurface());
    auto *popupParent = qobject_cast<NyroLayerPopup *>(parent->shellSurface());
    m_popup = std::make_unique<Popup>(get_popup(popupParent ? popupParent->object() : nullptr, positioner.object()),
                                      window);
    positioner.destroy();
    // Before the popup's first commit, which Qt makes right after this returns.
    if (layerParent)
        layerParent->get_popup(m_popup->object());
    parent->addChildPopup(window);

    window->window()->installEventFilter(this);
    QWaylandDisplay *display = window->display();
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    auto *seat = native ? static_cast<::wl_seat *>(native->nativeResourceForIntegration(QByteArrayLiteral("wl_seat")))
                        : nullptr;
    if (window->window()->type() == Qt::Popup && seat && display->lastInputSerial() != 0) {
        m_popup->grab(seat, display->lastInputSerial());
        m_grabbing = true;
        // A menu that opens under the pointer has it, which the compositor tells only at its next event.
        const QPoint at = QCursor::pos();
        if (window->window()->geometry().contains(at) && QGuiApplication::topLevelAt(at) == parent->window()) {
            QWindowSystemInterface::handleLeaveEvent(parent->window());
            QWindowSystemInterface::handleEnterEvent(window->window(), window->window()->mapFromGlobal(at), at);
        }
    }
    m_shell->popupCreated(this);
}

NyroLayerPopup::~NyroLayerPopup()
{
    m_shell->popupDestroyed(this);
    window()->window()->removeEventFilter(this);
    if (m_parent)
        m_parent->removeChildPopup(window());
    // The popup goes before its xdg_surface, as xdg-shell requires.
    m_popup.reset();
    destroy();
    // Closed under the pointer (a click on an item), it leaves the pointer over the parent, of which the
    // compositor says nothing until the pointer moves. Closed with the pointer elsewhere (a click on
    // another program), the compositor has already told where it went: Qt's last position is stale then.
    if (m_pointerInside) {
        QWindowSystemInterface::handleLeaveEvent(window()->window());
        const QPoint at = QCursor::pos();
        if (m_parent && m_parent->window()->geometry().contains(at))
            QWindowSystemInterface::handleEnterEvent(m_parent->window(), m_parent->window()->mapFromGlobal(at), at);
    }
}

bool NyroLayerPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window()->window() && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        m_pointerInside = event->type() == QEvent::Enter;
    return QWaylandShellSurface::eventFilter(watched, event);
}

void NyroLayerPopup::xdg_surface_configure(uint32_t serial)
{
    m_pendingSerial = serial;
    m_pending = true;
    if (m_configured) {
        window()->applyConfigureWhenPossible();
        return;
    }
    // The first configure is the popup's expose.
    applyConfigure();
    window()->handleExpose(QRect(QPoint(), window()->geometry().size()));
}

void NyroLayerPopup::applyConfigure()
{
    if (!m_pending)
        return;
    ack_configure(m_pendingSerial);
    m_pending = false;
    m_configured = true;
}

void NyroLayerPopup::setWindowGeometry(const QRect &rect)
{
    if (!rect.isEmpty())
        set_window_geometry(rect.x(), rect.y(), rect.width(), rect.height());
}
