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
// Bronze in a deeper shade of the same hue: what a gold or pale gold text or glyph is drawn in on
// the light appearance, where the pale accents would vanish into the near-white glass.
QColor deepBronze();

// --- Adaptive
QColor ivory(bool light);    // primary text and glyphs
QColor muted(bool light);    // secondary text, captions, inactive glyphs; always at full strength:
                             // fainter, it no longer reads against the glass
QColor panel(bool light);    // panel-coloured gradient stop (artwork placeholder)
QColor contrast(bool light); // hairlines, dividers, faint fills; always at low opacity

// A colour named by its role, for widgets that keep "which colour" and resolve it when they paint.
enum class Tone { ivory, muted, panel, contrast, gold, paleGold, bronze, base, white, black };
// Tones name texts and glyphs: the gold accents take deepBronze in the light appearance.
QColor colour(Tone tone, bool light, double opacity = 1.0);
// The same tone as a fill or stroke behind other content, where the accent stays as it is.
QColor fill(Tone tone, bool light, double opacity = 1.0);
// The accent a text or glyph drawn in gold or pale gold takes in the given appearance.
QColor accentInk(const QColor &accent, bool light);

// WCAG 2 contrast ratio of two opaque colours (1 to 21).
double contrastRatio(const QColor &a, const QColor &b);
// A colour drawn at its own opacity over an opaque background.
QColor over(const QColor &top, const QColor &background);
// The flat colour of the panel's glass in each appearance, what texts are read against.
QColor glassColour(bool light);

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
