#pragma once

#include "platform/NyroScreens.h"

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <optional>

// The panel's sizes and the pointer zones around it, as pure functions of a screen frame, the
// collapsed size and the pointer. Screen coordinates are Qt's: y grows downwards, so "the top edge
// of the screen" is frame.top() and the panel hangs below it.
namespace NyroPanelGeometry {

// The presentation last applied to the window, by the numbers the state machine compares.
enum Presentation : int { collapsed = 0, preview = 1, expanded = 2 };

inline constexpr QSizeF expandedSize{684, 435};
inline constexpr QSizeF previewSize{820, 165};

// Auxiliary areas closer than this, or wider apart than this share of the screen, are not a notch.
inline constexpr double smallestNotchWidth = 80;
inline constexpr double widestNotchShare = 0.6;

// The zone in which a resting pointer opens the preview.
inline constexpr double notchZoneMarginWithNotch = 28;
inline constexpr double notchZoneMarginWithoutNotch = 14;
inline constexpr double notchZoneExtraDepth = 9;
inline constexpr double notchZoneLeastDepth = 47;
inline constexpr double notchZoneAllowanceAbove = 8;

// The margin around the open panel within which the pointer still counts as over it.
inline constexpr double panelHoverMarginX = 14;
inline constexpr double panelHoverMarginY = 18;

// How close to the panel a file drag still counts as over it when its exit timer fires.
inline constexpr double fileDragMargin = 6;

// Halves away from zero, as the notch and frame measurements round.
double roundHalfAwayFromZero(double value);

// The camera notch of a screen, or none when the screen has none (or its areas are implausible).
std::optional<QSizeF> nativeNotchSize(const std::optional<NyroScreenInfo> &screen);

Presentation presentation(bool preview, bool expanded);
QSizeF presentationSize(Presentation presentation, QSizeF compactSize);

// Top-centred frame of the given size on a screen: the top edge touches the screen's top.
QRect frame(const QRectF &screenFrame, QSizeF size);

// The notch zone's size: where the pointer opens the preview, around and below the collapsed notch.
QSizeF notchZoneSize(QSizeF compactSize, bool hasNativeNotch);
bool isInNotchZone(QPointF pointer, const QRectF &screenFrame, QSizeF compactSize, bool hasNativeNotch);

// Whether the pointer lies in a window frame grown by the given margins. Frames are pixel areas:
// the column x + width and the row y + height lie outside the frame.
bool isInFrame(QPointF pointer, const QRect &frame, double marginX, double marginY);
// Everywhere isInNotchZone holds, and a little more.
QRectF notchZoneBounds(const QRectF &screenFrame, QSizeF compactSize, bool hasNativeNotch);
// Everywhere isOverPanel holds, and a little more.
inline QRectF panelHoverBounds(const QRect &frame)
{
    return QRectF(frame).adjusted(-panelHoverMarginX - 1, -panelHoverMarginY - 1, panelHoverMarginX + 1,
                                  panelHoverMarginY + 1);
}
inline bool isOverPanel(QPointF pointer, const QRect &frame)
{
    return isInFrame(pointer, frame, panelHoverMarginX, panelHoverMarginY);
}
inline bool isNearPanelForFileDrag(QPointF pointer, const QRect &frame)
{
    return isInFrame(pointer, frame, fileDragMargin, fileDragMargin);
}

} // namespace NyroPanelGeometry
