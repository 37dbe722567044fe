#pragma once

#include <QRegion>

class QWindow;

// KWin's blur behind a native Wayland surface (org_kde_kwin_blur): the region, in the surface's own
// coordinates, applies with the window's next frame. Answers whether the compositor offers the blur at
// all; false everywhere else (sway, GNOME) and when Nyro was built without the protocol.
namespace NyroWaylandBlur {
bool setRegion(QWindow *window, const QRegion &region);
} // namespace NyroWaylandBlur
