#include "ui/NyroFonts.h"

#include "core/NyroLanguage.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QStringList>

namespace NyroFonts {

namespace {
// Faces that hold a language's whole alphabet, best first. Left to fontconfig, Arabic script falls
// to DejaVu Sans, which lacks Urdu's heh goal and yeh barree: those letters then come from another
// font and stand unjoined in the middle of a word. Naskh reads well at interface sizes where
// Nastaliq's tall stacks would need twice the line height.
QStringList languageFaces(const QString &code)
{
    if (code == QLatin1String("ur"))
        return {QStringLiteral("Noto Naskh Arabic"), QStringLiteral("Noto Sans Arabic")};
    if (code == QLatin1String("ar"))
        return {QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Naskh Arabic")};
    return {};
}

// Qt 6.4 falls back for emoji to whichever font has a glyph, DejaVu Sans's black outlines included:
// the colour face is named after the interface's own, so it comes before any such fallback.
const QString emojiFace = QStringLiteral("Noto Color Emoji");

const QStringList &allLanguageFaces()
{
    static const QStringList faces = languageFaces(QStringLiteral("ur")) << emojiFace;
    return faces;
}

bool installed(const QString &face)
{
    static const QStringList present = [] {
        QStringList found;
        const QStringList families = QFontDatabase::families();
        for (const QString &f : allLanguageFaces()) {
            if (families.contains(f))
                found.append(f);
        }
        return found;
    }();
    return present.contains(face);
}

QString resolvedFace(const QString &family)
{
    if (QFontDatabase::hasFamily(family))
        return family;
    QFont font(family);
    return QFontInfo(font).family();
}

// The system font's family is the one asked for again and again (on every paint of some widgets).
QString realFace(const QString &family)
{
    static const QString systemFamily = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    static const QString systemFace = resolvedFace(systemFamily);
    return family == systemFamily ? systemFace : resolvedFace(family);
}

QFont sized(QFont font, double size, QFont::Weight weight, double letterSpacing)
{
    font = forLanguage(font, NyroLanguage::currentCode());
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    font.setItalic(false);
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    font.setHintingPreference(QFont::PreferNoHinting);
    return kept(font);
}
} // namespace

QFont kept(const QFont &font)
{
    // Bounded all the same: letter spacing and sizes come from callers.
    static QHash<QString, QFont> held;
    constexpr qsizetype most = 128;
    const QString key = font.key();
    if (const auto it = held.constFind(key); it != held.constEnd())
        return *it;
    if (held.size() < most)
        held.insert(key, font);
    return font;
}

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

QFont forLanguage(QFont font, const QString &code)
{
    QStringList families = font.families();
    if (families.isEmpty())
        families = {font.family()};
    families.removeIf([](const QString &f) { return allLanguageFaces().contains(f); });
    // A list of families skips names that are only fontconfig aliases ("Sans Serif"), which would put
    // the next face in the list first: the alias is replaced by the face it stands for.
    if (!families.isEmpty())
        families.first() = realFace(families.constFirst());
    QStringList faces;
    for (const QString &face : languageFaces(code)) {
        if (installed(face))
            faces.append(face);
    }
    if (installed(emojiFace))
        families.append(emojiFace);
    // The language's face leads, so that its letters come from one font and the line height is its
    // own; letters it lacks (Latin in a file name) fall through to the interface's face.
    font.setFamilies(faces + families);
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
