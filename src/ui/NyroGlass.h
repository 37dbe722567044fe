#pragma once

#include <QBrush>
#include <QPainterPath>

class QPainter;

// The translucent material under the panel's glass. Linux has no system glass or behind-window
// blur for a plain X11 window, so the materials are painted as tinted translucent fills: the
// window is translucent, and with a compositor the desktop shows faintly through.
//
//     NyroGlass{}.paint(painter, path, light);         // HUD-window material, the default
//     painter.fillPath(path, NyroGlass::ultraThin(light));   // the cards' ultra-thin material
struct NyroGlass {
    // The system material numbers the design names; only the HUD window is used by the panel.
    enum class Material { windowBackground = 12, hudWindow = 13 };

    Material material = Material::hudWindow;

    void paint(QPainter &painter, const QPainterPath &shape, bool light) const;

    // Whether the desktop blurs what lies behind the panel. Without a blur the material alone has to
    // keep a clock or a terminal's text behind from reading through, so it is denser.
    static void setBehindIsBlurred(bool blurred);
    static bool behindIsBlurred();
    // The material's own opacity, as painted now.
    static double materialOpacity(Material material, bool blurred);

    // The ultra-thin material of cards and capsules: a faint veil brighter than what is below it.
    static QBrush ultraThin(bool light, const QRectF &rect);
};
