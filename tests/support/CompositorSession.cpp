/*
 * Gives tests a private compositor to run Nyro on: a headless sway, a mutter nested in such a
 * sway, or a KWin with a virtual output. start() makes a runtime folder, launches the processes
 * from the outermost inwards, learns the display names and brings up a virtual pointer; input,
 * screenshots and X11 queries work only after that. When the tests run as root, the compositors
 * run as user 65534, which is why files are handed over and root's X clients are let in.
 * NyroOnCompositor builds on a started session: it takes the session's environment, adds folders
 * of its own, and follows the program through `nyro --state`.
 */
#include "CompositorSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The setpriv arguments further down spell out the same id, so the two have to change together.
constexpr uid_t nobody = 65534;
// Each sway and mutter gets this long to come up; KWin gets twice as much.
constexpr int startTimeoutMs = 30000;

bool isRoot() { return ::geteuid() == 0; }

// What a headless sway of the tests runs with, at home in `home`.
QProcessEnvironment headlessSwayEnvironment(const QString &home)
{
    // Starts empty rather than from the caller's environment, so no DISPLAY, WAYLAND_DISPLAY or
    // session bus of the desktop the tests are started from reaches the compositor.
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("HOME", home);
    // The runtime folder is where the compositor puts its Wayland socket, and sway its IPC socket
    // too; swaymsgIn() looks for the latter there.
    env.insert("XDG_RUNTIME_DIR", home);
    env.insert("WLR_BACKENDS", "headless");
    env.insert("WLR_LIBINPUT_NO_DEVICES", "1");
    // Software rendering, so no GPU is needed.
    env.insert("WLR_RENDERER", "pixman");
    return env;
}

// A file that cannot be opened reads as empty, the same as an empty one.
QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

// Waits, letting Qt's events run, until `ready` holds or the process ends or time runs out.
template<typename Ready>
bool waitFor(QProcess &process, Ready ready, int timeoutMs = startTimeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Asked before the process state, so a condition that holds counts even if the process has
        // ended meanwhile.
        if (ready())
            return true;
        if (process.state() == QProcess::NotRunning)
            return false;
        // Serves as the pause between two checks, and returns early when the process ends.
        process.waitForFinished(100);
    }
    // One last look: the condition may have come true during the final pause.
    return ready();
}

} // namespace

// Nothing is launched here; that is left to start(), which can report an error.
CompositorSession::CompositorSession(Kind kind, const QString &swayConfig) : m_kind(kind), m_swayConfig(swayConfig) {}

// Takes the processes down from the innermost outwards: mutter is a client of sway, and sway may
// be a client of the outer sway. Processes that were not started are passed over, so this also
// cleans up after a start() that failed half way.
CompositorSession::~CompositorSession()
{
    // The pointer goes with its compositor (see nyro_wl_pointer), never before it.
    stop(m_mutter);
    stop(m_kwin);
    stop(m_sway);
    stop(m_host);
    // wtype is only sleeping to keep its keyboard alive, so there is nothing to wait for before
    // killing it.
    m_keyboard.kill();
    m_keyboard.waitForFinished();
    // End of input asks the pointer tool to leave by itself; it is killed if it has not done so
    // within 5 s.
    m_pointer.closeWriteChannel();
    if (!m_pointer.waitForFinished(5000))
        m_pointer.kill();
    m_pointer.waitForFinished();
    // The check matters: an empty path makes QDir stand for the current folder, which would then
    // be deleted. The path is empty when start() was not called or could not make the folder.
    if (!m_runtimeDir.isEmpty())
        QDir(m_runtimeDir).removeRecursively();
}

// Signals the whole process group by its negative id. That works because asCompositorUser() makes
// the child a session leader, so its process id is also its group id. The id is read before
// waiting, as QProcess forgets it once the process has ended.
void CompositorSession::stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // Each compositor leads a process group of its own, with its XWayland and helpers in it.
    const qint64 group = process.processId();
    ::kill(pid_t(-group), SIGTERM);
    if (!process.waitForFinished(5000)) {
        ::kill(pid_t(-group), SIGKILL);
        process.waitForFinished(5000);
    }
    ::kill(pid_t(-group), SIGKILL); // whatever of the group outlived its leader
}

// Launches a compositor so that stop() and logs() can deal with it: in a session of its own, with
// both output streams merged into one. `process` needs its environment set before this call.
void CompositorSession::asCompositorUser(QProcess &process, const QString &program, const QStringList &arguments)
{
    // Runs in the child before exec. Without it the child would stay in the tests' own process
    // group, and stop() would find no group under the child's id.
    process.setChildProcessModifier([] { ::setsid(); });
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (isRoot()) {
        // setpriv replaces itself with the program, so the process id stays that of the session
        // leader.
        process.start(QStringLiteral("setpriv"), QStringList{"--reuid=65534", "--regid=65534", "--clear-groups",
                                                             program} + arguments);
    } else {
        process.start(program, arguments);
    }
}

