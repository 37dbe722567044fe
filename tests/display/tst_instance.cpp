#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLocalServer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
void xdotool(const QStringList &args)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), args), 0);
}

void movePointer(int x, int y)
{
    xdotool({"mousemove", QString::number(x), QString::number(y)});
}
} // namespace

// The real program: one instance per user, hand-over of later launches, and `nyro --state`.
class TestInstance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void stateWithoutAnInstanceFails();
    void laterLaunchesHandOver();
    void corruptSettingsAreKeptAsideAndNyroStarts();
    void shelfOptionHandsFilesOver();
    void shelfOptionKeepsTheBytesOfNames_data();
    void shelfOptionKeepsTheBytesOfNames();
    void quitEndsTheRunningInstance();
    void rightClickOnThePanelOpensTheMenu_data();
    void rightClickOnThePanelOpensTheMenu();
    void openedByCommandStaysOpen_data();
    void openedByCommandStaysOpen();
    void sessionPlatformVariableIsOverruled_data();
    void sessionPlatformVariableIsOverruled();
    void missingPlatformPluginIsSaidInOneLine_data();
    void missingPlatformPluginIsSaidInOneLine();
    void commandLineWithoutAGraphicalSession_data();
    void commandLineWithoutAGraphicalSession();
    void stateOfAnInstanceThatDoesNotAnswer();
    void theEndOfTheSessionKeepsEveryChange();
    void theEndOfTheSessionWithThePanelOpen();
    void silentClientsCannotCrowdNyroOut();
    void runtimeFolderThatCannotBeUsed_data();
    void runtimeFolderThatCannotBeUsed();
    void shelfOptionWithMoreThanOneCommandHolds();

private:
    QProcessEnvironment environment() const;
    QJsonObject state();
    // descriptorLimit: the instance's RLIMIT_NOFILE, 0 for the inherited one.
    void startInstance(rlim_t descriptorLimit = 0);
    int run(const QStringList &arguments, QByteArray *out = nullptr, QByteArray *err = nullptr,
            const QProcessEnvironment &env = {});
    int runWithBytes(const QList<QByteArray> &arguments);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_instance;
    QProcessEnvironment m_env; // when set, the environment of every launch
};

void TestInstance::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_env = {};
}

void TestInstance::cleanup()
{
    if (m_instance) {
        m_instance->terminate();
        if (!m_instance->waitForFinished(5000))
            m_instance->kill();
        m_instance->waitForFinished();
        m_instance.reset();
    }
    m_dir.reset();
}

QProcessEnvironment TestInstance::environment() const
{
    if (!m_env.isEmpty())
        return m_env;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", m_dir->filePath("home"));
    env.insert("XDG_CONFIG_HOME", m_dir->filePath("config"));
    env.insert("NYRO_RUNTIME_DIR", m_dir->filePath("run"));
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
}

int TestInstance::run(const QStringList &arguments, QByteArray *out, QByteArray *err, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env.isEmpty() ? environment() : env);
    p.start(QStringLiteral(NYRO_BINARY_DIR "/nyro"), arguments);
    if (!p.waitForFinished(20000)) {
        p.kill();
        return -1;
    }
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    return p.exitCode();
}

QJsonObject TestInstance::state()
{
    QByteArray out, err;
    int code = run({"--state"}, &out, &err);
    // Exit 3: running but slow to answer, which a machine loaded well past its cores can make it. The
    // tests ask what it shows, so they ask once more; a second silence is an answer.
    if (code == 3)
        code = run({"--state"}, &out, &err);
    if (code != 0) {
        qWarning("nyro --state exited %d: %s", code, err.trimmed().constData());
        return {};
    }
    return QJsonDocument::fromJson(out).object();
}

