#pragma once

#include <QColor>

class QWidget;
class QPalette;

// The panel's colours. Fixed accents are the same in light and dark; adaptive colours take the
// appearance they are drawn in. Every colour is opaque: each use applies its own opacity, e.g.
//
//     painter.setPen(NyroPalette::alpha(NyroPalette::ivory(light), 0.8));
//
// Which appearance a widget is in: NyroPalette::isLight(widget). The root view sets a light or
// dark QPalette on the whole panel (NyroPalette::qtPalette), so every widget below it reads its own
// palette and is repainted by Qt's PaletteChange when the user switches the appearance.
namespace NyroPalette {

// --- Fixed accents
QColor gold();     // selected capsule border; accent strokes, fills, gradient stops
QColor paleGold(); // active icon-button glyph, selected card border, backdrop tint
QColor bronze();   // gradient stops, shadows, placeholder glyphs
QColor base();     // near-black under the dark glass

// --- Adaptive
QColor ivory(bool light);    // primary text and glyphs
QColor muted(bool light);    // secondary text, captions, inactive glyphs
QColor panel(bool light);    // panel-coloured gradient stop (artwork placeholder)
QColor contrast(bool light); // hairlines, dividers, faint fills; always at low opacity

// A colour named by its role, for widgets that keep "which colour" and resolve it when they paint.
enum class Tone { ivory, muted, panel, contrast, gold, paleGold, bronze, base, white, black };
QColor colour(Tone tone, bool light, double opacity = 1.0);

// The colour at the given opacity (0..1).
QColor alpha(QColor color, double opacity);

// The application's effective appearance: true when its palette reads as light. No application,
// or anything not clearly light, counts as dark.
bool lightMode();

// The appearance a widget is drawn in: the palette it inherits from the root view.
bool isLight(const QWidget *widget);

// A whole QPalette in the panel's colours, so stock widgets (line edits, check boxes, scroll bars)
// inside the panel match it.
QPalette qtPalette(bool light);

} // namespace NyroPalette
