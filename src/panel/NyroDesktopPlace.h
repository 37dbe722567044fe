#pragma once

#include "platform/NyroScreens.h"

#include <QRectF>
#include <optional>

// Where the desktop's own things leave room for the notch: its top bar and a full-screen window.
namespace NyroDesktopPlace {

// The frame the panel hangs from: the screen below its top bar, or the whole screen over the bar; on a
// screen with a camera notch always the whole screen, where the notch is.
QRectF belowTopBar(const NyroScreenInfo &screen, bool overTopBar);

// Whether a full-screen window lies on the screen (its centre does: a window spread over two monitors
// is on one of them).
bool coversScreen(const std::optional<QRectF> &window, const QRectF &screen);

} // namespace NyroDesktopPlace
