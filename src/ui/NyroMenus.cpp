/*
 * Gives a QMenu rounded, translucent corners and the palette's colours. The overload taking a
 * widget reads appearance and direction from it and hands them to the other, which does the
 * styling. Colours are resolved once per call, so a menu kept across an appearance change has to
 * be dressed again.
 */
#include "ui/NyroMenus.h"

#include "ui/NyroPalette.h"

#include <QMenu>
#include <QPalette>

namespace {
QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 2);
}
} // namespace

void NyroMenus::dress(QMenu *menu, const QWidget *owner)
{
    dress(menu, NyroPalette::isLight(owner), owner->layoutDirection());
}

void NyroMenus::dress(QMenu *menu, bool light, Qt::LayoutDirection direction)
{
    // Changing window flags hides a visible widget, so dress the menu before opening it.
    menu->setWindowFlag(Qt::FramelessWindowHint);
    menu->setWindowFlag(Qt::NoDropShadowWindowHint);
    // Without this the window would show square corners outside the rounded border.
    menu->setAttribute(Qt::WA_TranslucentBackground);
    menu->setLayoutDirection(direction);
    // Drawn flat in the menu's own colours: no sunken double text for what cannot be chosen now.
    QPalette palette = menu->palette();
    palette.setColor(QPalette::Disabled, QPalette::Light, Qt::transparent);
    palette.setColor(QPalette::Disabled, QPalette::Text, NyroPalette::muted(light));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, NyroPalette::muted(light));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, NyroPalette::muted(light));
    menu->setPalette(palette);
    // Each arg call fills the lowest markers left: the first pair %1 and both uses of %2, then the
    // radius %3, then %4 to %6.
    menu->setStyleSheet(QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: %3px; padding: 5px; }"
                                       "QMenu::item { color: %4; padding: 5px 18px; border-radius: 6px; }"
                                       "QMenu::item:selected { background: %5; }"
                                       "QMenu::item:disabled { color: %6; }"
                                       "QMenu::separator { height: 1px; background: %2; margin: 4px 8px; }")
                            .arg(rgba(NyroPalette::panel(light)), rgba(NyroPalette::alpha(NyroPalette::contrast(light), 0.14)))
                            .arg(radius)
                            .arg(rgba(NyroPalette::ivory(light)), rgba(NyroPalette::alpha(NyroPalette::gold(), 0.28)),
                                 rgba(NyroPalette::muted(light))));
}
