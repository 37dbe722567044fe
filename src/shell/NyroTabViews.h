#pragma once

#include "core/NyroRecords.h"

class NyroStore;
class QWidget;

// The view of each tab, made fresh each time the tab is shown and destroyed when another is chosen
// (a tab's resources, such as the camera, live only while it is on screen).
namespace NyroTabViews {
QWidget *make(NyroTab tab, NyroStore *store, QWidget *parent);

// Heading keys of each tab's view, for the tabs that show only their heading so far.
QString headingTitle(NyroTab tab);
QString headingSubtitle(NyroTab tab);
} // namespace NyroTabViews
