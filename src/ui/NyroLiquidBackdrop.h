#pragma once

#include "ui/NyroGlass.h"
#include "ui/NyroTopAttachedShape.h"

// The panel's glass: a material layer, a flat tint and a faint diagonal sheen, clipped to the
// panel's outline. It draws only; it never takes the pointer.
//
//     NyroLiquidBackdrop{NyroTopAttachedShape{28}, light}.paint(painter, rect());
struct NyroLiquidBackdrop {
    NyroTopAttachedShape shape;
    bool isLight = false;
    NyroGlass::Material material = NyroGlass::Material::hudWindow;

    void paint(QPainter &painter, const QRectF &rect) const;
};