void TestInstance::startInstance(rlim_t descriptorLimit)
{
    QDir().mkpath(m_dir->filePath("home"));
    QDir().mkpath(m_dir->filePath("run"));
    QFile::setPermissions(m_dir->filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_instance = std::make_unique<QProcess>();
    m_instance->setProcessEnvironment(environment());
    m_instance->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (descriptorLimit) {
        m_instance->setChildProcessModifier([descriptorLimit] {
            const rlimit limit{descriptorLimit, descriptorLimit};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
    }
    m_instance->start(QStringLiteral(NYRO_BINARY_DIR "/nyro"));
    QVERIFY(m_instance->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!state().isEmpty(), 20000);
}

void TestInstance::stateWithoutAnInstanceFails()
{
    QDir().mkpath(m_dir->filePath("run"));
    QByteArray out, err;
    QCOMPARE(run({"--state"}, &out, &err), 1);
    QVERIFY(out.isEmpty());
    QVERIFY2(err.contains("not running"), err.constData());
}

void TestInstance::laterLaunchesHandOver()
{
    startInstance();
    QJsonObject s = state();
    QCOMPARE(s["presentation"].toObject()["expanded"].toBool(), false);
    QCOMPARE(s["settings"].toObject()["compactWidth"].toInt(), 240);
    QCOMPARE(s["compactSize"].toObject()["height"].toDouble(), 40.0);
    QCOMPARE(s["media"].toObject()["title"].toString(), QStringLiteral("Nothing playing"));
    QVERIFY(s["counts"].toObject().contains("clipboardItems"));
    QVERIFY(!s.contains("note"));
    // Answering on its socket maps no Qt Network: that comes only with a download.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(m_instance->processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY(!mapped.contains("libQt6Network"));

    QCOMPARE(run({"--settings"}), 0);
    s = state();
    QCOMPARE(s["presentation"].toObject()["expanded"].toBool(), true);
    QCOMPARE(s["presentation"].toObject()["selectedTab"].toString(), QStringLiteral("Settings"));

    QCOMPARE(run({}), 0); // opens, never closes
    QCOMPARE(state()["presentation"].toObject()["expanded"].toBool(), true);
    QCOMPARE(m_instance->state(), QProcess::Running);
}

void TestInstance::corruptSettingsAreKeptAsideAndNyroStarts()
{
    const QString settings = m_dir->filePath("config/nyro/defaults.json");
    QDir().mkpath(QFileInfo(settings).absolutePath());
    QFile file(settings);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"nyro.note\": {\"string\": \"half a no");
    file.close();

    startInstance();
    QVERIFY(QFile::exists(settings + ".unreadable"));
    QTRY_VERIFY(QFile::exists(settings));
    QCOMPARE(state()["settings"].toObject()["appearance"].toString(), QStringLiteral("Automatic"));
}

// What a file manager's "Open With" runs: paths, relative or as file: URLs, some of them gone.
void TestInstance::shelfOptionHandsFilesOver()
{
    startInstance();
    QDir().mkpath(m_dir->filePath("files"));
    const QString spaced = m_dir->filePath("files/a report.pdf");
    const QString plain = m_dir->filePath("files/notes.txt");
    for (const QString &path : {spaced, plain}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    QProcess p;
    p.setProcessEnvironment(environment());
    p.setWorkingDirectory(m_dir->filePath("files"));
    p.start(QStringLiteral(NYRO_BINARY_DIR "/nyro"),
            {"--shelf", "notes.txt", QUrl::fromLocalFile(spaced).toString(), "gone.txt"});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 1); // one name was not there
    QCOMPARE(p.readAllStandardError(), QByteArray("nyro: no such file: gone.txt\n"));

    QJsonObject s = state();
    QCOMPARE(s["counts"].toObject()["files"].toInt(), 2);
    QCOMPARE(s["presentation"].toObject()["expanded"].toBool(), true);
    QCOMPARE(s["presentation"].toObject()["selectedTab"].toString(), QStringLiteral("Shelf"));

    // Shelving the same file again adds nothing; only missing names leave nothing to do.
    QCOMPARE(run({"--shelf", plain}), 0);
    QCOMPARE(state()["counts"].toObject()["files"].toInt(), 2);
    QCOMPARE(run({"--shelf", m_dir->filePath("files/gone.txt")}), 1);
}

// QProcess would turn names that are not UTF-8 into other names on the way; these go as bytes.
int TestInstance::runWithBytes(const QList<QByteArray> &arguments)
{
    QList<QByteArray> argv8{QByteArrayLiteral(NYRO_BINARY_DIR "/nyro")};
    argv8 += arguments;
    QList<QByteArray> env8;
    for (const QString &entry : environment().toStringList())
        env8 << entry.toUtf8();
    std::vector<char *> argv, envp;
    for (QByteArray &a : argv8)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (QByteArray &e : env8)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv.front(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A name that is not valid UTF-8 was "no such file" though it existed. Now it is shelved, handed over,
// stored and read back with its bytes.
void TestInstance::shelfOptionKeepsTheBytesOfNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("storedAsUrl");
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.txt") << true;
    QTest::newRow("lone continuation byte") << QByteArray("a\x80 b") << true;
    QTest::newRow("valid UTF-8 with emoji") << QByteArray("caf\xc3\xa9 \xf0\x9f\x98\x80") << false;
}

void TestInstance::shelfOptionKeepsTheBytesOfNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, storedAsUrl);
    startInstance();
    QDir().mkpath(m_dir->filePath("files"));
    const QByteArray raw = QFile::encodeName(m_dir->filePath("files")) + '/' + name;
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);

    QCOMPARE(runWithBytes({"--shelf", raw}), 0);
    QCOMPARE(state()["counts"].toObject()["files"].toInt(), 1);
    // The same file as a file manager names it, percent-encoded, is already there.
    QCOMPARE(runWithBytes({"--shelf", "file://" + raw.toPercentEncoding("/")}), 0);
    QCOMPARE(state()["counts"].toObject()["files"].toInt(), 1);

    m_instance->terminate();
    QVERIFY(m_instance->waitForFinished(10000));
    m_instance.reset();
    QFile settings(m_dir->filePath("config/nyro/defaults.json"));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QString stored =
        QJsonDocument::fromJson(settings.readAll()).object()["nyro.files"].toArray().first().toObject()["path"].toString();
    QCOMPARE(stored, storedAsUrl ? QString::fromLatin1("file://" + raw.toPercentEncoding("/")) : QString::fromUtf8(raw));

    // Entries whose file is gone are dropped at start; this one is found again.
    startInstance();
    QCOMPARE(state()["counts"].toObject()["files"].toInt(), 1);
}

