#pragma once

#include "ui/NyroGlass.h"
#include "ui/NyroTopAttachedShape.h"

#include <QPixmap>

class QWidget;

// The panel's glass: a material layer, a flat tint and a faint diagonal sheen, clipped to the
// panel's outline. It draws only; it never takes the pointer.
//
//     NyroLiquidBackdrop{NyroTopAttachedShape{28}, light}.paint(painter, rect());
struct NyroLiquidBackdrop {
    NyroTopAttachedShape shape;
    bool isLight = false;
    NyroGlass::Material material = NyroGlass::Material::hudWindow;

    void paint(QPainter &painter, const QRectF &rect) const;
    // The backdrop as a picture, for views that draw it often at one size.
    QPixmap render(const QSize &size, double devicePixelRatio, Qt::LayoutDirection direction) const;
};

// Keeps the last rendered backdrop and renders anew only when its size, appearance, direction or
// pixel ratio changed: the panel's frame animation repaints the whole surface every frame.
class NyroBackdropCache {
public:
    // Whether a widget drawn unseen (built ahead of its opening) keeps the picture. The preview, built
    // ahead while the panel rests, does not: it would hold half a megabyte for all that time, and its
    // first frame renders the picture instead.
    explicit NyroBackdropCache(bool keptWhileHidden = true) : m_keptWhileHidden(keptWhileHidden) {}
    void paint(QPainter &painter, const QWidget *widget, double cornerRadius);

private:
    QPixmap m_pixmap;
    bool m_keptWhileHidden;
    bool m_light = false;
    bool m_blurred = false;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
};
