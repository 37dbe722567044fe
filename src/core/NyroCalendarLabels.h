#pragma once

#include "platform/NyroEventStore.h"

#include <QHash>
#include <QList>
#include <QString>

// How calendars are told apart on screen when two carry the same title (a "Personal" on this computer
// and a "Personal" of an account): the name gains where it lives, and the colour, when both share one
// (or neither names one), becomes one of a few distinct hues for all but the first.
namespace NyroCalendarLabels {

inline const QString separator = QStringLiteral(" \u00B7 ");

// By identifier: the title, or "title · source" where the title is not unique.
QHash<QString, QString> shownNames(const QList<NyroEventStore::Calendar> &calendars);
// By identifier: "#RRGGBB", or empty where the calendar names none and needs none to stand apart.
QHash<QString, QString> shownColours(const QList<NyroEventStore::Calendar> &calendars);

} // namespace NyroCalendarLabels