void TestInstance::quitEndsTheRunningInstance()
{
    startInstance();
    QByteArray out, err;
    QCOMPARE(run({"--quit"}, &out, &err), 0);
    QCOMPARE(err, QByteArray());
    // The instance has gone by the time `--quit` returns, so a launch right after starts afresh.
    QTRY_COMPARE_WITH_TIMEOUT(m_instance->state(), QProcess::NotRunning, 5000);
    QCOMPARE(m_instance->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_instance->exitCode(), 0);
    QCOMPARE(run({"--quit"}, &out, &err), 1);
    QCOMPARE(err, QByteArray("nyro: Nyro is not running.\n"));
}

void TestInstance::rightClickOnThePanelOpensTheMenu_data()
{
    QTest::addColumn<bool>("expandedFirst");
    QTest::addColumn<QStringList>("keys"); // what the person presses in the menu
    QTest::addColumn<QString>("outcome");
    // The menu: Open NYRO, Settings…, Check for Updates… (off in this build, so passed over), Quit.
    QTest::newRow("collapsed notch, Quit") << false << QStringList{"Down", "Down", "Down", "Return"} << "quit";
    QTest::newRow("collapsed notch, Open NYRO") << false << QStringList{"Down", "Return"} << "expanded";
    QTest::newRow("expanded header, Settings") << true << QStringList{"Down", "Down", "Return"} << "settings";
}

