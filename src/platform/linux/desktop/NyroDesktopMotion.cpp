/*
 * Combines two separate wishes for less motion into one answer and emits changed() only when that
 * combined answer flips. Two portal settings are watched from construction; if the animations one
 * is unavailable, a gsettings process reads the switch instead and runs again after matching dconf
 * notifications. Both routes end in setReduced(), and the first look at the switch ends in
 * setLooked(), even when nothing usable was found.
 */
#include "platform/linux/desktop/NyroDesktopMotion.h"

#include "platform/linux/desktop/NyroPortalSetting.h"

#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

namespace {
// 1 asks for reduced motion; 0 and any value not yet defined mean no preference.
bool portalAsks(const QVariant &value)
{
    // toUInt() fills in ok, so the comparison has to stay on the left: 1 gives true, while 0, 2 or
    // an unconvertible value gives false.
    bool ok = false;
    return value.toUInt(&ok) == 1 && ok;
}

// A read that hangs (a broken backend) must not hold the next one back for ever.
constexpr int toolTimeoutMs = 5000;
} // namespace

NyroDesktopMotion::NyroDesktopMotion(QObject *parent)
    : NyroDesktopMotion(QDBusConnection::sessionBus(), QStringLiteral("org.gnome.desktop.interface"),
                        QStringLiteral("enable-animations"), QProcessEnvironment::systemEnvironment(), parent)
{
}

NyroDesktopMotion::NyroDesktopMotion(QDBusConnection bus, const QString &schema, const QString &key,
                                     const QProcessEnvironment &toolEnvironment, QObject *parent)
    : NyroMotionPreference(parent), m_bus(bus), m_schema(schema), m_key(key), m_toolEnvironment(toolEnvironment)
{
    auto *animations = new NyroPortalSetting(bus, schema, key, this);
    // The switch says animations are on, so its value is inverted. A value that is not a bool
    // changes neither flag but still ends the first look.
    connect(animations, &NyroPortalSetting::valueChanged, this, [this](const QVariant &value) {
        if (value.typeId() == QMetaType::Bool) {
            m_following = true;
            setReduced(!value.toBool(), m_portalReduced);
        }
        setLooked();
    });
    connect(animations, &NyroPortalSetting::unavailable, this, &NyroDesktopMotion::followTool);

    auto *appearance = new NyroPortalSetting(bus, QStringLiteral("org.freedesktop.appearance"),
                                             QStringLiteral("reduced-motion"), this);
    connect(appearance, &NyroPortalSetting::valueChanged, this,
            [this](const QVariant &value) { setReduced(m_settingsReduced, portalAsks(value)); });
}

NyroDesktopMotion::~NyroDesktopMotion()
{
    // Disconnected before the kill, so that the finished signal raised during the wait cannot call
    // toolFinished() on an object being destroyed.
    if (m_tool) {
        m_tool->disconnect(this);
        m_tool->kill();
        m_tool->waitForFinished(1000);
    }
}

void NyroDesktopMotion::followTool()
{
    // dconf's writer announces every change on the session bus; any sender may, since a false
    // announcement costs only one more read of the real value.
    if (m_bus.isConnected())
        m_bus.connect(QString(), QString(), QStringLiteral("ca.desrt.dconf.Writer"), QStringLiteral("Notify"), this,
                      SLOT(dconfChanged(QDBusMessage)));
    readWithTool();
}

void NyroDesktopMotion::readWithTool()
{
    // One process at a time. The running one may have read the old value already, so requests
    // meanwhile are folded into a single further read: three notifications cost one more run.
    if (m_tool) {
        m_readAgain = true;
        return;
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (program.isEmpty()) {
        setLooked();
        return;
    }
    m_tool = new QProcess(this);
    m_tool->setProcessEnvironment(m_toolEnvironment);
    m_tool->setStandardInputFile(QProcess::nullDevice());
    m_tool->setStandardErrorFile(QProcess::nullDevice());
    connect(m_tool, &QProcess::finished, this, &NyroDesktopMotion::toolFinished);
    // A process that fails to start never emits finished; after a crash finished does follow, so
    // handling other errors here would run toolFinished() twice.
    connect(m_tool, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            toolFinished();
    });
    // With the process as its context, the timer lapses once that process is deleted and cannot
    // kill a later one.
    QTimer::singleShot(toolTimeoutMs, m_tool, &QProcess::kill);
    m_tool->start(program, {QStringLiteral("get"), m_schema, m_key});
}

void NyroDesktopMotion::toolFinished()
{
    QProcess *tool = m_tool;
    // Cleared first so that the readWithTool() call below can start a new process; deletion is
    // deferred because this runs inside a signal of the old one.
    m_tool = nullptr;
    tool->disconnect(this);
    tool->deleteLater();
    const QByteArray answer = tool->readAllStandardOutput().trimmed();
    // Anything but a plain switch (no such schema or key, another type) leaves the last value standing.
    if (tool->exitStatus() == QProcess::NormalExit && tool->exitCode() == 0 && (answer == "true" || answer == "false")) {
        m_following = true;
        setReduced(answer == "false", m_portalReduced);
    }
    setLooked();
    if (m_readAgain) {
        m_readAgain = false;
        readWithTool();
    }
}

void NyroDesktopMotion::dconfChanged(const QDBusMessage &message)
{
    // Notify(prefix, changes relative to it, tag): a change names the key, or a folder above it.
    const QVariantList args = message.arguments();
    if (args.size() < 2)
        return;
    const QString prefix = args.at(0).toString();
    QStringList changes = args.at(1).toStringList();
    // An empty list means the prefix itself changed, so one empty suffix lets the loop test it
    // alone.
    if (changes.isEmpty())
        changes.append(QString());
    const QString path = QLatin1Char('/') + QString(m_schema).replace(QLatin1Char('.'), QLatin1Char('/'))
                         + QLatin1Char('/') + m_key;
    for (const QString &change : std::as_const(changes)) {
        // With the default key, "/org/gnome/desktop/interface/" plus "enable-animations" matches,
        // and so does "/org/gnome/" alone.
        if (path.startsWith(prefix + change)) {
            readWithTool();
            return;
        }
    }
}

void NyroDesktopMotion::setReduced(bool settings, bool portal)
{
    // If the portal already asks for less motion, flipping the switch leaves the result true and
    // emits nothing.
    const bool before = reduced();
    m_settingsReduced = settings;
    m_portalReduced = portal;
    if (reduced() != before)
        emit changed();
}

void NyroDesktopMotion::setLooked()
{
    if (m_looked)
        return;
    // Set before emitting, so a slot already sees hasLooked() as true.
    m_looked = true;
    emit looked();
}
