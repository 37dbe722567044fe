/*
 * Keeps one-pixel-high translucent windows at the top centre of the screens other than the
 * panel's, rebuilding the whole set on each call.
 */
#include "panel/NyroPointerEdges.h"

#include "platform/NyroWindowSystem.h"

#include <QWidget>
#include <cmath>

// Defined here because destroying the strips needs the complete QWidget type, which the header
// only declares.
NyroPointerEdges::NyroPointerEdges() = default;
NyroPointerEdges::~NyroPointerEdges() = default;

void NyroPointerEdges::place(const QList<NyroScreenInfo> &screens, const QString &panelScreen, double width, bool watch)
{
    // Clearing comes before the check, so a call with watching off also removes existing strips.
    m_strips.clear();
    if (!watch)
        return;
    for (const NyroScreenInfo &screen : screens) {
        if (screen.name == panelScreen)
            continue;
        auto strip = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                                            | Qt::WindowDoesNotAcceptFocus);
        strip->setAttribute(Qt::WA_TranslucentBackground);
        strip->setAttribute(Qt::WA_ShowWithoutActivating);
        strip->setWindowTitle(QStringLiteral("Dalmerot Nyro"));
        strip->setMouseTracking(true);
        const int w = int(std::lround(width));
        strip->setGeometry(int(std::lround(screen.frame.center().x() - width / 2.0)), int(screen.frame.top()), w, 1);
        // Asking for the id creates the native window, so it exists when the surface is marked,
        // before showing.
        strip->winId();
        NyroWindowSystem::markPanelSurface(strip.get());
        strip->show();
        m_strips.push_back(std::move(strip));
    }
}