// Where no tray shows Nyro's icon, the panel itself offers the tray's menu.
void TestInstance::rightClickOnThePanelOpensTheMenu()
{
    QFETCH(bool, expandedFirst);
    QFETCH(QStringList, keys);
    QFETCH(QString, outcome);
    movePointer(100, 800);
    startInstance();
    if (expandedFirst) {
        QCOMPARE(run({}), 0);
        QCOMPARE(state()["presentation"].toObject()["expanded"].toBool(), true);
        // The header's blank strip beside the tab row's end.
        movePointer(440, 20);
    } else {
        movePointer(756, 5);
    }
    QTest::qWait(300);
    xdotool({"click", "3"});
    QTest::qWait(500); // the menu maps and takes the keyboard
    for (const QString &key : keys) {
        xdotool({"key", key});
        QTest::qWait(150);
    }
    if (outcome == u"quit") {
        // Watched while the keys were typed, the ending may have been seen already.
        QTRY_COMPARE_WITH_TIMEOUT(m_instance->state(), QProcess::NotRunning, 10000);
        QCOMPARE(m_instance->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_instance->exitCode(), 0);
        return;
    }
    const QJsonObject presentation = state()["presentation"].toObject();
    QCOMPARE(presentation["expanded"].toBool(), true);
    if (outcome == u"settings")
        QCOMPARE(presentation["selectedTab"].toString(), QStringLiteral("Settings"));
}

void TestInstance::openedByCommandStaysOpen_data()
{
    QTest::addColumn<QString>("dismissal");
    QTest::newRow("pointer in and out") << "pointer";
    QTest::newRow("click on another window") << "click";
}

// Commands come from anywhere: a tray at the bottom, a terminal, a file manager. The panel they open
// waits for the person, and every `--shelf` opens the Shelf tab.
void TestInstance::openedByCommandStaysOpen()
{
    QFETCH(QString, dismissal);
    movePointer(100, 800);
    std::unique_ptr<QProcess> other;
    if (dismissal == u"click") {
        other = std::make_unique<QProcess>();
        other->start(QStringLiteral(NYRO_TEST_TOOLS_DIR "/nyro_drop_target"), {"100", "600"});
        QVERIFY(other->waitForReadyRead(10000));
    }
    startInstance();
    QDir().mkpath(m_dir->filePath("files"));
    const QString file = m_dir->filePath("files/plan.txt");
    QFile(file).open(QIODevice::WriteOnly);
    auto expanded = [this] { return state()["presentation"].toObject()["expanded"].toBool(); };

    for (const QStringList &command : {QStringList{}, QStringList{"--settings"}, QStringList{"--shelf", file}}) {
        QCOMPARE(run(command), 0);
        QVERIFY(expanded());
        // Well past the moment a panel opened by hover would have closed with the pointer this far away.
        QTest::qWait(2500);
        QVERIFY2(expanded(), qPrintable(command.join(u' ')));
        if (command.contains("--shelf"))
            QCOMPARE(state()["presentation"].toObject()["selectedTab"].toString(), QStringLiteral("Shelf"));

        if (dismissal == u"pointer") {
            movePointer(756, 300);
            QTest::qWait(300);
            movePointer(100, 800);
        } else {
            xdotool({"mousemove", "200", "675", "click", "1"});
        }
        QTRY_VERIFY_WITH_TIMEOUT(!expanded(), 5000);
    }
    if (other) {
        other->kill();
        other->waitForFinished();
    }
}

void TestInstance::sessionPlatformVariableIsOverruled_data()
{
    QTest::addColumn<QString>("platform");
    QTest::newRow("wayland") << "wayland";
    QTest::newRow("a list") << "wayland;xcb";
    QTest::newRow("nonsense") << "no-such-platform";
}

