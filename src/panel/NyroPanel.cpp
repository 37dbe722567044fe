#include "panel/NyroPanel.h"

#include "platform/NyroWindowSystem.h"
#include "ui/NyroGlass.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

NyroPanel::NyroPanel(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11NetWmWindowTypeDock);
    setWindowTitle(QStringLiteral("Dalmerot Nyro"));
    setMouseTracking(true);
}

bool NyroPanel::takesKeyboardOnClick(const QWidget *widget)
{
    // Text widgets mark themselves for input methods; a scroll area's viewport reports for its
    // editor. Stop at the window, whose own attribute means nothing here.
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (w->testAttribute(Qt::WA_InputMethodEnabled) && w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus))
            return true;
    }
    return false;
}

bool NyroPanel::event(QEvent *event)
{
    // The native window exists only once the widget is shown or asked for its id, and is made
    // anew when flags change.
    if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show) {
        NyroWindowSystem::markPanelSurface(this);
        NyroWindowSystem::keepPictureInPlace(this);
        watchWindowHandle();
        applyInputRegion();
    }
    return QWidget::event(event);
}

void NyroPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyInputRegion();
}

void NyroPanel::applyInputRegion()
{
    if (!inputRegion || !isVisible())
        return;
    const QRegion outline = inputRegion(size());
    NyroWindowSystem::setInputRegion(this, outline);
    // The glass is blurred behind the same outline where the desktop can; its tint follows the answer.
    const bool blurred = NyroWindowSystem::setBlurRegion(this, outline);
    if (blurred != NyroGlass::behindIsBlurred()) {
        NyroGlass::setBehindIsBlurred(blurred);
        update();
    }
}

void NyroPanel::watchWindowHandle()
{
    QWindow *handle = windowHandle();
    if (handle == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = handle;
    if (handle)
        handle->installEventFilter(this);
}

bool NyroPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Presses reach the window before Qt hands them to the widget under the pointer, which is the
    // one moment to take the keyboard before the text field asks for focus.
    if (watched == m_watchedWindow && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        QWidget *target = childAt(press->position().toPoint());
        if (takesKeyboardOnClick(target) && !isActiveWindow()) {
            if (keyboardWanted)
                keyboardWanted();
            else
                activateWindow();
        }
    }
    // Escape reaches the window first too, also while the panel takes the keys by a grab without being
    // the active window (where window shortcuts stay silent). While a menu or list of the panel is open
    // it is theirs: on Wayland the keys of a popup still arrive through the panel's window.
    if (watched == m_watchedWindow && event->type() == QEvent::KeyPress && escapePressed
        && !QApplication::activePopupWidget()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            escapePressed();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NyroPanel::contextMenuEvent(QContextMenuEvent *event)
{
    if (!menuRequested) {
        event->ignore();
        return;
    }
    menuRequested(event->globalPos());
    event->accept();
}
