#pragma once

#include <QObject>
#include <QRegion>
#include <QtGlobal>
#include <functional>
#include <memory>

class QWidget;

// What the panel asks of the desktop's window system beyond Qt: who has the keyboard, staying above
// other programs' windows, and which parts of the window take the pointer. Each call does nothing where
// the window system has no such thing.
namespace NyroWindowSystem {

// Whether the X server is an XWayland inside a Wayland compositor.
bool isXWayland();

// Whether the panel is a native layer surface of the Wayland compositor. There the compositor hands the
// keyboard only as the surface asks (focusWindow, setTakesKeyboardOnClick), keeps it away otherwise, and
// the pointer is known only while it is over one of our windows.
bool isLayerSurface();
// Whether the panel could be a native layer surface here, whether or not it is (XWayland may be asked for).
bool canBeLayerSurface();
// Makes the window the desktop's panel layer where Nyro runs as a layer surface; call it before the
// window is shown (again after Qt makes its native window anew).
void markPanelSurface(QWidget *window);
// Where Nyro runs as a layer surface: whether the panel stands above full-screen windows (else they cover
// it) and over the zones that bars reserve at the top (else the compositor hangs it below them).
void setPanelLayering(QWidget *window, bool overFullScreen, bool overTopBar);

// Keeps what the window shows where it is on the screen while the window moves and resizes, until the
// program draws it anew (X11's static bit gravity): without it a compositor may show, for a frame, the
// old picture shifted against the window's new place.
void keepPictureInPlace(QWidget *window);
// The window that has the keyboard now, to hand it back later; 0 when none is known.
quintptr keyboardOwner();
// Gives the keyboard back to a window that had it (when that window still exists).
void returnKeyboard(quintptr owner);
// Moves the keyboard to the window at once. Qt skips the request while it still counts the window
// active, which it does for a moment after the keyboard was handed back, and then reports it inactive.
void focusWindow(QWidget *window);

// Under XWayland, where a compositor may hand the keyboard to the X server without letting it move the
// X input focus to a window that bypasses the window manager (sway), the window takes the typed keys by a
// grab until it lets them go.
void holdKeyboard(QWidget *window);
void releaseKeyboard();

// Whether a click on the window gives it the keyboard at once. Compositors that pass the keyboard to
// windows bypassing the window manager only on a click (sway) decide before the program sees the click.
void setTakesKeyboardOnClick(QWidget *window, bool takes);

// The parts of the window that take the pointer; the rest lets it through to what lies beneath. On an X
// screen no compositing manager draws, the rest is also cut out of the window, which would show black.
void setInputRegion(QWidget *window, const QRegion &region);

// Asks the compositor to blur what lies behind this part of the window (KWin does; others ignore the
// request). Answers whether the blur is drawn, so a tint that must hide what is behind by itself can be
// denser where it is not.
bool setBlurRegion(QWidget *window, const QRegion &region);

// Calls `changed` whenever a window of another program maps or moves in the stacking order, for as long
// as the returned object lives; none where the window system cannot tell.
std::unique_ptr<QObject> watchStacking(QWidget *window, std::function<void()> changed);

} // namespace NyroWindowSystem