// Sessions export QT_QPA_PLATFORM for their own programs; Nyro's panel needs X11 whatever they say.
void TestInstance::sessionPlatformVariableIsOverruled()
{
    QFETCH(QString, platform);
    QDir().mkpath(m_dir->filePath("home"));
    QDir().mkpath(m_dir->filePath("run"));
    QProcessEnvironment env = environment();
    env.insert("QT_QPA_PLATFORM", platform);
    env.insert("WAYLAND_DISPLAY", "wayland-nyro-none");
    m_instance = std::make_unique<QProcess>();
    m_instance->setProcessEnvironment(env);
    m_instance->start(QStringLiteral(NYRO_BINARY_DIR "/nyro"));
    QVERIFY(m_instance->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!state().isEmpty() || m_instance->state() != QProcess::Running, 20000);
    QCOMPARE(m_instance->state(), QProcess::Running);
    // Its panel is an X11 window on this display.
    QProcess search;
    search.start(QStringLiteral("xdotool"), {"search", "--pid", QString::number(m_instance->processId()), "--name", "Dalmerot Nyro"});
    QVERIFY(search.waitForFinished(5000));
    QVERIFY2(!search.readAllStandardOutput().trimmed().isEmpty(), "no X11 window");
    const QByteArray err = m_instance->readAllStandardError();
    QVERIFY2(!err.contains("platform"), err.constData());
}

void TestInstance::missingPlatformPluginIsSaidInOneLine_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("sentence");
    QTest::newRow("English") << "en"
                             << QByteArray("Nyro cannot start: Qt's X11 platform plugin (xcb) is missing or cannot be loaded. "
                                           "On Debian it comes with the package libqt6gui6.\n");
    QTest::newRow("French, chosen in the settings")
        << "fr"
        << QByteArray("Nyro ne peut pas démarrer : le module de plateforme X11 de Qt (xcb) est absent ou ne peut pas "
                      "être chargé. Sous Debian, il est fourni par le paquet libqt6gui6.\n");
}

// A copy of the program beside a qt.conf that sends Qt to an empty plugin folder: what an installation
// without the plugin looks like to Qt.
void TestInstance::missingPlatformPluginIsSaidInOneLine()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, sentence);
    const QString folder = m_dir->filePath("bin");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(m_dir->filePath("plugins")));
    QVERIFY(QFile::copy(QStringLiteral(NYRO_BINARY_DIR "/nyro"), folder + "/nyro"));
    QFile conf(folder + "/qt.conf");
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("[Paths]\nPlugins = " + m_dir->filePath("plugins").toUtf8() + "\n");
    conf.close();
    const QString settings = m_dir->filePath("config/nyro/defaults.json");
    QVERIFY(QDir().mkpath(QFileInfo(settings).absolutePath()));
    QFile file(settings);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"nyro.language\": \"" + language.toUtf8() + "\"}");
    file.close();
    QDir().mkpath(m_dir->filePath("run"));

    QProcessEnvironment env = environment();
    env.remove("QT_PLUGIN_PATH");
    env.remove("QT_QPA_PLATFORM_PLUGIN_PATH");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(folder + "/nyro");
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(p.readAllStandardError(), sentence);
    // The settings file is read, never touched.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), "{\"nyro.language\": \"" + language.toUtf8() + "\"}");
}

