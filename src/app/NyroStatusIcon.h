#pragma once

#include <QIcon>

namespace NyroStatusIcon {
// The tray icon: our own artwork drawn at 18 points as a mask, so the tray can tint it.
QIcon icon();
} // namespace NyroStatusIcon
