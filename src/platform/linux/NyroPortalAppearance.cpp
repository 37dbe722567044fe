/*
 * Chooses the application palette from the requested appearance, the desktop portal's colour
 * scheme and the palette found at start-up. The constructor subscribes to the portal's change
 * signal and sends one asynchronous read; the reply supplies both the first scheme and the sender
 * name that later signals must match. Either path ends in setPortalScheme(), which applies the
 * palette again when the system is being followed and then tells listeners.
 */
#include "platform/linux/NyroPortalAppearance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Read() wraps the value in one more variant than the signal does.
uint unwrapScheme(QVariant value)
{
    // Peels off variants until a plain value is left, so a scheme of 2 wrapped once or twice comes
    // out as 2.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    // Anything that is not a number, or is above 2, becomes 0, which sends the callers back to the
    // start-up palette.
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
    // Taken before apply() can replace it; later QApplication::palette() would return the fixed
    // colours instead of the desktop's.
    if (qApp)
        m_systemPalette = QApplication::palette();
    if (!bus.isConnected())
        return;
    // Subscribed without naming the service: naming it makes Qt ask the bus for the service's owner,
    // a blocking call with a 25-second time-out, and drop the portal's changes if that answer fails.
    // The sender is checked in settingChanged instead.
    bus.connect(QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QDBusMessage)));
    // Asked without waiting, so start-up never stalls on a slow or absent portal.
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceNamespace << colorSchemeKey;
    // Gives up after 2000 ms. On an error the scheme stays unset and the start-up palette keeps
    // deciding.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError())
            return;
        // The reply carries the sender's unique bus name, as signals do; the well-known
        // portalService name would not match them. Signals that arrive before this is set are
        // ignored.
        m_portalOwner = reply.reply().service();
        setPortalScheme(unwrapScheme(QVariant::fromValue(reply.value())));
    });
}

void NyroPortalAppearance::settingChanged(const QDBusMessage &message)
{
    // Only the portal that answered may change the appearance, not any program on the bus.
    if (m_portalOwner.isEmpty() || message.service() != m_portalOwner)
        return;
    const QVariantList args = message.arguments();
    if (args.size() == 3 && args.at(0).toString() == appearanceNamespace && args.at(1).toString() == colorSchemeKey)
        setPortalScheme(unwrapScheme(args.at(2)));
}

void NyroPortalAppearance::setPortalScheme(uint scheme)
{
    m_portalScheme = scheme;
    // Any name other than Light and Dark follows the system. It is cleared first because apply()
    // returns early for the name already in force. If it was empty, apply() still returns early
    // and leaves the palette alone.
    if (m_applied != u"Light" && m_applied != u"Dark") {
        const QString following = m_applied;
        m_applied.clear();
        apply(following);
    }
    emit systemAppearanceChanged();
}

bool NyroPortalAppearance::systemIsLight() const
{
    if (m_portalScheme && *m_portalScheme != 0)
        return *m_portalScheme == 2;
    // Judged by the saved palette, not the current one, which may hold fixed colours. A window
    // grey of 0x80 gives about 0.502 and counts as light, 0x7f about 0.498 and counts as dark.
    return m_systemPalette.color(QPalette::Window).lightnessF() >= 0.5;
}

void NyroPortalAppearance::apply(const QString &appearance)
{
    if (!qApp || appearance == m_applied)
        return;
    m_applied = appearance;
    // An explicit choice wins over the portal; otherwise scheme 2 gives the light palette, 1 the
    // dark one, and 0 or no answer the saved one.
    if (appearance == u"Light" || appearance == u"Dark")
        QApplication::setPalette(fixedPalette(appearance == u"Light"));
    else if (m_portalScheme && *m_portalScheme != 0)
        QApplication::setPalette(fixedPalette(*m_portalScheme == 2));
    else
        QApplication::setPalette(m_systemPalette);
}