void TestInstance::commandLineWithoutAGraphicalSession_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("display"); // empty: DISPLAY unset
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("stdoutHas");
    QTest::addColumn<QByteArray>("stderrIs"); // the whole of it, when given

    const QByteArray needs = "Nyro needs a graphical session: X11, or XWayland in a Wayland session; ";
    QTest::newRow("no DISPLAY") << QStringList{} << "" << 1 << QByteArray() << needs + "DISPLAY is not set\n";
    // Nothing listens on display 87 here: the X server of the tests uses lower numbers.
    QTest::newRow("a display that refuses") << QStringList{} << ":87" << 1 << QByteArray()
                                             << needs + "the display :87 refuses the connection\n";
    QTest::newRow("settings, no DISPLAY") << QStringList{"--settings"} << "" << 1 << QByteArray()
                                          << needs + "DISPLAY is not set\n";
    QTest::newRow("state") << QStringList{"--state"} << "" << 1 << QByteArray() << QByteArray("nyro: Nyro is not running.\n");
    QTest::newRow("quit") << QStringList{"--quit"} << "" << 1 << QByteArray() << QByteArray("nyro: Nyro is not running.\n");
    QTest::newRow("version") << QStringList{"--version"} << "" << 0 << QByteArray("nyro " NYRO_VERSION "\n") << QByteArray();
    QTest::newRow("help") << QStringList{"--help"} << "" << 0 << QByteArray("Usage: nyro [option]") << QByteArray();
    QTest::newRow("shelf, only missing files") << QStringList{"--shelf", "/nonexistent/x"} << "" << 1 << QByteArray()
                                               << QByteArray("nyro: no such file: /nonexistent/x\n");
    QTest::newRow("unknown option") << QStringList{"--shelve"} << "" << 2 << QByteArray()
                                    << QByteArray("nyro: Unknown option 'shelve'.\nTry 'nyro --help'.\n");
    QTest::newRow("shelf without files") << QStringList{"--shelf"} << "" << 2 << QByteArray()
                                         << QByteArray("nyro: --shelf needs at least one file.\nTry 'nyro --help'.\n");
    QTest::newRow("state and shelf") << QStringList{"--state", "--shelf", "x"} << "" << 2 << QByteArray()
                                     << QByteArray("nyro: --shelf and --state cannot be used together.\nTry 'nyro --help'.\n");
    QTest::newRow("settings and state") << QStringList{"--settings", "--state"} << "" << 2 << QByteArray()
                                        << QByteArray("nyro: --settings and --state cannot be used together.\nTry 'nyro --help'.\n");
}

// Qt's own message without a display ("Reinstalling the application may fix this problem") sent people
// the wrong way; options that need no window work without one.
void TestInstance::commandLineWithoutAGraphicalSession()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, stdoutHas);
    QFETCH(QByteArray, stderrIs);

    QDir().mkpath(m_dir->filePath("run"));
    QProcessEnvironment env = environment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    if (display.isEmpty())
        env.remove("DISPLAY");
    else
        env.insert("DISPLAY", display);

    QByteArray out, err;
    QCOMPARE(run(arguments, &out, &err, env), exitCode);
    if (!stdoutHas.isEmpty())
        QVERIFY2(out.contains(stdoutHas), out.constData());
    if (!stderrIs.isEmpty() || exitCode == 0)
        QCOMPARE(err, stderrIs);
    if (arguments == QStringList{"--help"}) {
        // One line for each option.
        const QList<QByteArray> lines = out.split('\n');
        for (const char *option : {"--settings", "--shelf", "--state", "--quit", "--version", "--help"}) {
            QCOMPARE(std::count_if(lines.cbegin(), lines.cend(),
                                   [option](const QByteArray &l) { return l.trimmed().startsWith(option); }),
                     1);
        }
    }
}

// Something listens on the socket but never answers, as a running Nyro that hangs: that is not "not
// running", which would send a status bar's user off to start a second one.
void TestInstance::stateOfAnInstanceThatDoesNotAnswer()
{
    QDir().mkpath(m_dir->filePath("run"));
    QLocalServer silent;
    QVERIFY(silent.listen(m_dir->filePath("run/nyro.socket")));
    QByteArray out, err;
    // The connection is taken by the system's backlog; this process never reads it.
    QCOMPARE(run({"--state"}, &out, &err), 3);
    QVERIFY(out.isEmpty());
    QCOMPARE(err, QByteArray("nyro: Nyro is running but did not answer within 3 s.\n"));
}

