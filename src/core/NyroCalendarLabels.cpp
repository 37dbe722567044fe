/*
 * Works out a display name and colour per calendar, keyed by identifier, so that calendars with
 * equal titles can be told apart. Titles are compared trimmed and case-folded in both functions,
 * while the name shown keeps its own spelling.
 */
#include "core/NyroCalendarLabels.h"

#include <QSet>

namespace NyroCalendarLabels {

namespace {
// Hues far from each other and from the panel's gold, readable on both glasses.
const QStringList &spareColours()
{
    // Written in upper case because shownColours() compares them with upper-cased calendar
    // colours.
    static const QStringList colours{QStringLiteral("#4F8FD6"), QStringLiteral("#5FA86B"), QStringLiteral("#C2579A"),
                                     QStringLiteral("#3FA7B5"), QStringLiteral("#D9733B"), QStringLiteral("#8A73C9")};
    return colours;
}

QHash<QString, int> titleCounts(const QList<NyroEventStore::Calendar> &calendars)
{
    QHash<QString, int> counts;
    for (const NyroEventStore::Calendar &calendar : calendars)
        ++counts[calendar.title.trimmed().toCaseFolded()];
    return counts;
}
} // namespace

QHash<QString, QString> shownNames(const QList<NyroEventStore::Calendar> &calendars)
{
    const QHash<QString, int> counts = titleCounts(calendars);
    QHash<QString, QString> names;
    for (const NyroEventStore::Calendar &calendar : calendars) {
        const bool shared = counts.value(calendar.title.trimmed().toCaseFolded()) > 1;
        // Two calendars titled "Work" and "work " count as shared and both gain their source. One
        // without a source keeps its bare title.
        names.insert(calendar.identifier, shared && !calendar.source.isEmpty()
                                              ? calendar.title + separator + calendar.source
                                              : calendar.title);
    }
    return names;
}

QHash<QString, QString> shownColours(const QList<NyroEventStore::Calendar> &calendars)
{
    // Gathered from all calendars before any spare is given out, so a spare cannot match the
    // colour of a calendar further down the list.
    QSet<QString> used;
    for (const NyroEventStore::Calendar &calendar : calendars)
        if (!calendar.colour.isEmpty())
            used.insert(calendar.colour.toUpper());
    // Colours already taken by a calendar of the same title, title by title.
    QHash<QString, QSet<QString>> takenByTitle;
    QHash<QString, QString> colours;
    for (const NyroEventStore::Calendar &calendar : calendars) {
        const QString title = calendar.title.trimmed().toCaseFolded();
        QSet<QString> &taken = takenByTitle[title];
        QString colour = calendar.colour.toUpper();
        // List order decides who keeps a colour. Of two "Personal" calendars with "#112233", the
        // first keeps it and the second gets "#4F8FD6", if unused. Two without a colour work
        // alike: the first stays empty.
        if (taken.contains(colour)) {
            QString spare;
            for (const QString &candidate : spareColours()) {
                if (!used.contains(candidate) && !taken.contains(candidate)) {
                    spare = candidate;
                    break;
                }
            }
            // When all spares are in use, the calendar keeps the colour it shares.
            if (!spare.isEmpty()) {
                colour = spare;
                used.insert(spare);
            }
        }
        taken.insert(colour);
        colours.insert(calendar.identifier, colour);
    }
    return colours;
}

} // namespace NyroCalendarLabels