// Reading empties the buffer, so a second call returns just what has been printed since; the casts
// are there because reading changes the process object. The outer sway's output is not included,
// and startHost() reports it itself.
QString CompositorSession::logs() const
{
    if (m_kind == KWin)
        return QStringLiteral("--- kwin:\n") + QString::fromLocal8Bit(const_cast<QProcess &>(m_kwin).readAll());
    QString text = QStringLiteral("--- sway:\n") + QString::fromLocal8Bit(const_cast<QProcess &>(m_sway).readAll());
    if (m_kind == Mutter)
        text += QStringLiteral("--- mutter:\n") + QString::fromLocal8Bit(const_cast<QProcess &>(m_mutter).readAll());
    return text;
}

// Returns false with the reason in `error`, which must not be null. Processes already started are
// left running then, for the destructor to stop.
bool CompositorSession::start(QString *error)
{
    QByteArray folder = QDir::tempPath().toLocal8Bit() + "/nyro-compositor.XXXXXX";
    // mkdtemp writes the name it chose over the X's in `folder`, so the path is valid for use only
    // after this call.
    if (!::mkdtemp(folder.data())) {
        *error = QStringLiteral("no runtime folder");
        return false;
    }
    m_runtimeDir = QString::fromLocal8Bit(folder);
    // The compositor runs as another user here and has to create its sockets and files in this
    // folder.
    if (isRoot() && ::chown(folder.constData(), nobody, nobody) != 0) {
        *error = QStringLiteral("cannot hand the runtime folder to nobody");
        return false;
    }
    ::chmod(folder.constData(), 0700);
    // KWin needs neither sway nor its tools, so it leaves before they are looked for.
    if (m_kind == KWin)
        return startKWin(error);
    // Looked for up front, so that a missing tool is named at once instead of showing up as a
    // timeout later.
    for (const char *tool : {"sway", "grim", "wtype", "xhost", "xwininfo"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            *error = QStringLiteral("%1 is not installed (scripts/setup.sh installs it)").arg(QLatin1String(tool));
            return false;
        }
    }
    // Has to run first: the sway started next connects to it as a client.
    if (m_unpluggable && !startHost(error))
        return false;
    if (!startSway(error))
        return false;
    // mutter needs the running sway, since its desktop is a window on that sway's XWayland.
    if (m_kind == Mutter && !startMutter(error))
        return false;
    return true;
}

// Starts the sway that the tests use, or that mutter is nested in, and waits for the file `ready`,
// which a command in sway's own configuration writes. Then it brings up the pointer and the
// keyboard.
bool CompositorSession::startSway(QString *error)
{
    const QString config = m_runtimeDir + QStringLiteral("/sway.config");
    const QString ready = m_runtimeDir + QStringLiteral("/ready");
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write sway's configuration");
        return false;
    }
    // Once XWayland answers, root's clients are let in and the names of both displays are written out.
    const QString letIn = isRoot() ? QStringLiteral("xhost +si:localuser:root") : QStringLiteral("true");
    // Placeholders are filled from the lowest number up: width and height take %1 and %2, the four
    // strings %3 to %6, the scale %7. The names go to a .part file that is then renamed, because
    // the wait below looks only for the file's existence and must not find it half written.
    f.write(QStringLiteral("xwayland force\n"
                           "output %6 resolution %1x%2 position 0 0 scale %7\n"
                           "default_border none\n"
                           "focus_follows_mouse no\n"
                           "mouse_warping none\n"
                           "exec sh -c 'until %3 >/dev/null 2>&1; do sleep 0.1; done; "
                           "echo \"$WAYLAND_DISPLAY $DISPLAY\" > %4.part && mv %4.part %4'\n%5\n")
                .arg(outputPixels().width())
                .arg(outputPixels().height())
                .arg(letIn, ready, m_swayConfig, outputName(0))
                .arg(m_scale)
                .toLocal8Bit());
    f.close();
    if (isRoot())
        ::chown(QFile::encodeName(config).constData(), nobody, nobody);

    QProcessEnvironment env = headlessSwayEnvironment(m_runtimeDir);
    env.insert("XKB_DEFAULT_LAYOUT", "us");
    // With the wayland backend each monitor is a window on the outer sway, and closing that window
    // is what unplugOutput() does. The socket is given as a full path because XDG_RUNTIME_DIR
    // names the inner sway's folder, where a bare name would be looked up.
    if (m_unpluggable) {
        env.insert("WLR_BACKENDS", "wayland");
        env.insert("WAYLAND_DISPLAY", m_hostDir + QStringLiteral("/wayland-1"));
    }
    m_sway.setProcessEnvironment(env);
    asCompositorUser(m_sway, QStringLiteral("sway"), {QStringLiteral("-c"), config});

    if (!waitFor(m_sway, [&] { return QFile::exists(ready); })) {
        *error = QStringLiteral("sway did not start within %1 s\n%2").arg(startTimeoutMs / 1000).arg(logs());
        return false;
    }
    // The file holds one line such as "wayland-1 :0", which gives two names; trimming takes the
    // line end off the second.
    const QStringList names = readFile(ready).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (names.size() != 2) {
        *error = QStringLiteral("sway named no displays\n") + logs();
        return false;
    }
    m_swayWayland = names[0].trimmed();
    // Kept twice because startMutter() replaces m_display with the display of mutter's own
    // XWayland, while sway's is still needed to find mutter's window.
    m_swayX = m_display = names[1].trimmed();
    m_xScreen = QRect(QPoint(0, 0), swayOutput);
    m_xOrigin = QPoint(0, 0);
    // The seat has its pointer and keyboard from the start, as a desktop with a mouse and a keyboard has:
    // a seat that gains and loses them with every tool makes XWayland drop its keyboard state each time.
    if (!pointerCommands({QStringLiteral("move %1 %2").arg(swayOutput.width() / 2).arg(swayOutput.height() / 2)})) {
        *error = QStringLiteral("the virtual pointer did not work\n") + logs();
        return false;
    }
    // 86400000 ms are 24 × 60 × 60 × 1000, a whole day: wtype sleeps that long and its virtual
    // keyboard stays on the seat meanwhile.
    m_keyboard.setProcessEnvironment(waylandEnvironment());
    m_keyboard.start(QStringLiteral("wtype"), {QStringLiteral("-s"), QStringLiteral("86400000")});
    if (!m_keyboard.waitForStarted()) {
        *error = QStringLiteral("wtype did not start");
        return false;
    }
    return true;
}

