#pragma once

#include "platform/NyroScreens.h"

#include <QSize>
#include <QString>
#include <optional>

// The camera notch of an Apple-silicon MacBook running Linux (Asahi). The boot loader crops the panel to
// 16:10 and writes the rows it took away as `apple,notch-height` on the display controller's node; the
// display driver's `show_notch` parameter gives those rows back, and then the built-in panel runs at its
// full-height mode with the notch in its top rows. Everywhere else there is no notch.
struct NyroBuiltInNotch {
    QString model;       // as the device tree names it: "Apple MacBook Pro (14-inch, M1 Pro, 2021)"
    QSize fullMode;      // the built-in panel's mode with the notch rows shown, in pixels
    int rows = 0;        // the notch's height in pixels
    int widthPixels = 0; // the camera housing's width in pixels
    bool shown = false;  // whether the driver shows the notch rows

    bool operator==(const NyroBuiltInNotch &) const = default;
};

namespace NyroNotchProbe {

// Where the probe reads the machine by default, and the variables that name other roots.
inline constexpr const char *deviceTreeVariable = "NYRO_DEVICE_TREE";
inline constexpr const char *sysfsVariable = "NYRO_SYSFS";

// What the machine under `deviceTree` (normally /proc/device-tree) and `sysfs` (normally /sys) says
// about a notch: none on a machine without one, and none when a file is missing or unreadable.
std::optional<NyroBuiltInNotch> read(const QString &deviceTree, const QString &sysfs);
// read() with the roots from the environment, or the system's own.
std::optional<NyroBuiltInNotch> readMachine();

// The scale at which `screen` (in logical points) shows the built-in panel's full-height mode, or none
// when it is another screen, or the built-in panel with the notch rows hidden. A compositor that scales
// XWayland's screens shows them at the logical size, so the size is matched at any scale.
std::optional<double> builtInScale(const NyroBuiltInNotch &notch, const QRectF &frame);

// Gives a screen that is the built-in panel, notch rows shown, the safe-area top inset and the two
// menu-bar strips beside a centred housing; leaves every other screen as it is.
void apply(const std::optional<NyroBuiltInNotch> &notch, NyroScreenInfo &screen);

} // namespace NyroNotchProbe
