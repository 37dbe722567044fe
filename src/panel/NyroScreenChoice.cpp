/*
 * Picks the panel's screen from the setting, and separately times a pointer resting at another
 * screen's top edge. choose runs through fallbacks and yields none only without screens. follow
 * must be called repeatedly, as its dwell advances only through the times passed in; the caller
 * adopts the result and passes it as the current screen from then on.
 */
#include "panel/NyroScreenChoice.h"

#include "core/NyroStore.h"

std::optional<NyroScreenInfo> NyroScreenChoice::holding(const QList<NyroScreenInfo> &screens, QPointF pointer)
{
    for (const NyroScreenInfo &screen : screens) {
        // Right and bottom edges belong to the screen there: a pointer pressed against the top edge of
        // the lower of two stacked monitors is on that one.
        const QRectF &f = screen.frame;
        if (pointer.x() >= f.left() && pointer.x() < f.right() && pointer.y() >= f.top() && pointer.y() < f.bottom())
            return screen;
    }
    return std::nullopt;
}

std::optional<NyroScreenInfo> NyroScreenChoice::choose(const NyroScreens &screens, const QString &showOn,
                                                       QPointF pointer)
{
    const QList<NyroScreenInfo> all = screens.screens();
    if (all.isEmpty())
        return std::nullopt;
    // Set once, by the first call that finds a screen, and kept by name so it can be matched again
    // after a reconnect.
    if (!m_startScreen) {
        const auto start = holding(all, pointer);
        m_startScreen = start ? start->name : all.first().name;
    }

    if (showOn.startsWith(NyroStore::showOnMonitorPrefix)) {
        const QString name = showOn.mid(NyroStore::showOnMonitorPrefix.size());
        for (const NyroScreenInfo &screen : all) {
            if (screen.name == name)
                return screen;
        }
    } else if (showOn == NyroStore::showOnPointer) {
        if (const auto under = holding(all, pointer))
            return under;
    }

    // A named monitor that is not connected and a pointer outside every screen also end up here.
    if (const auto primary = screens.mainScreen())
        return primary;
    for (const NyroScreenInfo &screen : all) {
        if (screen.name == *m_startScreen)
            return screen;
    }
    if (const auto under = holding(all, pointer))
        return under;
    return all.first();
}

std::optional<NyroScreenInfo> NyroScreenChoice::follow(const NyroScreens &screens, const QString &showOn,
                                                       QPointF pointer, const QString &current, double depth,
                                                       const QDateTime &now)
{
    const auto under = showOn == NyroStore::showOnPointer ? holding(screens.screens(), pointer) : std::nullopt;
    // Leaving the edge for even one call forgets the screen, so the rest must be unbroken.
    if (!under || under->name == current || pointer.y() - under->frame.top() > depth) {
        m_edgeScreen.clear();
        return std::nullopt;
    }
    if (under->name != m_edgeScreen) {
        m_edgeScreen = under->name;
        m_edgeSince = now;
    }
    // The dwell is 130 ms: first seen at 0, a call at 100 gives none and one at 130 gives the
    // screen.
    if (m_edgeSince.msecsTo(now) < qint64(followDwell * 1000))
        return std::nullopt;
    m_edgeScreen.clear();
    return under;
}
