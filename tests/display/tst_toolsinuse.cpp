/*
 * Runs the built nyro program as a process of its own on the X server, steers it with xdotool, and
 * judges it by the JSON that `nyro --state` prints and by its settings file on disk. A temporary
 * folder made before each test holds the home, config and runtime folders for both the running
 * program and the state calls. A test calls start(), reaches a tab through openFromPreview(), then
 * polls until the expected state shows. Afterwards the program is stopped before its folder is
 * deleted.
 */
#include "core/NyroStore.h"
#include "platform/linux/config/NyroJsonDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real program on the X server, used as a person would: the pointer opens the panel, the
// keyboard types into the note, files come and go in a real Downloads folder.
//
// Places on the 1512 × 982 screen of the test server, as the panel lays them out there.
namespace {
// x = 756 is half of 1512, so the notch and the note editor lie on the screen's centre line.
constexpr QPoint notch{756, 5};
constexpr QPoint previewNotesLink{598, 128};
constexpr QPoint previewDownloadsLink{740, 128};
constexpr QPoint noteEditor{756, 286};

// On failure QCOMPARE returns from this helper alone: the test is marked failed, but the caller
// goes on to its next step.
void xdotool(const QStringList &args) { QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), args), 0); }

void clickAt(QPoint p)
{
    xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
    QTest::qWait(300);
    xdotool({"click", "1"});
}
} // namespace

class TestToolsInUse : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typedNoteSurvivesAKill();
    void downloadsFollowTheFolder();

private:
    QProcessEnvironment environment() const;
    QJsonObject state();
    void start();
    void stop();
    void openFromPreview(QPoint link, const QString &tab);
    void shot(const QString &name);
    QString downloads() const { return m_dir->filePath("home/Downloads"); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_instance;
};

void TestToolsInUse::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(downloads());
    QDir().mkpath(m_dir->filePath("run"));
    QFile::setPermissions(m_dir->filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Qt Test runs this after a failed test too, so a program left behind by an early return is still
// ended here.
void TestToolsInUse::cleanup()
{
    stop();
    xdotool({"mousemove", "100", "900"});
    m_dir.reset();
}

QProcessEnvironment TestToolsInUse::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", m_dir->filePath("home"));
    env.insert("XDG_CONFIG_HOME", m_dir->filePath("config"));
    env.insert("NYRO_RUNTIME_DIR", m_dir->filePath("run"));
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
}

// Gives an empty object when the call fails or takes longer than 20 s. Keys missing from it read
// as false, 0 or an empty string, so a polling caller just asks again.
QJsonObject TestToolsInUse::state()
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(QStringLiteral(NYRO_BINARY_DIR "/nyro"), {"--state"});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

void TestToolsInUse::start()
{
    // With the pointer parked away from the notch, the panel is not opened by hovering while the
    // program comes up.
    xdotool({"mousemove", "100", "900"});
    m_instance = std::make_unique<QProcess>();
    m_instance->setProcessEnvironment(environment());
    m_instance->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_instance->start(QStringLiteral(NYRO_BINARY_DIR "/nyro"));
    QVERIFY(m_instance->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!state().isEmpty(), 20000);
}

// Does nothing without an instance, which is the case when a test failed before start() made one.
// A program that ignores the polite request for 5 s is killed.
void TestToolsInUse::stop()
{
    if (!m_instance)
        return;
    m_instance->terminate();
    if (!m_instance->waitForFinished(5000))
        m_instance->kill();
    m_instance->waitForFinished();
    m_instance.reset();
}

void TestToolsInUse::openFromPreview(QPoint link, const QString &tab)
{
    xdotool({"mousemove", QString::number(notch.x()), QString::number(notch.y())});
    QTRY_VERIFY_WITH_TIMEOUT(state()["presentation"].toObject()["preview"].toBool(), 10000);
    QTest::qWait(400); // the drop-down animation
    clickAt(link);
    QTRY_COMPARE_WITH_TIMEOUT(state()["presentation"].toObject()["selectedTab"].toString(), tab, 10000);
    QVERIFY(state()["presentation"].toObject()["expanded"].toBool());
    QTest::qWait(500);
}

