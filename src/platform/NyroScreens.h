#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

// What the panel needs to know about one screen. Coordinates are global, y grows downwards.
struct NyroScreenInfo {
    QString name;
    QRectF frame;
    // Height of the top strip that a camera housing covers; 0 on screens without one.
    double safeAreaTopInset = 0;
    // The menu-bar strips beside the camera housing, when the screen reports them.
    std::optional<QRectF> auxiliaryTopLeftArea;
    std::optional<QRectF> auxiliaryTopRightArea;
    // Height of the strip the desktop reserves at the screen's top for its own bar; 0 without one.
    double topBarHeight = 0;

    bool operator==(const NyroScreenInfo &) const = default;
};

// Screens and the global pointer. Emits changed() when screens are added, removed or rearranged.
class NyroScreens : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The primary screen, when the desktop names one.
    virtual std::optional<NyroScreenInfo> mainScreen() const = 0;
    virtual QList<NyroScreenInfo> screens() const = 0;
    // Where the pointer is, or nowhere() when the system cannot say (under XWayland, while the pointer is
    // over a native Wayland window or the bare desktop).
    virtual QPointF pointer() const = 0;
    // The platform watches the pointer for the caller, which then need not wake to poll: by the display's
    // own crossing events, or by the answers to questions something else asks many times a second anyway
    // (the equaliser's frames). `reached` runs once, on this object's thread, when the pointer comes into
    // one of `areas` (global coordinates) or onto one of the program's windows, or when the watch ends by
    // itself; it may also run when the pointer only came near. False when the platform cannot watch now;
    // the caller keeps polling then.
    virtual bool watchPointer(const QList<QRectF> &areas, std::function<void()> reached)
    {
        Q_UNUSED(areas);
        Q_UNUSED(reached);
        return false;
    }
    // Where the platform hears the pointer come and go over the program's own windows (Wayland), it
    // watches the pointer over the open panel: `left` runs once, on this object's thread, when the pointer
    // leaves `area` (global coordinates) or goes onto or off any of the program's windows. False where the
    // platform cannot; the caller keeps polling then. stopWatchingPointer() ends it too.
    virtual bool watchPointerLeaving(const QRectF &area, std::function<void()> left)
    {
        Q_UNUSED(area);
        Q_UNUSED(left);
        return false;
    }
    // Ends a watch without calling its `reached`.
    virtual void stopWatchingPointer() {}

    // Whether the panel losing the keyboard means the person turned to another window. Wayland
    // compositors take the keyboard back from an X11 panel on their own, with no click of the person's.
    virtual bool keyboardLossIsTheirs() const { return true; }

    // The focused window's frame while it is full-screen; none when it is not or the system cannot say.
    virtual std::optional<QRectF> fullScreenWindow() const { return std::nullopt; }

    // A point off every screen: over no panel and in no zone.
    static constexpr QPointF nowhere() { return QPointF(-1.0e7, -1.0e7); }

signals:
    void changed();
    void fullScreenChanged();
};
