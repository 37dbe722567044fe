/*
 * Builds the closed outline clockwise from the top left corner.
 */
#include "ui/NyroTopAttachedShape.h"

#include <algorithm>

double NyroTopAttachedShape::effectiveRadius(const QRectF &rect) const
{
    // A radius of 28 in a 200 × 20 rectangle becomes 10, so the bottom curves never overlap;
    // negative sizes give 0.
    return std::max(0.0, std::min({cornerRadius, rect.width() / 2.0, rect.height() / 2.0}));
}

QPainterPath NyroTopAttachedShape::path(const QRectF &rect) const
{
    const double r = effectiveRadius(rect);
    const double minX = rect.left(), minY = rect.top(), maxX = rect.right(), maxY = rect.bottom();
    QPainterPath p;
    p.moveTo(minX, minY);
    p.lineTo(maxX, minY);
    p.lineTo(maxX, maxY - r);
    p.quadTo(maxX, maxY, maxX - r, maxY);
    p.lineTo(minX + r, maxY);
    p.quadTo(minX, maxY, minX, maxY - r);
    p.lineTo(minX, minY);
    p.closeSubpath();
    return p;
}
