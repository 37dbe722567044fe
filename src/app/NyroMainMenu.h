#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// The application's main menu as data. Linux desktops show no global menu for a panel utility, so the
// menu's editing commands reach the user as the same shortcuts in Nyro's text fields.
struct NyroMenu;

struct NyroMenuItem {
    QString title;
    QString action;      // a standard action name ("undo:", "copy:"), empty for none
    QString keyEquivalent;
    Qt::KeyboardModifiers modifiers = Qt::ControlModifier;
    bool separator = false;
    std::shared_ptr<NyroMenu> submenu;

    QKeySequence shortcut() const;
};

struct NyroMenu {
    QString title;
    QList<NyroMenuItem> items;
};

class QWidget;

namespace NyroMainMenu {
// Adds the application item (when the menu is empty) and the Edit menu, unless an Edit menu exists.
void ensureEditMenu(std::optional<NyroMenu> &mainMenu);
// Gives the window the Edit menu's shortcuts, sent to whichever text widget has the keyboard. Text
// widgets that handle a key themselves keep it; the shortcut covers the others.
void applyEditShortcuts(const NyroMenu &mainMenu, QWidget *window);
} // namespace NyroMainMenu
