/*
 * Turns an English text key into the interface language's text, starting from the person's
 * selection. The current code comes from the selection held in memory or, without one, from the
 * stored defaults, and resolvedCode narrows it to a supported language. Lookups then go to that
 * language's string table, parsed on first use and cached, while counted texts add a plural
 * category and the locale's digits. The overloads without a code work out the current one on each
 * call, so a new selection shows at the next lookup.
 */
#include "core/NyroLanguage.h"

#include "platform/NyroDefaults.h"

#include <QFile>
#include <QMutex>
#include <optional>

namespace {
// Held weakly, so this never keeps the defaults alive; once their owner lets go, currentCode falls
// back to "Automatic".
std::weak_ptr<NyroDefaults> &installedDefaults()
{
    static std::weak_ptr<NyroDefaults> defaults;
    return defaults;
}

// Empty means that no selection was set, which differs from holding "Automatic": a held
// "Automatic" still stops currentCode from reading the defaults.
std::optional<QString> &heldSelection()
{
    static std::optional<QString> selection;
    return selection;
}

struct LanguageName {
    const char *code;
    const char *name;
};

// The codes are also the names of the .lproj resource folders, and their order here is the order
// codes() returns.
const LanguageName languageNames[] = {
    {"en", "English"}, {"da", "Dansk"}, {"es", "Español"}, {"fr", "Français"},
    {"pt", "Português"}, {"zh-Hans", "简体中文"}, {"hi", "हिन्दी"}, {"bn", "বাংলা"},
    {"ar", "العربية"}, {"ur", "اردو"}, {"id", "Bahasa Indonesia"},
};

// Tables are parsed once per language and kept; they are compiled into the program and never change.
const QHash<QString, QString> *table(const QString &code)
{
    static QMutex mutex;
    static QHash<QString, QHash<QString, QString>> tables;
    // Held through the lookup, the parsing and the insert, so two threads asking for a new
    // language do not both parse it.
    QMutexLocker lock(&mutex);
    auto it = tables.find(code);
    if (it == tables.end()) {
        QFile file(QStringLiteral(":/resources/%1.lproj/Localizable.strings").arg(code));
        QHash<QString, QString> parsed;
        // A table that cannot be opened is cached as an empty one: its texts come back as their
        // keys and the file is not tried again.
        if (file.open(QIODevice::ReadOnly))
            parsed = NyroLanguage::parseStringsTable(QString::fromUtf8(file.readAll()));
        it = tables.insert(code, parsed);
    }
    return &it.value();
}

// Reads a quoted string starting at source[i] == '"'; leaves i after the closing quote.
std::optional<QString> readQuoted(const QString &source, qsizetype &i)
{
    QString out;
    ++i;
    while (i < source.size()) {
        const QChar c = source.at(i++);
        if (c == u'"')
            return out;
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A backslash at the very end has nothing to escape, so the string counts as unfinished.
        if (i >= source.size())
            return std::nullopt;
        const QChar e = source.at(i++);
        switch (e.unicode()) {
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        case '0': out += QChar(0); break;
        case 'U':
        case 'u': {
            bool ok = false;
            const uint value = source.mid(i, 4).toUInt(&ok, 16);
            if (!ok)
                return std::nullopt;
            out += QChar(char16_t(value));
            i += 4;
            break;
        }
        default: out += e; break; // \" \\ \' and anything else stand for themselves
        }
    }
    return std::nullopt;
}

void skipSpaceAndComments(const QString &source, qsizetype &i)
{
    while (i < source.size()) {
        if (source.at(i).isSpace()) {
            ++i;
        } else if (source.mid(i, 2) == u"/*") {
            const qsizetype end = source.indexOf(u"*/", i + 2);
            i = end < 0 ? source.size() : end + 2;
        } else if (source.mid(i, 2) == u"//") {
            const qsizetype end = source.indexOf(u'\n', i);
            i = end < 0 ? source.size() : end + 1;
        } else {
            return;
        }
    }
}
} // namespace

