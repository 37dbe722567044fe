#pragma once

#include "platform/NyroScreens.h"

#include <QDateTime>
#include <QPointF>
#include <QString>
#include <optional>

// Which monitor the panel sits on, after the "Show on" setting (the store's forms: "primary",
// "pointer", "monitor:NAME"). Where the desktop names no primary monitor (XWayland never does), the
// primary choice means the monitor that held the pointer when Nyro started; a named monitor that is
// not connected falls back to that choice until it comes back.
class NyroScreenChoice {
public:
    static constexpr double followDwell = 0.13; // two hover checks

    // At start, and whenever the screens or the setting change.
    std::optional<NyroScreenInfo> choose(const NyroScreens &screens, const QString &showOn, QPointF pointer);

    // With "pointer": the monitor to move to once the pointer has rested at the top edge of another
    // one (as deep as the notch zone) for `followDwell`; none while it has not. `depth` is that depth.
    std::optional<NyroScreenInfo> follow(const NyroScreens &screens, const QString &showOn, QPointF pointer,
                                         const QString &current, double depth, const QDateTime &now);

    static std::optional<NyroScreenInfo> holding(const QList<NyroScreenInfo> &screens, QPointF pointer);

private:
    std::optional<QString> m_startScreen;
    QString m_edgeScreen;
    QDateTime m_edgeSince;
};
