#include "ui/NyroFonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace NyroFonts {

namespace {
QFont sized(QFont font, double size, QFont::Weight weight, double letterSpacing)
{
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    font.setItalic(false);
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}
} // namespace

QFont forText(const QFont &font, const QString &text)
{
    if (font.letterSpacing() == 0)
        return font;
    for (const QChar c : text) {
        switch (c.script()) {
        case QChar::Script_Common:
        case QChar::Script_Inherited:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
        case QChar::Script_Han:
            continue;
        default: {
            QFont plain = font;
            plain.setLetterSpacing(QFont::AbsoluteSpacing, 0);
            return plain;
        }
        }
    }
    return font;
}

QString roundedFamily()
{
    static const QString family = [] {
        // Rounded faces that Linux distributions and macOS ship, best first.
        const QStringList candidates = {
            QStringLiteral("SF Pro Rounded"),    QStringLiteral("Nunito"),
            QStringLiteral("M PLUS Rounded 1c"), QStringLiteral("Rounded Mplus 1c"),
            QStringLiteral("Varela Round"),      QStringLiteral("Quicksand"),
            QStringLiteral("Arial Rounded MT Bold")};
        const QStringList installed = QFontDatabase::families();
        for (const QString &name : candidates) {
            if (installed.contains(name, Qt::CaseInsensitive))
                return name;
        }
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

QFont system(double size, QFont::Weight weight, double letterSpacing)
{
    return sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont), size, weight, letterSpacing);
}

QFont rounded(double size, QFont::Weight weight, double letterSpacing)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setFamily(roundedFamily());
    return sized(font, size, weight, letterSpacing);
}

} // namespace NyroFonts
