#pragma once

#include <QString>

namespace NyroGraphicalSession {
// Why Nyro cannot open its window on the X display it is about to use, as the end of a sentence
// ("DISPLAY is not set"), or nothing when the display answers. Asked before Qt loads its platform
// plugin, whose own failure message sends people to reinstall.
QString x11Problem();
} // namespace NyroGraphicalSession