// Indexes count from 0 and names from 1: index 0 is WL-1 with unpluggable monitors and HEADLESS-1
// otherwise.
QString CompositorSession::outputName(int index) const
{
    return (m_unpluggable ? QStringLiteral("WL-%1") : QStringLiteral("HEADLESS-%1")).arg(index + 1);
}

// The outer sway of unpluggable monitors: headless, its one output wide enough for two monitors side by
// side, each a floating window of their own size. Nothing on it is ever looked at.
bool CompositorSession::startHost(QString *error)
{
    // A folder of its own keeps the two sways' sockets apart; swaymsgIn() takes the first one it
    // finds in a folder.
    m_hostDir = m_runtimeDir + QStringLiteral("/host");
    QDir().mkpath(m_hostDir);
    if (isRoot() && ::chown(QFile::encodeName(m_hostDir).constData(), nobody, nobody) != 0) {
        *error = QStringLiteral("cannot hand the outer sway's folder to nobody");
        return false;
    }
    ::chmod(QFile::encodeName(m_hostDir).constData(), 0700);
    const QString config = m_hostDir + QStringLiteral("/sway.config");
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write the outer sway's configuration");
        return false;
    }
    // Floating keeps each monitor window at its own size; tiled, the outer sway would resize it to
    // share the output.
    f.write(QStringLiteral("output HEADLESS-1 resolution %1x%2\nfor_window [app_id=\"wlroots\"] floating enable\n")
                .arg(2 * outputPixels().width())
                .arg(outputPixels().height())
                .toLocal8Bit());
    f.close();
    if (isRoot())
        ::chown(QFile::encodeName(config).constData(), nobody, nobody);
    QProcessEnvironment env = headlessSwayEnvironment(m_hostDir);
    env.insert("WAYLAND_DISPLAY", "wayland-1");
    m_host.setProcessEnvironment(env);
    asCompositorUser(m_host, QStringLiteral("sway"), {QStringLiteral("-c"), config});
    // The socket itself is the sign of readiness, and its name has to match the path that
    // startSway() connects to.
    if (!waitFor(m_host, [&] { return QFile::exists(m_hostDir + QStringLiteral("/wayland-1")); })) {
        *error = QStringLiteral("the outer sway did not start within %1 s\n%2")
                     .arg(startTimeoutMs / 1000)
                     .arg(QString::fromLocal8Bit(m_host.readAll()));
        return false;
    }
    return true;
}

