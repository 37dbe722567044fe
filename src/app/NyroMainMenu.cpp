/*
 * Builds the main menu as plain data and turns its Edit submenu into working shortcuts on a
 * window. ensureEditMenu has to run before applyEditShortcuts, which reads what it filled in. The
 * two meet only through the literal title "Edit", so renaming it on one side leaves the window
 * without shortcuts. A fired shortcut becomes a call, by name, to a slot of the focused widget.
 */
#include "app/NyroMainMenu.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

QKeySequence NyroMenuItem::shortcut() const
{
    if (keyEquivalent.isEmpty())
        return {};
    // Qt's letter key codes equal the uppercase characters, hence toUpper(): "z" with Control and
    // Shift gives Ctrl+Shift+Z. Characters after the first are ignored.
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(keyEquivalent.at(0).toUpper().unicode())));
}

void NyroMainMenu::ensureEditMenu(std::optional<NyroMenu> &mainMenu)
{
    if (!mainMenu)
        mainMenu = NyroMenu{QStringLiteral("Main Menu"), {}};
    for (const NyroMenuItem &item : mainMenu->items) {
        // Returning here makes repeated calls harmless: a second Edit menu would register each
        // shortcut twice.
        if (item.submenu && item.submenu->title == u"Edit")
            return;
    }

    if (mainMenu->items.isEmpty()) {
        const QString appName = QStringLiteral("Dalmerot Nyro");
        auto appMenu = std::make_shared<NyroMenu>(
            NyroMenu{appName, {NyroMenuItem{QStringLiteral("Quit Dalmerot Nyro"), QStringLiteral("terminate:"),
                                            QStringLiteral("q")}}});
        mainMenu->items.append(NyroMenuItem{appName, {}, {}, Qt::ControlModifier, false, appMenu});
    }

    auto edit = std::make_shared<NyroMenu>();
    edit->title = QStringLiteral("Edit");
    edit->items = {
        {QStringLiteral("Undo"), QStringLiteral("undo:"), QStringLiteral("z")},
        {QStringLiteral("Redo"), QStringLiteral("redo:"), QStringLiteral("z"), Qt::ControlModifier | Qt::ShiftModifier},
        {{}, {}, {}, Qt::ControlModifier, true},
        {QStringLiteral("Cut"), QStringLiteral("cut:"), QStringLiteral("x")},
        {QStringLiteral("Copy"), QStringLiteral("copy:"), QStringLiteral("c")},
        {QStringLiteral("Paste"), QStringLiteral("paste:"), QStringLiteral("v")},
        {QStringLiteral("Select All"), QStringLiteral("selectAll:"), QStringLiteral("a")},
    };
    mainMenu->items.append(NyroMenuItem{QStringLiteral("Edit"), {}, {}, Qt::ControlModifier, false, edit});
}

void NyroMainMenu::applyEditShortcuts(const NyroMenu &mainMenu, QWidget *window)
{
    if (!window)
        return;
    for (const NyroMenuItem &top : mainMenu.items) {
        if (!top.submenu || top.submenu->title != u"Edit")
            continue;
        for (const NyroMenuItem &item : top.submenu->items) {
            if (item.separator || item.action.isEmpty())
                continue;
            // The window owns the actions. Call this once per window, since Qt does not trigger an
            // action whose shortcut is ambiguous.
            auto *action = new QAction(item.title, window);
            action->setShortcut(item.shortcut());
            action->setShortcutContext(Qt::WindowShortcut);
            // "copy:" names the slot copy() that Qt's text widgets offer.
            const QByteArray slot = item.action.chopped(1).toLatin1();
            // Focus is looked up when the shortcut fires, not now, and the slot name is captured
            // by value because it outlives this loop.
            QObject::connect(action, &QAction::triggered, window, [slot] {
                if (QWidget *focus = QApplication::focusWidget())
                    QMetaObject::invokeMethod(focus, slot.constData());
            });
            window->addAction(action);
        }
    }
}
