#pragma once

#include <QFont>

// Type for the panel. Sizes are in logical pixels (the design's points), never typographic points,
// so 11 means 11 device-independent pixels whatever the screen's DPI:
//
//     label->setFont(NyroFonts::system(11, QFont::DemiBold));        // "system 11 pt semibold"
//     title->setFont(NyroFonts::rounded(15, QFont::Medium, 2.1));    // rounded design, letter spacing 2.1
//
// "Rounded design" uses the best rounded face installed and falls back to the system font.
namespace NyroFonts {

QFont system(double size, QFont::Weight weight = QFont::Normal, double letterSpacing = 0);
QFont rounded(double size, QFont::Weight weight = QFont::Normal, double letterSpacing = 0);

// `font` as it should draw `text`: letter spacing pulls apart the joined letters of Arabic and the
// conjuncts of Indic scripts, so it is kept only for scripts written in separate letters.
QFont forText(const QFont &font, const QString &text);

// `font` with the face that holds the whole alphabet of the language `code` put first (Arabic and
// Urdu), or without one for languages the interface's face serves. `system` and `rounded` give
// fonts for the current language already; this re-targets a font made before a change of language.
QFont forLanguage(QFont font, const QString &code);

// `font`, held for the rest of the program. Qt frees the faces of fonts no widget holds once its cache is
// full, and with them the fallback faces found for letters the face lacks; each new view then loads and
// matches them again. The panel's fonts are a few dozen, so holding them is cheap.
QFont kept(const QFont &font);

// The family used for "rounded design"; the system family when no rounded face is installed.
QString roundedFamily();

} // namespace NyroFonts