// Runs mutter inside the sway already started and leaves m_display, m_xauthority, m_xOrigin and
// m_xScreen describing mutter's screen, so that X11 programs and pointer positions are meant for
// it from then on.
bool CompositorSession::startMutter(QString *error)
{
    // mutter draws its desktop into one X11 window of sway's XWayland, of the same size as sway's output,
    // and runs an XWayland of its own inside; it wants a session bus, which it gets for itself.
    QProcessEnvironment env = waylandEnvironment();
    env.insert("HOME", m_runtimeDir);
    // waylandEnvironment() has taken DISPLAY out; mutter needs sway's X display to open its window
    // there.
    env.insert("DISPLAY", m_swayX);
    env.insert("MUTTER_DEBUG_DUMMY_MODE_SPECS",
               QStringLiteral("%1x%2").arg(swayOutput.width()).arg(swayOutput.height()));
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    m_mutter.setProcessEnvironment(env);
    asCompositorUser(m_mutter, QStringLiteral("dbus-run-session"),
                     {QStringLiteral("--"), QStringLiteral("mutter"), QStringLiteral("--nested"),
                      QStringLiteral("--wayland"), QStringLiteral("--wayland-display"), QStringLiteral("mutter-0")});

    QString seen;
    QRegularExpression displayLine(QStringLiteral("Using public X11 display (:\\d+)"));
    // Ready takes three things in turn: the display number in mutter's output, its authority file,
    // and an X client that connects. The first two are stored before xdpyinfo runs, because
    // runX11() builds its environment from them.
    const bool started = waitFor(m_mutter, [&] {
        // Collected over the calls, since the line may arrive in pieces; it also keeps the output
        // for the error message, as logs() can no longer return what was read here.
        seen += QString::fromLocal8Bit(m_mutter.readAll());
        const auto match = displayLine.match(seen);
        if (!match.hasMatch())
            return false;
        m_display = match.captured(1);
        // The file's name begins with a dot, so it is listed only with QDir::Hidden.
        const QStringList auth = QDir(m_runtimeDir).entryList({QStringLiteral(".mutter-Xwaylandauth.*")},
                                                             QDir::Files | QDir::Hidden);
        if (auth.isEmpty())
            return false;
        m_xauthority = m_runtimeDir + QLatin1Char('/') + auth.first();
        return runX11(QStringLiteral("xdpyinfo"), {}) == 0;
    });
    if (!started) {
        *error = QStringLiteral("mutter did not start within %1 s\n--- mutter:\n%2\n%3")
                     .arg(startTimeoutMs / 1000)
                     .arg(seen, logs());
        return false;
    }

    // Where sway put mutter's window, to turn points of mutter's screen into points of sway's layout.
    QByteArray out;
    QProcess p;
    // Not x11Environment(), which by now leads into mutter's XWayland; the window to be found is
    // on sway's.
    QProcessEnvironment swayX = QProcessEnvironment::systemEnvironment();
    swayX.insert("DISPLAY", m_swayX);
    swayX.remove("XAUTHORITY");
    p.setProcessEnvironment(swayX);
    // xwininfo is run anew on each turn until it finds the window, and `out` then holds the answer
    // that the fields below are read from.
    const bool placed = waitFor(m_mutter, [&] {
        p.start(QStringLiteral("xwininfo"), {"-name", "mutter"});
        p.waitForFinished(5000);
        out = p.readAllStandardOutput();
        return out.contains("Width:");
    });
    if (!placed) {
        *error = QStringLiteral("mutter's window did not appear in sway\n") + logs();
        return false;
    }
    // Picks the number after a label: "Width: 800" gives 800. The sign is allowed because a window
    // may begin left of or above the screen; a label that is not found gives 0.
    auto field = [&](const char *name) {
        const auto match = QRegularExpression(QStringLiteral("%1: *(-?\\d+)").arg(QLatin1String(name))).match(QString::fromLatin1(out));
        return match.captured(1).toInt();
    };
    // Added to each point by movePointer() and click(). With the window at (10, 20), the point
    // (100, 50) of mutter's screen is (110, 70) for sway's pointer.
    m_xOrigin = QPoint(field("Absolute upper-left X"), field("Absolute upper-left Y"));
    m_xScreen = QRect(0, 0, field("Width"), field("Height"));
    return true;
}

// KWin's binary carries a file capability (cap_sys_resource, for its real-time scheduling) that a
// container's bounding set may lack, and then exec refuses it. A mount namespace with the binary on a
// nosuid mount, or a user namespace, would have the capability ignored, but both need privileges that a
// container's defaults withhold; a copy of the binary, which leaves the capability behind, needs none.
bool CompositorSession::startKWin(QString *error)
{
    for (const char *tool : {"kwin_wayland", "xhost", "xdpyinfo"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            *error = QStringLiteral("%1 is not installed (scripts/setup.sh installs it)").arg(QLatin1String(tool));
            return false;
        }
    }
    const QString kwin = m_runtimeDir + QStringLiteral("/kwin_wayland");
    if (!QFile::copy(QStandardPaths::findExecutable(QStringLiteral("kwin_wayland")), kwin)) {
        *error = QStringLiteral("cannot copy kwin_wayland");
        return false;
    }
    // A copy made by root belongs to root; it is handed to the user that will run it.
    if (isRoot())
        ::chown(QFile::encodeName(kwin).constData(), nobody, nobody);
    const QString ready = m_runtimeDir + QStringLiteral("/ready");
    const QString letIn = isRoot() ? QStringLiteral("xhost +si:localuser:root") : QStringLiteral("true");
    // KWin starts this once its XWayland is up.
    const QString announce = QStringLiteral("sh -c 'until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done; %1 >/dev/null; "
                                            "echo \"$WAYLAND_DISPLAY $DISPLAY\" > %2.part && mv %2.part %2'")
                                 .arg(letIn, ready);
    // Shared with sway for its PATH, home and runtime folder.
    QProcessEnvironment env = headlessSwayEnvironment(m_runtimeDir);
    env.insert("XKB_DEFAULT_LAYOUT", "us");
    // It hides its fake-input protocol, which drives the pointer and keys, unless told not to check.
    env.insert("KWIN_WAYLAND_NO_PERMISSION_CHECKS", "1");
    m_kwin.setProcessEnvironment(env);
    asCompositorUser(m_kwin, QStringLiteral("dbus-run-session"),
                     {QStringLiteral("--"), kwin, QStringLiteral("--virtual"),
                      QStringLiteral("--width"), QString::number(swayOutput.width()),
                      QStringLiteral("--height"), QString::number(swayOutput.height()), QStringLiteral("--xwayland"),
                      QStringLiteral("--socket"), QStringLiteral("wayland-kwin"), QStringLiteral("--no-lockscreen"),
                      QStringLiteral("--no-global-shortcuts"), QStringLiteral("--no-kactivities"), announce});
    // Allows 60 s, twice what the others get. As with sway, the file appears by a rename and is
    // complete once it exists.
    if (!waitFor(m_kwin, [&] { return QFile::exists(ready); }, 2 * startTimeoutMs)) {
        *error = QStringLiteral("kwin_wayland did not start within %1 s\n%2").arg(2 * startTimeoutMs / 1000).arg(logs());
        return false;
    }
    const QStringList names = readFile(ready).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (names.size() != 2) {
        *error = QStringLiteral("kwin named no displays\n") + logs();
        return false;
    }
    // Holds KWin's socket in this case; waylandEnvironment() uses it for whichever compositor the
    // tools are to reach.
    m_swayWayland = names[0].trimmed();
    m_display = names[1].trimmed();
    m_xScreen = QRect(QPoint(0, 0), swayOutput);
    m_xOrigin = QPoint(0, 0);
    // Starts the pointer tool with its first command. No wtype is kept running as with sway,
    // because type() and key() send KWin's keys through this same tool.
    if (!pointerCommands({QStringLiteral("move %1 %2").arg(swayOutput.width() / 2).arg(swayOutput.height() / 2)})) {
        *error = QStringLiteral("KWin's fake input did not work\n") + logs();
        return false;
    }
    return true;
}

