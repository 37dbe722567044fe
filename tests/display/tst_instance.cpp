#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>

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
    void commandLineWithoutAGraphicalSession_data();
    void commandLineWithoutAGraphicalSession();

private:
    QProcessEnvironment environment() const;
    QJsonObject state();
    void startInstance();
    int run(const QStringList &arguments, QByteArray *out = nullptr, QByteArray *err = nullptr,
            const QProcessEnvironment &env = {});

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_instance;
};

void TestInstance::init() { m_dir = std::make_unique<QTemporaryDir>(); }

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
    QByteArray out;
    if (run({"--state"}, &out) != 0)
        return {};
    return QJsonDocument::fromJson(out).object();
}

void TestInstance::startInstance()
{
    QDir().mkpath(m_dir->filePath("home"));
    QDir().mkpath(m_dir->filePath("run"));
    QFile::setPermissions(m_dir->filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_instance = std::make_unique<QProcess>();
    m_instance->setProcessEnvironment(environment());
    m_instance->setProcessChannelMode(QProcess::ForwardedErrorChannel);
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

    QCOMPARE(run({"--settings"}), 0);
    s = state();
    QCOMPARE(s["presentation"].toObject()["expanded"].toBool(), true);
    QCOMPARE(s["presentation"].toObject()["selectedTab"].toString(), QStringLiteral("Settings"));

    QCOMPARE(run({}), 0); // "Open NYRO" toggles the expanded panel closed
    QCOMPARE(state()["presentation"].toObject()["expanded"].toBool(), false);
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
    QTest::newRow("version") << QStringList{"--version"} << "" << 0 << QByteArray("nyro " NYRO_VERSION "\n") << QByteArray();
    QTest::newRow("help") << QStringList{"--help"} << "" << 0 << QByteArray("Usage: nyro [option]") << QByteArray();
    QTest::newRow("shelf, only missing files") << QStringList{"--shelf", "/nonexistent/x"} << "" << 1 << QByteArray()
                                               << QByteArray("nyro: no such file: /nonexistent/x\n");
    QTest::newRow("unknown option") << QStringList{"--shelve"} << "" << 2 << QByteArray()
                                    << QByteArray("nyro: Unknown option 'shelve'.\nTry 'nyro --help'.\n");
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
        for (const char *option : {"--settings", "--shelf", "--state", "--version", "--help"}) {
            QCOMPARE(std::count_if(lines.cbegin(), lines.cend(),
                                   [option](const QByteArray &l) { return l.trimmed().startsWith(option); }),
                     1);
        }
    }
}

QTEST_GUILESS_MAIN(TestInstance)
#include "tst_instance.moc"
