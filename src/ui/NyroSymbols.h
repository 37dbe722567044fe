#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

class QPainter;

// The one table from the design's symbol names ("music.note", "pin.fill", "tray.full", ...) to
// glyphs of the Material Icons font. Views say the symbol's name; only this table knows the glyph.
//
//     NyroSymbols::paint(painter, box, "pin.fill", 14, NyroPalette::paleGold());   // centred in box
//     QPixmap p = NyroSymbols::pixmap("xmark", 10, colour, devicePixelRatioF());
//
// `size` is the symbol's point size in the design: the glyph is scaled so its ink matches a symbol
// of that size (Material glyphs carry padding inside their em square). The font ships with Debian's
// fonts-material-design-icons-iconfont and is registered on first use. An unknown name draws nothing
// and is logged once.
namespace NyroSymbols {

struct Glyph {
    QString ligature;     // Material Icons name, e.g. "music_note"
    char32_t codepoint;   // its code point in the font
    double rotation = 0;  // degrees, clockwise; e.g. an unpinned pin leans over
    bool directional = false; // points along the reading direction, so mirrors right to left
};

std::optional<Glyph> glyph(const QString &name);
QStringList names();

// The icon font for a symbol of `size` points; empty family when the font is missing.
QFont font(double size);
bool fontAvailable();

// Centres the symbol in `box`; a directional symbol is mirrored when the painter lays out right to left.
void paint(QPainter &painter, const QRectF &box, const QString &name, double size, const QColor &colour);

// The symbol alone on a transparent square just large enough for it.
QPixmap pixmap(const QString &name, double size, const QColor &colour, double devicePixelRatio = 1.0);

} // namespace NyroSymbols