// For tools that speak to the outermost compositor under test: with mutter that is the sway around
// it. DISPLAY is removed so that a tool cannot fall back to an X server.
QProcessEnvironment CompositorSession::waylandEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", m_runtimeDir);
    env.insert("WAYLAND_DISPLAY", m_swayWayland);
    env.remove("DISPLAY");
    return env;
}

QProcessEnvironment CompositorSession::waylandClientEnvironment() const
{
    QProcessEnvironment env = waylandEnvironment();
    env.insert("WAYLAND_DISPLAY", waylandSocket());
    env.insert("QT_QPA_PLATFORM", "wayland");
    return env;
}

// For X11 programs on the display the tests look at. An authority file is known only for mutter;
// otherwise the caller's XAUTHORITY is removed, as it belongs to another server.
QProcessEnvironment CompositorSession::x11Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_display);
    if (m_xauthority.isEmpty())
        env.remove("XAUTHORITY");
    else
        env.insert("XAUTHORITY", m_xauthority);
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
}

// Returns the exit code, or -1 when the program could not start, crashed or ran over 20 s; `out`
// is left alone if it did not finish. Unlike runX11(), it prints a warning for a failing exit
// code.
int CompositorSession::runTool(const QString &program, const QStringList &arguments, QByteArray *out)
{
    QProcess p;
    p.setProcessEnvironment(waylandEnvironment());
    p.start(program, arguments);
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out)
        *out = p.readAllStandardOutput();
    const QByteArray err = p.readAllStandardError();
    if (p.exitCode() != 0)
        qWarning("%s: %s", qPrintable(program), err.constData());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString CompositorSession::focusedX11WindowName()
{
    QByteArray out;
    if (runX11(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")}, &out) != 0)
        return {};
    return QString::fromUtf8(out).trimmed();
}

// Opens a window of another program and gives it the focus by a click. The caller owns `other` and
// has to keep it alive for as long as the window is needed.
bool CompositorSession::focusOtherProgram(QProcess &other)
{
    other.setProcessEnvironment(x11Environment());
    other.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("500x200+40+700"), QStringLiteral("-title"),
                                             QStringLiteral("other program"), QStringLiteral("Another program")});
    if (!other.waitForStarted()
        || !QTest::qWaitFor([&] { return runX11(QStringLiteral("xwininfo"), {QStringLiteral("-name"), QStringLiteral("other program")}) == 0; }, 10000))
        return false;
    // KWin maps a window a moment before it takes clicks.
    QTest::qWait(500);
    // The middle of the window asked for above: 40 + 500 / 2 = 290 and 700 + 200 / 2 = 800.
    return click(QPoint(290, 800))
        && QTest::qWaitFor([&] { return focusedX11WindowName() == QStringLiteral("other program"); }, 10000);
}

