/*
 * Turns the registry's key-file texts into the list of calendars in use. Each text goes through
 * read, which picks the title by the languages found in the environment, and the resulting sources
 * go together to enabledCalendars. That second step needs the whole set, parents that are no
 * calendars included, because a calendar's state depends on its ancestors. Nothing is kept between
 * calls.
 */
#include "platform/linux/calendar/NyroEdsSources.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace NyroEdsSources {

namespace {

// Key-file values escape their line breaks, tabs and leading spaces.
QString unescape(QStringView value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A lone backslash at the end stays as it is; before an unlisted character the backslash
        // is dropped, so a doubled one gives one.
        if (c != u'\\' || i + 1 == value.size()) {
            result += c;
            continue;
        }
        switch (value[++i].unicode()) {
        case 's': result += u' '; break;
        case 'n': result += u'\n'; break;
        case 't': result += u'\t'; break;
        case 'r': result += u'\r'; break;
        default: result += value[i]; break;
        }
    }
    return result;
}

// Matching is exact: any other spelling, "True" included, gives the fallback.
bool isTrue(const QString &value, bool fallback)
{
    if (value == u"true" || value == u"1")
        return true;
    if (value == u"false" || value == u"0")
        return false;
    return fallback;
}

} // namespace

QStringList languages()
{
    // The order GLib reads them in: LANGUAGE, then the first set of LC_ALL, LC_MESSAGES, LANG.
    QString locale;
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qEnvironmentVariable(name);
        if (!locale.isEmpty())
            break;
    }
    QStringList wanted;
    // With no locale set, or a plain C or POSIX one, LANGUAGE is ignored.
    if (!locale.isEmpty() && locale != u"C" && locale != u"POSIX")
        wanted = qEnvironmentVariable("LANGUAGE").split(u':', Qt::SkipEmptyParts);
    wanted << locale;
    QStringList result;
    for (QString name : std::as_const(wanted)) {
        name = name.section(u'.', 0, 0).section(u'@', 0, 0);
        if (name.isEmpty() || name == u"C" || name == u"POSIX")
            continue;
        // Each name is followed by its bare language: LANGUAGE "de_AT:fr" with LANG "en_US.UTF-8"
        // gives de_AT, de, fr, en_US, en.
        for (const QString &variant : {name, name.section(u'_', 0, 0)}) {
            if (!result.contains(variant))
                result << variant;
        }
    }
    return result;
}

NyroEdsSource read(const QString &uid, const QString &data, const QStringList &languages)
{
    NyroEdsSource source;
    source.uid = uid;
    QHash<QString, QString> displayNames; // by language, "" for the untranslated one
    QString colour;
    QString group;
    for (QStringView line : QStringView(data).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2).toString();
            // The group header alone makes the source a calendar, even with no keys under it.
            if (group == u"Calendar")
                source.calendar = true;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QStringView key = line.left(equals).trimmed();
        // Trimmed before unescaping, so that a leading space written as \s survives.
        const QString value = unescape(line.mid(equals + 1).trimmed());
        if (group == u"Data Source") {
            // The 12 characters of "DisplayName[" and the closing bracket are cut off:
            // "DisplayName[de]" has 15, which leaves the 2 of "de".
            if (key == u"DisplayName")
                displayNames.insert(QString(), value);
            else if (key.startsWith(u"DisplayName[") && key.endsWith(u']'))
                displayNames.insert(key.mid(12, key.size() - 13).toString(), value);
            else if (key == u"Enabled")
                source.enabled = isTrue(value, true);
            else if (key == u"Parent")
                source.parent = value;
        } else if (group == u"Calendar" && key == u"Color") {
            colour = value;
        }
    }
    source.title = displayNames.value(QString());
    // The first wanted language that has a translation wins; without one the untranslated name
    // stays.
    for (const QString &language : languages) {
        if (displayNames.contains(language)) {
            source.title = displayNames.value(language);
            break;
        }
    }
    // Any other form of colour leaves the field empty; "#1a2b3c" becomes "#1A2B3C".
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (hex.match(colour).hasMatch())
        source.colour = colour.toUpper();
    return source;
}

QList<NyroEdsSource> enabledCalendars(const QList<NyroEdsSource> &sources)
{
    // The pointers lead into the caller's list, which must stay unchanged while they are used.
    QHash<QString, const NyroEdsSource *> byUid;
    for (const NyroEdsSource &source : sources)
        byUid.insert(source.uid, &source);
    // A parent the registry does not hold ends the climb; a loop of parents counts as disabled.
    const auto inUse = [&byUid](const NyroEdsSource &source) {
        // The uids met on this climb; without them a loop of parents would never end.
        QSet<QString> seen;
        for (const NyroEdsSource *s = &source; s; s = byUid.value(s->parent)) {
            if (!s->enabled || seen.contains(s->uid))
                return false;
            seen.insert(s->uid);
            if (s->parent.isEmpty())
                break;
        }
        return true;
    };
    QList<NyroEdsSource> result;
    for (const NyroEdsSource &source : sources) {
        if (source.calendar && inUse(source))
            result << source;
    }
    // Stable, so calendars of equal title keep the order they came in.
    std::stable_sort(result.begin(), result.end(), [](const NyroEdsSource &a, const NyroEdsSource &b) {
        return QString::localeAwareCompare(a.title, b.title) < 0;
    });
    return result;
}

} // namespace NyroEdsSources
