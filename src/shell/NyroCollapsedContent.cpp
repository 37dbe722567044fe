/*
 * Decides what stands left and right of the collapsed notch, as plain values without any widget.
 * The first activity goes left and the second right; the special cases for no activity and for
 * music alone fill what would otherwise stay bare. Labels are finished text by the time they leave
 * here, so the drawing side needs only the kind of each item to know what to show.
 */
#include "shell/NyroCollapsedContent.h"

#include "core/NyroLanguage.h"
#include "core/NyroStore.h"

namespace {
NyroWingItem activityItem(const NotchActivity &a, bool isPlaying, int secondsRemaining)
{
    return {NyroWingItem::Kind::activity, a, NyroCollapsedContent::statusLabel(a, isPlaying, secondsRemaining)};
}
} // namespace

NyroCollapsedContent NyroCollapsedContent::make(bool notched, const QList<NotchActivity> &activities, bool isPlaying,
                                                const QString &title, int secondsRemaining)
{
    NyroCollapsedContent c;
    c.notched = notched;
    // Music counts as alone only when it is the sole activity; beside another one it is an
    // ordinary item with a status label.
    const bool musicAlone = activities.size() == 1 && activities.first().kind == NotchActivity::Kind::music;

    // A real notch with nothing going on keeps its left item empty; only the imitated one shows
    // the brand.
    if (!activities.isEmpty())
        c.left = activityItem(activities.at(0), isPlaying, secondsRemaining);
    else if (!notched)
        c.left = {NyroWingItem::Kind::brand, {}, QStringLiteral("DALMEROT NYRO")};

    // A third activity and those after it are dropped. A single activity other than music leaves
    // the right side empty, while music alone shows "Playing" or "Paused" on the left and the
    // equaliser on the right, with the title only on a real notch.
    if (activities.size() >= 2)
        c.right = activityItem(activities.at(1), isPlaying, secondsRemaining);
    else if (musicAlone && notched)
        c.right = {NyroWingItem::Kind::equalizerTitle, {}, title};
    else if (musicAlone)
        c.right = {NyroWingItem::Kind::equalizer, {}, {}};
    return c;
}

QString NyroCollapsedContent::statusLabel(const NotchActivity &a, bool isPlaying, int secondsRemaining)
{
    // Only music looks at isPlaying and only focus at secondsRemaining; the other kinds are worded
    // from the activity itself. There is no default case, so the return after the switch covers a
    // value outside the enum.
    switch (a.kind) {
    case NotchActivity::Kind::downloads: return NyroLanguage::counted(QStringLiteral("%lld loading"), a.count);
    case NotchActivity::Kind::shelf: return NyroLanguage::counted(QStringLiteral("%lld files"), a.count);
    case NotchActivity::Kind::tasks: return NyroLanguage::counted(QStringLiteral("%lld to-dos"), a.count);
    case NotchActivity::Kind::calendar: return NyroLanguage::counted(QStringLiteral("%lld soon"), a.count);
    case NotchActivity::Kind::music: return NyroLanguage::text(isPlaying ? QStringLiteral("Playing") : QStringLiteral("Paused"));
    case NotchActivity::Kind::focus: return minutesSeconds(secondsRemaining);
    case NotchActivity::Kind::reminder: return NyroStore::reminderText(a.count, a.title);
    }
    return {};
}

QString NyroCollapsedContent::statusSymbol(NotchActivity::Kind kind)
{
    switch (kind) {
    case NotchActivity::Kind::music: return QStringLiteral("music.note");
    case NotchActivity::Kind::focus: return QStringLiteral("timer");
    case NotchActivity::Kind::downloads: return QStringLiteral("arrow.down.circle");
    case NotchActivity::Kind::shelf: return QStringLiteral("tray");
    case NotchActivity::Kind::tasks: return QStringLiteral("checkmark.circle");
    case NotchActivity::Kind::calendar: return QStringLiteral("calendar");
    case NotchActivity::Kind::reminder: return QStringLiteral("bell.fill");
    }
    return {};
}

// Minutes run on past an hour: 3725 seconds gives "62:05", and -3 gives "00:00". The digits are
// localised last, because asprintf writes plain ones.
QString NyroCollapsedContent::minutesSeconds(int seconds)
{
    // A countdown never shows below zero, even if a late tick overshoots.
    const int s = qMax(0, seconds);
    return NyroLanguage::localDigits(QString::asprintf("%02d:%02d", s / 60, s % 60));
}
