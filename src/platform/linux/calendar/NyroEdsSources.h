#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One source of Evolution Data Server's registry, read from the key-file text of its Data property
// ([Data Source] DisplayName, Enabled, Parent; [Calendar] Color).
struct NyroEdsSource {
    QString uid;
    QString title;
    QString parent;
    bool enabled = true;
    bool calendar = false; // it has a [Calendar] group
    QString colour;        // "#RRGGBB" when it names one
    QString account;       // the title of the source it belongs to ("On This Computer", an account)
};

namespace NyroEdsSources {

// The names of the person's languages, most wanted first, as translated keys ("DisplayName[de]") use them.
QStringList languages();

NyroEdsSource read(const QString &uid, const QString &data, const QStringList &languages = NyroEdsSources::languages());

// The calendars in use: enabled themselves and through all their ancestors, as EDS counts them, in
// title order.
QList<NyroEdsSource> enabledCalendars(const QList<NyroEdsSource> &sources);

} // namespace NyroEdsSources
