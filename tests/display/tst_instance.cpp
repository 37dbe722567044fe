#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real program: one instance per user, hand-over of later launches, and `nyro --state`.
class TestInstance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void stateWithoutAnInstanceFails();
    void laterLaunchesHandOver();
    void corruptSettingsAreKeptAsideAndNyroStarts();

private:
    QProcessEnvironment environment() const;
    QJsonObject state();
    void startInstance();
    int run(const QStringList &arguments, QByteArray *out = nullptr, QByteArray *err = nullptr);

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

int TestInstance::run(const QStringList &arguments, QByteArray *out, QByteArray *err)
{
    QProcess p;
    p.setProcessEnvironment(environment());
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

QTEST_GUILESS_MAIN(TestInstance)
#include "tst_instance.moc"
