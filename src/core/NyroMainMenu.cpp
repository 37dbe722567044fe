/*
 * Gives a menu bar the standard Edit menu when it has none, creating the bar itself and a first
 * application menu where needed. Items name their action as text and hold a key letter, which
 * shortcut() combines with the modifiers.
 */
#include "core/NyroMainMenu.h"

QKeySequence NyroMenuItem::shortcut() const
{
    if (keyEquivalent.isEmpty())
        return {};
    // Qt's key codes for letters are their upper-case characters, so "z" must be raised to match
    // Qt::Key_Z. Only the first character counts.
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(keyEquivalent.at(0).toUpper().unicode())));
}

void NyroMainMenu::ensureEditMenu(std::optional<NyroMenu> &mainMenu)
{
    if (!mainMenu)
        mainMenu = NyroMenu{QStringLiteral("Main Menu"), {}};
    // An Edit menu already there is left as it is, so repeated calls add nothing.
    for (const NyroMenuItem &item : mainMenu->items) {
        if (item.submenu && item.submenu->title == u"Edit")
            return;
    }

    // Runs before Edit is appended, which keeps the application menu first.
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
