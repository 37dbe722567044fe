#pragma once

#include <Qt>

class QMenu;
class QWidget;

// Menus that open from the panel (a shelf tile's context menu) in the panel's look instead of the
// desktop's square grey one:
//
//     auto *menu = new QMenu(parent);
//     NyroMenus::dress(menu, tile);
namespace NyroMenus {
constexpr double radius = 10;
// Rounded corners on the panel's colours, in the appearance and direction of `owner` (the widget it
// opens from).
void dress(QMenu *menu, const QWidget *owner);
// The same for a menu that opens from no widget of the panel (the status menu).
void dress(QMenu *menu, bool light, Qt::LayoutDirection direction);
} // namespace NyroMenus
