#pragma once

#include <QPainterPath>
#include <QRectF>

// The panel's outline: flat and square along the top edge of the screen, rounded at the bottom by
// quadratic curves through the corner points (not circular arcs).
//
//     (minX,minY) ───────────────────── (maxX,minY)
//         │                                  │
//         ╰─q───────────────────────────q────╯   q: quadratic, control point at the corner
//
// The radius is never interpolated; during animations only the rectangle changes.
//
//     painter.fillPath(NyroTopAttachedShape{28}.path(rect()), Qt::black);
struct NyroTopAttachedShape {
    double cornerRadius = 16;

    // The radius actually used in `rect`: capped at half the width and half the height.
    double effectiveRadius(const QRectF &rect) const;
    QPainterPath path(const QRectF &rect) const;
};