void TestToolsInUse::shot(const QString &name)
{
    const QString folder = QStringLiteral(NYRO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    // The crop is centred on the notch: 414 + 684 / 2 = 756. The exit code is not checked, so a
    // missing `import` does not fail a test.
    QProcess::execute(QStringLiteral("import"), {"-window", "root", "-crop", "684x435+414+0", folder + "/" + name + ".png"});
}

// Typing is saved a moment after it happens, without the panel closing: killed then, the program loses
// nothing.
void TestToolsInUse::typedNoteSurvivesAKill()
{
    start();
    openFromPreview(previewNotesLink, QStringLiteral("Notes"));
    clickAt(noteEditor);
    QTest::qWait(300);
    const QString typed = QStringLiteral("Call Ana about the trip");
    xdotool({"type", "--delay", "60", typed});
    const QString settings = m_dir->filePath("config/nyro/defaults.json");
    QTRY_COMPARE_WITH_TIMEOUT(NyroJsonDefaults(settings).string(NyroStore::noteKey), typed, 10000);
    m_instance->kill(); // SIGKILL: nothing of the program's own runs on the way out
    m_instance->waitForFinished();
    m_instance.reset();

    QCOMPARE(NyroJsonDefaults(settings).string(NyroStore::noteKey), typed);

    start();
    openFromPreview(previewNotesLink, QStringLiteral("Notes"));
    shot(QStringLiteral("inuse-note-after-kill"));
    // Compared once more after the restart: starting up and opening the tab must leave the saved
    // note as it was.
    QCOMPARE(NyroJsonDefaults(settings).string(NyroStore::noteKey), typed);
}

void TestToolsInUse::downloadsFollowTheFolder()
{
    start();
    openFromPreview(previewDownloadsLink, QStringLiteral("Downloads"));
    auto count = [this] { return state()["counts"].toObject()["downloads"].toInt(); };
    auto partial = [this] {
        for (const QJsonValue &a : state()["notchActivities"].toArray()) {
            if (a.toObject()["kind"].toString() == u"downloads")
                return a.toObject()["count"].toInt();
        }
        // No activity of that kind in the list means that nothing is in progress.
        return 0;
    };
    // The file is closed as the lambda returns, so its four bytes are written out before the
    // polling starts.
    auto write = [this](const QString &name) {
        QFile file(QDir(downloads()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("data");
    };

    // The routine looks again every few seconds; the tab follows without a click.
    write(QStringLiteral("paper.pdf"));
    QTRY_COMPARE_WITH_TIMEOUT(count(), 1, 15000);
    write(QStringLiteral("movie.mkv.crdownload"));
    QTRY_COMPARE_WITH_TIMEOUT(partial(), 1, 15000);
    // The unfinished file counts as a download as well: paper.pdf and movie.mkv.crdownload make 2,
    // of which 1 is in progress.
    QCOMPARE(count(), 2);
    shot(QStringLiteral("inuse-downloads-in-progress"));

    // The browser finishes: the partial file takes its final name.
    QVERIFY(QFile::rename(QDir(downloads()).filePath("movie.mkv.crdownload"), QDir(downloads()).filePath("movie.mkv")));
    QTRY_COMPARE_WITH_TIMEOUT(partial(), 0, 15000);
    // The rename changes the name, not the number: paper.pdf and movie.mkv are still 2.
    QCOMPARE(count(), 2);

    QVERIFY(QFile::remove(QDir(downloads()).filePath("paper.pdf")));
    QTRY_COMPARE_WITH_TIMEOUT(count(), 1, 15000);
    shot(QStringLiteral("inuse-downloads-finished"));
}

QTEST_MAIN(TestToolsInUse)
#include "tst_toolsinuse.moc"
