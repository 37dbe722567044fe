/*
 * Works out the panel's window rectangle and the pointer zones around it from a screen's frame and
 * the collapsed size. No state is kept, so a result depends on the arguments alone and calls may
 * come in any order. The hit test for the notch zone and its bounding rectangle both build on
 * notchZoneSize, so a change there moves the two together.
 */
#include "panel/NyroPanelGeometry.h"

#include <algorithm>
#include <cmath>

namespace NyroPanelGeometry {

double roundHalfAwayFromZero(double value)
{
    return std::round(value);
}

std::optional<QSizeF> nativeNotchSize(const std::optional<NyroScreenInfo> &screen)
{
    if (!screen)
        return std::nullopt;
    if (!(screen->safeAreaTopInset > 0))
        return std::nullopt;
    if (!screen->auxiliaryTopLeftArea || !screen->auxiliaryTopRightArea)
        return std::nullopt;

    // The camera housing is the gap between the two menu-bar strips beside it.
    const double width = screen->auxiliaryTopRightArea->left() - screen->auxiliaryTopLeftArea->right();
    // Both limits are strict. Strips ending at 860 and starting at 1060 leave 200, which passes on
    // a screen 1920 wide, where the gap must stay below 1152.
    if (!(width > smallestNotchWidth))
        return std::nullopt;
    if (!(width < widestNotchShare * screen->frame.width()))
        return std::nullopt;
    return QSizeF(roundHalfAwayFromZero(width), roundHalfAwayFromZero(screen->safeAreaTopInset));
}

Presentation presentation(bool preview, bool expanded)
{
    // Expanded wins when both flags are set.
    if (expanded)
        return Presentation::expanded;
    return preview ? Presentation::preview : Presentation::collapsed;
}

QSizeF presentationSize(Presentation presentation, QSizeF compactSize)
{
    switch (presentation) {
    case Presentation::expanded:
        return expandedSize;
    case Presentation::preview:
        return previewSize;
    case Presentation::collapsed:
        break;
    }
    return compactSize;
}

QRect frame(const QRectF &screenFrame, QSizeF size)
{
    // Mid x in floating point: QRectF::center() is exact, QRect's would be off by one.
    const double midX = screenFrame.x() + screenFrame.width() / 2.0;
    const int width = int(roundHalfAwayFromZero(size.width()));
    const int height = int(roundHalfAwayFromZero(size.height()));
    // Only the final position is rounded: on a screen 1365 wide starting at 0, a 684 wide panel
    // begins at 682.5 - 342 = 340.5, which becomes 341.
    const int x = int(roundHalfAwayFromZero(midX - size.width() / 2.0));
    const int y = int(roundHalfAwayFromZero(screenFrame.top()));
    return QRect(x, y, width, height);
}

QSizeF notchZoneSize(QSizeF compactSize, bool hasNativeNotch)
{
    const double margin = hasNativeNotch ? notchZoneMarginWithNotch : notchZoneMarginWithoutNotch;
    // The extra depth counts only above a collapsed height of 38; at 32 the sum is 41, so the
    // least depth of 47 applies.
    return QSizeF(compactSize.width() + 2 * margin,
                  std::max(compactSize.height() + notchZoneExtraDepth, notchZoneLeastDepth));
}

bool isInNotchZone(QPointF pointer, const QRectF &screenFrame, QSizeF compactSize, bool hasNativeNotch)
{
    const double midX = screenFrame.x() + screenFrame.width() / 2.0;
    const QSizeF zone = notchZoneSize(compactSize, hasNativeNotch);
    if (std::abs(pointer.x() - midX) > zone.width() / 2.0)
        return false;
    // Depth below the top edge; the small allowance above catches a pointer pushed against a
    // screen stacked on top of this one.
    const double depth = zone.height();
    const double below = pointer.y() - screenFrame.top();
    return below >= -notchZoneAllowanceAbove && below <= depth;
}

QRectF notchZoneBounds(const QRectF &screenFrame, QSizeF compactSize, bool hasNativeNotch)
{
    const QSizeF zone = notchZoneSize(compactSize, hasNativeNotch);
    const double midX = screenFrame.x() + screenFrame.width() / 2.0;
    // The extra unit on each side keeps the inclusive edges of isInNotchZone inside, so a watch on
    // this rectangle misses no position the test accepts.
    return QRectF(midX - zone.width() / 2.0, screenFrame.top() - notchZoneAllowanceAbove, zone.width(),
                  zone.height() + notchZoneAllowanceAbove)
        .adjusted(-1, -1, 1, 1);
}

bool isInFrame(QPointF pointer, const QRect &frame, double marginX, double marginY)
{
    const double left = frame.x() - marginX;
    const double right = frame.x() + frame.width() + marginX;
    const double top = frame.y() - marginY;
    const double bottom = frame.y() + frame.height() + marginY;
    // The far edges stay exclusive after growing: x 618, width 684 and margin 14 accept 604 but
    // not 1316.
    return pointer.x() >= left && pointer.x() < right && pointer.y() >= top && pointer.y() < bottom;
}

} // namespace NyroPanelGeometry