// Logout sends SIGTERM, often right after the last change. Nyro used to die at once and lose the
// changes it had not yet written; now it writes them, leaves nothing in the runtime folder and exits 0.
void TestInstance::theEndOfTheSessionKeepsEveryChange()
{
    startInstance();
    QDir().mkpath(m_dir->filePath("files"));
    QStringList paths;
    for (int i = 0; i < 50; ++i) {
        paths << m_dir->filePath(QStringLiteral("files/%1.txt").arg(i));
        QFile f(paths.last());
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    for (int i = 0; i < 50; i += 10)
        QCOMPARE(run(QStringList{"--shelf"} + paths.mid(i, 10)), 0);
    QCOMPARE(state()["counts"].toObject()["files"].toInt(), 30); // the shelf holds the newest thirty
    QCOMPARE(run({"--shelf", paths.first()}), 0); // an old one back to the front, then at once:
    QElapsedTimer ending;
    ending.start();
    m_instance->terminate();
    QVERIFY(m_instance->waitForFinished(10000));
    qInfo("exited %lld ms after SIGTERM", ending.elapsed());
    QCOMPARE(m_instance->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_instance->exitCode(), 0);
    m_instance.reset();
    QVERIFY(QDir(m_dir->filePath("run")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    QFile settings(m_dir->filePath("config/nyro/defaults.json"));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QJsonArray files = QJsonDocument::fromJson(settings.readAll()).object()["nyro.files"].toArray();
    QCOMPARE(files.size(), 30);
    QCOMPARE(files.first().toObject()["path"].toString(), paths.first());
    QCOMPARE(files.at(1).toObject()["path"].toString(), paths.last());
}

// Logout while a later launch's panel is open: the panel and its hold go before the store they read.
// (Under scripts/sanitize this is where a use after free showed.)
void TestInstance::theEndOfTheSessionWithThePanelOpen()
{
    startInstance();
    QCOMPARE(run({}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(state()["presentation"].toObject()["expanded"].toBool(), 5000);
    m_instance->terminate();
    QVERIFY(m_instance->waitForFinished(10000));
    QCOMPARE(m_instance->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_instance->exitCode(), 0);
    m_instance.reset();
}

// Connections that never say anything, many more than the instance has descriptors for: it keeps
// answering, closes every one of them, and neither spins on the full descriptor table nor dies.
void TestInstance::silentClientsCannotCrowdNyroOut()
{
    startInstance(160);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(m_dir->filePath("run/nyro.socket"));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    std::vector<int> silent;
    const auto closeAll = qScopeGuard([&silent] {
        for (const int fd : silent)
            ::close(fd);
    });
    QElapsedTimer clock;
    clock.start();
    while (silent.size() < 400 && clock.elapsed() < 30000) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        QVERIFY(fd >= 0);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
            silent.push_back(fd);
        } else {
            ::close(fd); // the queue is full: wait for the instance to take some
            QTest::qWait(5);
        }
    }
    QCOMPARE(silent.size(), size_t(400));
    qInfo("400 silent connections made in %lld ms", clock.elapsed());
    QVERIFY(!state().isEmpty()); // while they are all still open on this side
    const auto allClosedByNyro = [&silent] {
        for (const int fd : silent) {
            char byte;
            if (::recv(fd, &byte, 1, MSG_DONTWAIT) != 0)
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allClosedByNyro(), 20000);
    QVERIFY(!state().isEmpty());
    QCOMPARE(m_instance->state(), QProcess::Running);
}

void TestInstance::runtimeFolderThatCannotBeUsed_data()
{
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<bool>("ownFolderTaken");
    QTest::newRow("unset, Qt's stand-in another user's") << QString() << false;
    QTest::newRow("a path too long for a socket") << QString(125 - int(sizeof "/nyro.socket") + 1, u'r') << false;
    QTest::newRow("unset, and our own folder taken too") << QString() << true;
}

// Without a runtime folder of the user's own, the lock and socket go to a private folder of Nyro's own in
// the temporary folder, never to "/"; when even that is another user's, Nyro runs without them and says so.
void TestInstance::runtimeFolderThatCannotBeUsed()
{
    QFETCH(QString, runtime);
    QFETCH(bool, ownFolderTaken);
    if (::geteuid() != 0)
        QSKIP("handing folders to another user needs root");
    const QString tmp = m_dir->filePath("tmp");
    QDir().mkpath(tmp);
    m_env = environment();
    m_env.remove("NYRO_RUNTIME_DIR");
    m_env.insert("TMPDIR", tmp);
    const auto giveAway = [](const QString &folder) {
        QDir().mkpath(folder);
        QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    };
    if (runtime.isEmpty()) {
        m_env.remove("XDG_RUNTIME_DIR");
        giveAway(tmp + "/runtime-root"); // where Qt looks when it is unset
    } else {
        const QString folder = m_dir->path() + u'/';
        runtime = folder + runtime.left(runtime.size() - folder.size());
        QCOMPARE(QFile::encodeName(runtime + "/nyro.socket").size(), qsizetype(125));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_env.insert("XDG_RUNTIME_DIR", runtime);
    }
    const QString own = tmp + QStringLiteral("/nyro-%1").arg(::getuid());
    if (ownFolderTaken)
        giveAway(own);
    const auto cleanRoot = qScopeGuard([] {
        QFile::remove("/nyro.socket");
        QFile::remove("/nyro.lock");
    });

    if (ownFolderTaken) {
        QByteArray out, err;
        QProcessEnvironment env = m_env;
        env.insert("NYRO_EXIT_AFTER_START", "1");
        QCOMPARE(run({}, &out, &err, env), 0);
        QVERIFY2(err.contains("nyro: no private folder for the single-instance socket"), err.constData());
        QVERIFY(err.contains(QFile::encodeName(own) + " is not yours"));
        QVERIFY(QDir(own).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    } else {
        startInstance();
        QVERIFY(QFileInfo(own + "/nyro.socket").exists());
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(own).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0700));
        QCOMPARE(info.st_uid, ::getuid());
    }
    QVERIFY(!QFileInfo::exists("/nyro.socket"));
    QVERIFY(!QFileInfo::exists("/nyro.lock"));
}

// More than a megabyte of names (a folder of thousands selected in a file manager): the running instance
// takes them in parts and shelves what one command would have, the newest thirty.
void TestInstance::shelfOptionWithMoreThanOneCommandHolds()
{
    startInstance();
    QDir().mkpath(m_dir->filePath("many"));
    QStringList paths;
    qsizetype bytes = 0;
    for (int i = 0; bytes < (1 << 20) + (1 << 18); ++i) {
        paths << m_dir->filePath(QStringLiteral("many/%1-%2.txt").arg(i, 5, 10, QChar(u'0')).arg(QString(200, u'n')));
        bytes += paths.last().size();
        QFile f(paths.last());
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QByteArray out, err;
    QCOMPARE(run(QStringList{"--shelf"} + paths, &out, &err), 0);
    QCOMPARE(err, QByteArray());
    const QJsonObject shown = state();
    QCOMPARE(shown["counts"].toObject()["files"].toInt(), 30);
    QFile settings(m_dir->filePath("config/nyro/defaults.json"));
    QTRY_VERIFY(settings.exists());
    QTRY_VERIFY([&] {
        if (!settings.open(QIODevice::ReadOnly))
            return false;
        const QJsonArray files = QJsonDocument::fromJson(settings.readAll()).object()["nyro.files"].toArray();
        settings.close();
        return files.size() == 30 && files.first().toObject()["path"].toString() == paths.last()
               && files.last().toObject()["path"].toString() == paths.at(paths.size() - 30);
    }());
}

QTEST_GUILESS_MAIN(TestInstance)
#include "tst_instance.moc"

