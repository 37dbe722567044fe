#include "panel/NyroDesktopPlace.h"

#include "panel/NyroPanelGeometry.h"

QRectF NyroDesktopPlace::belowTopBar(const NyroScreenInfo &screen, bool overTopBar)
{
    QRectF frame = screen.frame;
    // A camera notch is part of the screen's top edge: the desktop's bar sits in the rows beside it.
    if (NyroPanelGeometry::nativeNotchSize(screen))
        return frame;
    // A bar as tall as the screen is a broken work area, not a bar.
    if (!overTopBar && screen.topBarHeight > 0 && screen.topBarHeight < frame.height() / 2)
        frame.setTop(frame.top() + screen.topBarHeight);
    return frame;
}

bool NyroDesktopPlace::coversScreen(const std::optional<QRectF> &window, const QRectF &screen)
{
    if (!window || window->isEmpty())
        return false;
    const QPointF centre = window->center();
    return centre.x() >= screen.left() && centre.x() < screen.right() && centre.y() >= screen.top()
        && centre.y() < screen.bottom();
}