const QStringList &NyroLanguage::codes()
{
    static const QStringList list = [] {
        QStringList l;
        for (const LanguageName &n : languageNames)
            l << QString::fromLatin1(n.code);
        return l;
    }();
    return list;
}

QString NyroLanguage::displayName(const QString &code)
{
    for (const LanguageName &n : languageNames) {
        if (code == QLatin1String(n.code))
            return QString::fromUtf8(n.name);
    }
    // An unknown code is shown as it is.
    return code;
}

QString NyroLanguage::resolvedCode(const QString &selection)
{
    // The system's languages come from the environment, which stays as it was at start; asked of Qt on
    // every lookup (each text and font of every paint) they cost more than the rest of it.
    static const QStringList preferred = QLocale::system().uiLanguages();
    return resolvedCode(selection, preferred);
}

QString NyroLanguage::resolvedCode(const QString &selection, const QStringList &preferredLanguages)
{
    // The match is case-sensitive, so "zh-hans" as a selection falls through to the preferred
    // languages.
    if (selection != automatic && codes().contains(selection))
        return selection;
    for (const QString &preferred : preferredLanguages) {
        // Brings both spellings of a tag to one form: "pt_BR" becomes "pt-br", whose first part
        // "pt" is a supported code.
        const QString language = QString(preferred).replace(u'_', u'-').toLower();
        // Chinese is settled before the tag is split, since its first part "zh" is not a code by
        // itself and the lower-cased tag would not match "zh-Hans".
        if (language.startsWith(u"zh-hans") || language == u"zh")
            return QStringLiteral("zh-Hans");
        // Traditional script does not get the Simplified texts; the next preference decides, so
        // "zh-Hant-TW" followed by "fr-FR" gives "fr".
        if (language.startsWith(u"zh-hant"))
            continue;
        const QStringList parts = language.split(u'-', Qt::SkipEmptyParts);
        if (!parts.isEmpty() && codes().contains(parts.first()))
            return parts.first();
    }
    return QStringLiteral("en");
}

QString NyroLanguage::currentCode()
{
    if (heldSelection())
        return resolvedCode(*heldSelection());
    QString selection = automatic;
    if (const auto defaults = installedDefaults().lock()) {
        if (const auto stored = defaults->string(defaultsKey))
            selection = *stored;
    }
    return resolvedCode(selection);
}

QLocale NyroLanguage::locale(const QString &code)
{
    // Qt spells scripts with an underscore, as zh_Hans.
    return QLocale(QString(code).replace(u'-', u'_'));
}

QLocale NyroLanguage::currentLocale() { return locale(currentCode()); }

QString NyroLanguage::pluralCategory(const QString &code, qint64 count)
{
    // A negative count takes the form of its size, so -1 reads like 1.
    const qint64 n = count < 0 ? -count : count;
    if (code == u"ar") {
        // Arabic's zero, one and two test the whole number, few and many only its last two digits:
        // 103 is "few" and 111 is "many", while 100 to 102 fall through to "other".
        const qint64 tail = n % 100;
        if (n == 0)
            return QStringLiteral("zero");
        if (n == 1)
            return QStringLiteral("one");
        if (n == 2)
            return QStringLiteral("two");
        if (tail >= 3 && tail <= 10)
            return QStringLiteral("few");
        if (tail >= 11)
            return QStringLiteral("many");
        return QStringLiteral("other");
    }
    // French puts zero in the singular ("0 fichier"); elsewhere zero reads naturally in the plural.
    if (code == u"fr")
        return n <= 1 ? QStringLiteral("one") : QStringLiteral("other");
    // These have a single form, even for 1.
    if (code == u"zh-Hans" || code == u"id")
        return QStringLiteral("other");
    return n == 1 ? QStringLiteral("one") : QStringLiteral("other");
}