// Says nothing on failure because callers poll with it, and failing until a window or server
// appears is expected there.
int CompositorSession::runX11(const QString &program, const QStringList &arguments, QByteArray *out)
{
    QProcess p;
    p.setProcessEnvironment(x11Environment());
    p.start(program, arguments);
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

int CompositorSession::swaymsg(const QStringList &arguments, QByteArray *out)
{
    return swaymsgIn(m_runtimeDir, arguments, out);
}

int CompositorSession::swaymsgIn(const QString &runtimeDir, const QStringList &arguments, QByteArray *out)
{
    // QDir lists sockets as system files, so without this filter none would be found. No socket,
    // like a timeout, gives -1.
    const QStringList sockets = QDir(runtimeDir).entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
    if (sockets.isEmpty())
        return -1;
    QProcess p;
    QProcessEnvironment env = waylandEnvironment();
    env.insert("SWAYSOCK", runtimeDir + QLatin1Char('/') + sockets.first());
    p.setProcessEnvironment(env);
    // sway's socket belongs to the compositor's user.
    if (isRoot())
        p.start(QStringLiteral("setpriv"), QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "swaymsg"} + arguments);
    else
        p.start(QStringLiteral("swaymsg"), arguments);
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Names of the outputs in use, without inactive ones; an empty list also stands for a failed
// query.
QStringList CompositorSession::outputNames()
{
    QByteArray out;
    QStringList names;
    if (swaymsg({QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_outputs")}, &out) != 0)
        return names;
    const QJsonArray outputs = QJsonDocument::fromJson(out).array();
    for (const QJsonValue &output : outputs)
        if (output[QStringLiteral("active")].toBool())
            names << output[QStringLiteral("name")].toString();
    return names;
}

// Monitors side by side, each as big as the first: the pointer's range and the X screen follow them.
bool CompositorSession::followLayout(int outputs)
{
    // Two monitors of 1000 × 600 would make a layout of 2000 × 600.
    const QSize layout(outputs * swayOutput.width(), swayOutput.height());
    m_xScreen = QRect(QPoint(0, 0), layout);
    if (!pointerCommands({QStringLiteral("size %1 %2").arg(layout.width()).arg(layout.height())}))
        return false;
    // XWayland learns of the new layout through the compositor; wait until its root window has it.
    return waitFor(m_sway, [&] {
        QByteArray info;
        return runX11(QStringLiteral("xwininfo"), {QStringLiteral("-root")}, &info) == 0
               && info.contains(QStringLiteral("-geometry %1x%2+0+0").arg(layout.width()).arg(layout.height()).toLatin1());
    });
}

// Plugs in a further monitor to the right of the others and returns its name, or an empty string
// on failure. Works with plain sway alone.
QString CompositorSession::addOutput()
{
    if (m_kind != Sway)
        return {};
    const QStringList before = outputNames();
    if (swaymsg({QStringLiteral("create_output")}) != 0)
        return {};
    QString added;
    // sway does not hand back the name, so the new output is the one that was not there before.
    for (const QString &name : outputNames())
        if (!before.contains(name))
            added = name;
    // The new monitor begins where the others end: with one present it is placed at x = 1 × the
    // width, with two at 2 × the width. Its resolution is in pixels, its position in layout units.
    if (added.isEmpty()
        || swaymsg({QStringLiteral("output"), added, QStringLiteral("resolution"),
                    QStringLiteral("%1x%2").arg(outputPixels().width()).arg(outputPixels().height()), QStringLiteral("position"),
                    QString::number(int(before.size()) * swayOutput.width()), QStringLiteral("0"),
                    QStringLiteral("scale"), QString::number(m_scale)})
               != 0)
        return {};
    return followLayout(int(before.size()) + 1) ? added : QString();
}

// Closes the monitor's window on the outer sway, found by the output name in its title, and waits
// until the inner sway has dropped the output.
bool CompositorSession::unplugOutput(const QString &name)
{
    if (!m_unpluggable || !outputNames().contains(name))
        return false;
    if (swaymsgIn(m_hostDir, {QStringLiteral("[title=\"wlroots - %1\"] kill").arg(name)}) != 0)
        return false;
    if (!waitFor(m_sway, [&] { return !outputNames().contains(name); }))
        return false;
    return followLayout(int(outputNames().size()));
}

// Sends the commands one at a time, each after the answer to the one before, so on return the tool
// has acknowledged them all. The tool is started at first use and again if it has ended. The first
// failure stops the rest.
bool CompositorSession::pointerCommands(const QStringList &commands)
{
    if (m_pointer.state() != QProcess::Running) {
        m_pointer.setProcessEnvironment(waylandEnvironment());
        QString tool = QStringLiteral(NYRO_TEST_TOOLS_DIR "/nyro_wl_pointer");
        const QStringList size{QString::number(swayOutput.width()), QString::number(swayOutput.height())};
        // KWin lets a client have fake input only when it can tell which program it is, from its /proc
        // entry, which it can read for programs of its own user.
        if (m_kind == KWin && isRoot()) {
            // Run as nobody, from a copy in nobody's own folder: the checkout may lie below a folder
            // that only root may enter.
            const QString copy = m_runtimeDir + QStringLiteral("/nyro_wl_pointer");
            // Copied once per session; a restarted tool finds the copy in place.
            if (!QFile::exists(copy)) {
                if (!QFile::copy(tool, copy) || ::chown(QFile::encodeName(copy).constData(), nobody, nobody) != 0
                    || ::chmod(QFile::encodeName(copy).constData(), 0755) != 0) {
                    qWarning("nyro_wl_pointer: cannot copy it to %s", qPrintable(m_runtimeDir));
                    return false;
                }
            }
            tool = copy;
            m_pointer.start(QStringLiteral("setpriv"), QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", tool} + size);
        } else
            m_pointer.start(tool, size);
        if (!m_pointer.waitForStarted() || !readPointerAnswer("ready"))
            return false;
    }
    for (const QString &command : commands) {
        // The tool reads line by line, so a command, including any text in it, must not contain a
        // line break.
        m_pointer.write(command.toLatin1() + '\n');
        if (!readPointerAnswer("ok"))
            return false;
    }
    return true;
}

// Takes one line from the tool and compares it. The limit of 20 s covers the whole line, however
// many pieces it arrives in.
bool CompositorSession::readPointerAnswer(const QByteArray &expected)
{
    QDeadlineTimer deadline(20000);
    while (!m_pointer.canReadLine()) {
        if (deadline.hasExpired() || !m_pointer.waitForReadyRead(int(deadline.remainingTime()))) {
            qWarning("nyro_wl_pointer: %s", m_pointer.readAllStandardError().constData());
            return false;
        }
    }
    const QByteArray line = m_pointer.readLine().trimmed();
    if (line != expected)
        qWarning("nyro_wl_pointer: %s %s", line.constData(), m_pointer.readAllStandardError().constData());
    return line == expected;
}

// Moves in equal steps, so that programs see a pointer passing by and not one jump: from (0, 0) to
// (60, 30) in 3 steps gives (20, 10), (40, 20), (60, 30). `steps` must be at least 1, or nothing
// is sent.
bool CompositorSession::movePointer(QPoint to, int steps)
{
    QStringList commands;
    // A negative x means that no position is known yet; the steps then all lie on the target.
    const QPoint from = m_lastPointer.x() < 0 ? to : m_lastPointer;
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps + m_xOrigin;
        commands << QStringLiteral("move %1 %2").arg(p.x()).arg(p.y());
        if (i < steps)
            commands << QStringLiteral("wait 30");
    }
    // Stored without m_xOrigin, in the same coordinates as the arguments, so the offset is not
    // added twice on the next move.
    m_lastPointer = to;
    return pointerCommands(commands);
}

// Goes to the point in one jump, and the short wait lets the program there notice the pointer
// before the button. Any button other than the right one gives a left click.
bool CompositorSession::click(QPoint at, Qt::MouseButton button)
{
    const QPoint p = at + m_xOrigin;
    m_lastPointer = at;
    return pointerCommands({QStringLiteral("move %1 %2").arg(p.x()).arg(p.y()), QStringLiteral("wait 50"),
                            button == Qt::RightButton ? QStringLiteral("rightclick") : QStringLiteral("click")});
}

// Acts wherever the pointer is; a drag is press(), movePointer() and release().
bool CompositorSession::press() { return pointerCommands({QStringLiteral("press")}); }

bool CompositorSession::release() { return pointerCommands({QStringLiteral("release")}); }

bool CompositorSession::type(const QString &text)
{
    // wtype gives each character a key of a keymap of its own, which mutter nested in sway's XWayland
    // reads with some keys lost; there the keys go into mutter's XWayland, to its X input focus.
    if (m_kind == Mutter)
        return runX11(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text}) == 0;
    // The text becomes part of one command line, so it must fit on a single line.
    if (m_kind == KWin)
        return pointerCommands({QStringLiteral("type ") + text});
    return runTool(QStringLiteral("wtype"), {text}) == 0;
}

// The name is passed on unchanged, so it has to be one that the tool for this kind of compositor
// knows.
bool CompositorSession::key(const QString &name)
{
    if (m_kind == Mutter)
        return runX11(QStringLiteral("xdotool"), {QStringLiteral("key"), name}) == 0;
    if (m_kind == KWin)
        return pointerCommands({QStringLiteral("key ") + name});
    return runTool(QStringLiteral("wtype"), {"-k", name}) == 0;
}

bool CompositorSession::screenshot(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // grim asks the compositor of waylandEnvironment(), so with mutter the picture is of sway's
    // output with mutter's window on it.
    return runTool(QStringLiteral("grim"), {path}) == 0;
}

// --- Nyro

NyroOnCompositor::NyroOnCompositor(CompositorSession &session, Client client) : m_session(session), m_client(client) {}

// Asks the program to quit and kills it after 5 s, so that none is left running when its folder is
// removed.
NyroOnCompositor::~NyroOnCompositor()
{
    if (m_nyro.state() != QProcess::NotRunning) {
        m_nyro.terminate();
        if (!m_nyro.waitForFinished(5000))
            m_nyro.kill();
        m_nyro.waitForFinished();
    }
}

// Shared by start(), run() and state(), so that later calls use the same runtime folder and
// settings as the running program.
QProcessEnvironment NyroOnCompositor::environment() const
{
    QProcessEnvironment env = m_session.x11Environment();
    env.insert("HOME", m_dir.filePath("home"));
    env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
    env.insert("XDG_DATA_HOME", m_dir.filePath("data"));
    env.insert("NYRO_RUNTIME_DIR", m_dir.filePath("run"));
    // Replaces the compositor's runtime folder, so a bare Wayland socket name would be looked up
    // in Nyro's own folder.
    env.insert("XDG_RUNTIME_DIR", m_dir.filePath("run"));
    // As in a Wayland session, where both are set. Where the compositor offers layer surfaces (sway) an
    // X11 client is asked for; mutter offers none, and Nyro keeps to XWayland there by itself.
    env.insert("WAYLAND_DISPLAY", m_session.clientWaylandSocket());
    if (m_client == X11 && m_session.kind() == CompositorSession::Sway)
        env.insert("NYRO_XWAYLAND", "1");
    // Comes last, so a test's own variables win over those set above.
    env.insert(m_variables);
    return env;
}

// The log is a file rather than a pipe, so it can be read again and again, also while the program
// runs.
QString NyroOnCompositor::output() const
{
    QFile f(m_dir.filePath("nyro.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

QString NyroOnCompositor::settingsPath() const { return m_dir.filePath("config/nyro/defaults.json"); }

// Makes the folder itself, as start() creates only its parent. A short write counts as failure.
bool NyroOnCompositor::writeSettings(const QByteArray &json)
{
    QFile settings(settingsPath());
    return QDir().mkpath(QFileInfo(settingsPath()).path()) && settings.open(QIODevice::WriteOnly)
        && settings.write(json) == json.size();
}

// Waits for the first answer to --state, not just for the process: a launched program may not
// answer yet. Failed queries are expected meanwhile, hence the quiet ones. If the program ends
// early, the loop stops and the log goes into `error`.
bool NyroOnCompositor::start(QString *error, const QStringList &arguments)
{
    for (const char *sub : {"home", "config", "data", "run"})
        QDir().mkpath(m_dir.filePath(QString::fromLatin1(sub)));
    QFile::setPermissions(m_dir.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_nyro.setProcessEnvironment(environment());
    m_nyro.setProcessChannelMode(QProcess::MergedChannels);
    m_nyro.setStandardOutputFile(m_dir.filePath("nyro.log"));
    m_nyro.start(QStringLiteral(NYRO_BINARY_DIR "/nyro"), arguments);
    if (!m_nyro.waitForStarted()) {
        *error = QStringLiteral("nyro did not start: ") + m_nyro.errorString();
        return false;
    }
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (m_nyro.state() == QProcess::NotRunning)
            break;
        if (!state(true).isEmpty())
            return true;
        QThread::msleep(100);
    }
    *error = QStringLiteral("nyro did not start:\n") + output();
    return false;
}

// Runs the program a second time beside the started one and returns its exit code, or -1 if it has
// not finished within 20 s.
int NyroOnCompositor::run(const QStringList &arguments)
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(QStringLiteral(NYRO_BINARY_DIR "/nyro"), arguments);
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitCode();
}

// Returns an empty object on failure. Unless `quiet`, it then also prints the query's errors and
// the running program's log.
QJsonObject NyroOnCompositor::state(bool quiet)
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(QStringLiteral(NYRO_BINARY_DIR "/nyro"), {QStringLiteral("--state")});
    if (!p.waitForFinished(20000) || p.exitCode() != 0) {
        p.kill();
        if (quiet)
            return {};
        // Does not wait; it lets QProcess notice an end that has already happened, so that the
        // warning tells "ended" from "running" correctly.
        m_nyro.waitForFinished(0);
        qWarning("nyro --state: %s\nnyro (%s, exit %d): %s", p.readAllStandardError().constData(),
                 m_nyro.state() == QProcess::NotRunning ? "ended" : "running", m_nyro.exitCode(), qPrintable(output()));
        p.kill();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Clicks up to 4 times, waiting 3 s after each for the tab. A click that had no effect leaves the
// preview open and is repeated; once the preview is gone, another click would land on something
// else, so it gives up.
bool NyroOnCompositor::openTabFromPreview(QPoint link, const QString &tab)
{
    const auto selected = [&] {
        return state(true)[QStringLiteral("presentation")].toObject()[QStringLiteral("selectedTab")].toString() == tab;
    };
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (presentation() != QStringLiteral("preview") || !m_session.click(link))
            return false;
        if (QTest::qWaitFor(selected, 3000))
            return true;
    }
    return false;
}

// Goes the way a user does: hover over the notch, wait for the preview, open the Notes tab, click
// into the editor. The pauses let the panel settle, since the points given are those of its final
// layout.
bool NyroOnCompositor::clickIntoNote(QPoint notch, QPoint notesLink, QPoint noteEditor)
{
    if (!m_session.movePointer(notch, 6)
        || !QTest::qWaitFor([this] { return presentation() == QStringLiteral("preview"); }, 10000))
        return false;
    QTest::qWait(500);
    if (!openTabFromPreview(notesLink, QStringLiteral("Notes")))
        return false;
    QTest::qWait(500);
    return m_session.click(noteEditor);
}

// Sums the state up in one word. "expanded" wins if both flags are set, and "unknown" means that
// the query failed or had no such part.
QString NyroOnCompositor::presentation()
{
    const QJsonObject p = state()[QStringLiteral("presentation")].toObject();
    if (p.isEmpty())
        return QStringLiteral("unknown");
    if (p[QStringLiteral("expanded")].toBool())
        return QStringLiteral("expanded");
    return p[QStringLiteral("preview")].toBool() ? QStringLiteral("preview") : QStringLiteral("collapsed");
}
