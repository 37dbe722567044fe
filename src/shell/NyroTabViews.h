#pragma once

#include "core/NyroRecords.h"

class NyroStore;
class QWidget;

// The view of each tab, made fresh each time the tab is shown and destroyed when another is chosen
// (a tab's resources, such as the camera, live only while it is on screen).
namespace NyroTabViews {
QWidget *make(NyroTab tab, NyroStore *store, QWidget *parent);
} // namespace NyroTabViews
