#pragma once

#include "core/NyroRecords.h"

#include <QList>
#include <QString>

// What the collapsed notch shows beside the camera housing, worked out from the live activities
// before anything is drawn. At most the first two activities appear.
//
//   notched:      [ left wing 94 ][ camera housing ][ right wing 94 ]
//   imitated:     [ left item  ·······  flexible  ·······  right item ]
struct NyroWingItem {
    enum class Kind {
        empty,          // nothing
        activity,       // the activity's icon and status label
        equalizerTitle, // equaliser and the track title (notched, music alone)
        equalizer,      // equaliser alone (imitated notch, music alone)
        brand,          // hexagon mark and "DALMEROT NYRO" (imitated notch, nothing going on)
    };
    Kind kind = Kind::empty;
    NotchActivity activity{NotchActivity::Kind::music, 0}; // meaningful for Kind::activity
    QString label;                                          // status label or track title

    bool operator==(const NyroWingItem &) const = default;
};

struct NyroCollapsedContent {
    bool notched = false;
    NyroWingItem left;
    NyroWingItem right;

    static NyroCollapsedContent make(bool notched, const QList<NotchActivity> &activities, bool isPlaying,
                                     const QString &title, int secondsRemaining);

    // The label beside an activity's icon; plain text, never translated, but for a reminder's words.
    static QString statusLabel(const NotchActivity &activity, bool isPlaying, int secondsRemaining);
    // The symbol of an activity (music shows its artwork instead when there is one).
    static QString statusSymbol(NotchActivity::Kind kind);
    // Whole minutes and remaining seconds, "%02d:%02d"; minutes are not capped at 59.
    static QString minutesSeconds(int seconds);
};