QString NyroLanguage::localDigits(const QString &text) { return localDigits(text, currentCode()); }

QString NyroLanguage::localDigits(const QString &text, const QString &code)
{
    const QString zeroDigit = locale(code).zeroDigit();
    if (zeroDigit == QLatin1String("0"))
        return text;
    // Every digit block runs 0-9 in order; zero may lie outside the basic plane.
    const char32_t zero = zeroDigit.toUcs4().value(0);
    QString result;
    // A digit may take two UTF-16 units, so this leaves room for a text made up of digits alone.
    result.reserve(text.size() * zeroDigit.size());
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            // With the zero at U+09E6, '5' becomes U+09EB; separators such as the colon in "25:00"
            // are copied unchanged.
            const char32_t digit = zero + char32_t(c.unicode() - u'0');
            result += QString::fromUcs4(&digit, 1);
        } else {
            result += c;
        }
    }
    return result;
}

QString NyroLanguage::counted(const QString &key, qint64 count) { return counted(key, count, currentCode()); }

QString NyroLanguage::counted(const QString &key, qint64 count, const QString &code)
{
    const QString category = pluralCategory(code, count);
    QString form = text(key + u'|' + category, code);
    // text() returns the key itself when there is no entry, which is how a missing category form
    // is noticed. The plain key is tried next and may in turn come back as itself.
    if (form == key + u'|' + category)
        form = text(key, code);
    return form.replace(QStringLiteral("%lld"), locale(code).toString(count));
}

bool NyroLanguage::isRightToLeft(const QString &code) { return code == u"ar" || code == u"ur"; }

bool NyroLanguage::isRightToLeft() { return isRightToLeft(currentCode()); }

QString NyroLanguage::text(const QString &key) { return text(key, currentCode()); }

QString NyroLanguage::text(const QString &key, const QString &code)
{
    const QHash<QString, QString> *strings = table(code);
    const auto it = strings->constFind(key);
    // A missing entry yields the key, so an untranslated text still shows in English.
    return it == strings->constEnd() ? key : it.value();
}

void NyroLanguage::setDefaults(std::weak_ptr<NyroDefaults> defaults)
{
    installedDefaults() = std::move(defaults);
    // Drops the earlier selection so that the new defaults are read; a selection meant to last
    // must therefore be set after this call.
    heldSelection().reset();
}

void NyroLanguage::setSelection(const QString &selection) { heldSelection() = selection; }

QHash<QString, QString> NyroLanguage::parseStringsTable(const QString &source)
{
    QHash<QString, QString> result;
    qsizetype i = 0;
    while (true) {
        skipSpaceAndComments(source, i);
        if (i >= source.size())
            break;
        if (source.at(i) != u'"') {
            // Skip a malformed line rather than giving up on the table.
            const qsizetype end = source.indexOf(u';', i);
            // With no semicolon left there is nowhere to resume, so the entries read so far are
            // the result.
            if (end < 0)
                break;
            i = end + 1;
            continue;
        }
        const auto key = readQuoted(source, i);
        skipSpaceAndComments(source, i);
        // Parsing resumes where it stopped rather than after the next semicolon: in "a" "b" = "c";
        // the stray "a" is dropped and "b" still gets its value.
        if (!key || i >= source.size() || source.at(i) != u'=')
            continue;
        ++i;
        skipSpaceAndComments(source, i);
        // For an unquoted value, as in "a" = b; the next round finds the b and skips past the
        // semicolon.
        if (i >= source.size() || source.at(i) != u'"')
            continue;
        const auto value = readQuoted(source, i);
        skipSpaceAndComments(source, i);
        // The closing semicolon is optional; an entry without one is kept.
        if (i < source.size() && source.at(i) == u';')
            ++i;
        // A later entry with the same key replaces the earlier one.
        if (value)
            result.insert(*key, *value);
    }
    return result;
}
