#pragma once

#include "platform/NyroScreens.h"

#include <QList>
#include <memory>

class QWidget;

// Where Nyro's panel is a layer surface, Nyro learns where the pointer is only while it is over a window of
// its own, so "Show on: the monitor with the pointer" could never see it reach another monitor. A strip
// one point high and as wide as the notch zone, invisible, at the top centre of every other monitor is such
// a window: the pointer resting there is seen, and the notch follows it as on X11. Nothing else of those
// monitors' top edges is taken from the windows beneath.
class NyroPointerEdges {
public:
    NyroPointerEdges();
    ~NyroPointerEdges();

    // Strips on every screen but the panel's, of the given width; none when `watch` is false.
    void place(const QList<NyroScreenInfo> &screens, const QString &panelScreen, double width, bool watch);
    int count() const { return int(m_strips.size()); }

private:
    std::vector<std::unique_ptr<QWidget>> m_strips;
};
