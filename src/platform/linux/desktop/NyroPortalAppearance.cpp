/*
 * Keeps the application's palette in step with the chosen appearance. A value reported by
 * NyroPortalSetting passes through schemeOf into setPortalScheme, which stores it, applies the
 * palette again unless Light or Dark is pinned, and then emits systemAppearanceChanged. apply
 * picks between a fixed palette and the one found at construction, and m_applied remembers the
 * last choice so that repeating it does nothing.
 */
#include "platform/linux/desktop/NyroPortalAppearance.h"

#include "platform/linux/desktop/NyroPortalSetting.h"

#include <QApplication>

namespace {
// 0 no preference, 1 dark, 2 light; any value not yet defined means no preference.
uint schemeOf(const QVariant &value)
{
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    return ok && scheme <= 2 ? scheme : 0;
}

QPalette fixedPalette(bool light)
{
    QPalette p;
    const QColor window = light ? QColor(0xf4, 0xf2, 0xee) : QColor(0x1c, 0x1c, 0x1e);
    const QColor base = light ? QColor(0xff, 0xff, 0xff) : QColor(0x26, 0x26, 0x28);
    const QColor text = light ? QColor(0x1d, 0x1d, 0x1f) : QColor(0xf2, 0xf0, 0xeb);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, light ? QColor(0x86, 0x86, 0x8b) : QColor(0x8e, 0x8e, 0x93));
    p.setColor(QPalette::Highlight, QColor(0xd9, 0xb4, 0x6a));
    // Dark in both palettes, unlike the other text, because the highlight behind it is the same in
    // both.
    p.setColor(QPalette::HighlightedText, QColor(0x1d, 0x1d, 0x1f));
    return p;
}
} // namespace

NyroPortalAppearance::NyroPortalAppearance(QObject *parent)
    : NyroPortalAppearance(QDBusConnection::sessionBus(), parent)
{
}

NyroPortalAppearance::NyroPortalAppearance(QDBusConnection bus, QObject *parent) : NyroAppearance(parent)
{
    // Taken before apply can replace it: afterwards QApplication::palette() would give the fixed
    // colours.
    if (qApp)
        m_systemPalette = QApplication::palette();
    auto *scheme = new NyroPortalSetting(bus, QStringLiteral("org.freedesktop.appearance"),
                                         QStringLiteral("color-scheme"), this);
    connect(scheme, &NyroPortalSetting::valueChanged, this,
            [this](const QVariant &value) { setPortalScheme(schemeOf(value)); });
}

void NyroPortalAppearance::setPortalScheme(uint scheme)
{
    m_portalScheme = scheme;
    if (m_applied != u"Light" && m_applied != u"Dark") {
        // Cleared because apply returns early for the appearance already in force, though the
        // scheme behind it may have changed. Before the first apply the name is empty, so this
        // call does nothing.
        const QString following = m_applied;
        m_applied.clear();
        apply(following);
    }
    emit systemAppearanceChanged();
}

bool NyroPortalAppearance::systemIsLight() const
{
    // An answer of 0 counts like no answer: the palette saved at construction decides, not the
    // present one, which may be fixed.
    if (m_portalScheme && *m_portalScheme != 0)
        return *m_portalScheme == 2;
    return m_systemPalette.color(QPalette::Window).lightnessF() >= 0.5;
}

void NyroPortalAppearance::apply(const QString &appearance)
{
    if (!qApp || appearance == m_applied)
        return;
    m_applied = appearance;
    if (appearance == u"Light" || appearance == u"Dark")
        QApplication::setPalette(fixedPalette(appearance == u"Light"));
    else if (m_portalScheme && *m_portalScheme != 0)
        QApplication::setPalette(fixedPalette(*m_portalScheme == 2));
    else
        QApplication::setPalette(m_systemPalette);
}
