#include "CompositorSession.h"
#include "NotchMachine.h"
#include "PrivateSessionBus.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <memory>

// The real program on a 14-inch MacBook Pro (a fixture machine) whose built-in panel shows the notch rows,
// 3024 x 1964 pixels at scale 2: on an X server of its own, and on a headless sway output as a native
// layer surface and through XWayland. Collapsed it is a plain black shape of exactly the notch; music and
// a download give it wings; the pointer opens it in the notched zone (28 points beside the notch, 47
// below the top). With the rows hidden, or on a plain PC, the imitated notch is shown.
namespace {
constexpr QSize pro14Mode(3024, 1964);
constexpr QSize pro14Hidden(3024, 1890);
constexpr QSizeF notch(185, 37);
constexpr double wings = 188;
constexpr double scale = 2;
constexpr int desktopColour = 0x4070a0;

QSizeF size(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    return QSizeF(o[QStringLiteral("width")].toDouble(), o[QStringLiteral("height")].toDouble());
}

bool run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
         const QByteArray &input = {}, QByteArray *out = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!p.waitForStarted())
        return false;
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// One desktop with Nyro on it, as the test drives it: points are the desktop's logical ones.
class Desk {
public:
    virtual ~Desk() = default;
    virtual bool start(QString *error) = 0;
    virtual QJsonObject state() = 0;
    virtual int nyro(const QStringList &arguments) = 0;
    virtual bool move(QPoint to) = 0;
    virtual bool screenshot(const QString &path) = 0;
    virtual QString home() const = 0;
    virtual QString name() const = 0;
    virtual bool layerSurface() const { return false; }
    // XWayland learns where the pointer is only over X11 windows: there the zone ends with the panel.
    virtual bool seesPointerOffPanel() const { return true; }
    QString presentation()
    {
        const QJsonObject p = state()[QStringLiteral("presentation")].toObject();
        return p[QStringLiteral("expanded")].toBool() ? QStringLiteral("expanded")
               : p[QStringLiteral("preview")].toBool() ? QStringLiteral("preview")
                                                       : QStringLiteral("collapsed");
    }
    QSizeF screen() const { return QSizeF(pro14Mode) / scale; }

    // What Nyro is given besides its desktop: the machine and the session bus.
    QProcessEnvironment extra;
};

// Xvfb at the model's mode, with the desktop's DPI at 192 (Qt's scale 2), and no window manager.
class XDesk : public Desk {
public:
    explicit XDesk(QSize mode) : m_mode(mode) {}
    ~XDesk() override
    {
        for (QProcess *p : {&m_nyro, &m_xvfb}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished();
        }
    }

    QProcessEnvironment env() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("WAYLAND_DISPLAY");
        env.remove("XAUTHORITY");
        env.insert("DISPLAY", m_display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", m_dir.filePath("home"));
        env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
        env.insert("XDG_DATA_HOME", m_dir.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", m_dir.filePath("run"));
        env.insert("NYRO_RUNTIME_DIR", m_dir.filePath("run"));
        env.insert(extra);
        return env;
    }

    bool start(QString *error) override
    {
        m_xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                              QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(m_mode.width()).arg(m_mode.height()),
                                              QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!m_xvfb.waitForStarted() || !QTest::qWaitFor([this] { return m_xvfb.canReadLine(); }, 10000)) {
            *error = QStringLiteral("Xvfb did not start");
            return false;
        }
        m_display = QLatin1Char(':') + QString::fromLatin1(m_xvfb.readLine().trimmed());
        for (const char *sub : {"home", "config", "data", "run"})
            QDir().mkpath(m_dir.filePath(QString::fromLatin1(sub)));
        QFile::setPermissions(m_dir.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!run(QStringLiteral("xrdb"), {QStringLiteral("-merge")}, env(), "Xft.dpi: 192\n")
            || !run(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#%1").arg(desktopColour, 6, 16, QLatin1Char('0'))}, env())) {
            *error = QStringLiteral("the X server did not take its settings");
            return false;
        }
        m_nyro.setProcessEnvironment(env());
        m_nyro.setProcessChannelMode(QProcess::MergedChannels);
        m_nyro.setStandardOutputFile(m_dir.filePath("nyro.log"));
        m_nyro.start(QStringLiteral(NYRO_BINARY_DIR "/nyro"), {});
        if (!QTest::qWaitFor([this] { return !state().isEmpty() || m_nyro.state() == QProcess::NotRunning; }, 20000)
            || state().isEmpty()) {
            QFile log(m_dir.filePath("nyro.log"));
            log.open(QIODevice::ReadOnly);
            *error = QStringLiteral("nyro did not start: ") + QString::fromLocal8Bit(log.readAll());
            return false;
        }
        return true;
    }
    QJsonObject state() override
    {
        QByteArray out;
        if (!run(QStringLiteral(NYRO_BINARY_DIR "/nyro"), {QStringLiteral("--state")}, env(), {}, &out))
            return {};
        return QJsonDocument::fromJson(out).object();
    }
    int nyro(const QStringList &arguments) override
    {
        return run(QStringLiteral(NYRO_BINARY_DIR "/nyro"), arguments, env()) ? 0 : 1;
    }
    // The pointer in the server's pixels, where Qt reads it.
    bool move(QPoint to) override
    {
        return run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(qRound(to.x() * scale)),
                                               QString::number(qRound(to.y() * scale))}, env());
    }
    bool wheelDown(int clicks)
    {
        return run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
                                               QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("5")}, env());
    }
    bool screenshot(const QString &path) override
    {
        QDir().mkpath(QFileInfo(path).path());
        return run(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                                              QStringLiteral("-f"), QStringLiteral("x11grab"), QStringLiteral("-video_size"),
                                              QStringLiteral("%1x%2").arg(m_mode.width()).arg(m_mode.height()),
                                              QStringLiteral("-i"), m_display, QStringLiteral("-frames:v"), QStringLiteral("1"), path},
                   env());
    }
    QString home() const override { return m_dir.filePath("home"); }
    QString name() const override { return QStringLiteral("x11"); }

private:
    QSize m_mode;
    QTemporaryDir m_dir;
    QProcess m_xvfb;
    QProcess m_nyro;
    QString m_display;
};

// A headless sway whose one output is the model's mode at scale 2; Nyro native or through XWayland.
class SwayDesk : public Desk {
public:
    explicit SwayDesk(NyroOnCompositor::Client client) : m_client(client)
    {
        m_session.setOutputScale(scale);
    }
    bool start(QString *error) override
    {
        if (!m_session.start(error))
            return false;
        m_nyro = std::make_unique<NyroOnCompositor>(m_session, m_client);
        for (const QString &key : extra.keys())
            m_nyro->setVariable(key, extra.value(key));
        return m_nyro->start(error);
    }
    QJsonObject state() override { return m_nyro->state(); }
    int nyro(const QStringList &arguments) override { return m_nyro->run(arguments); }
    bool move(QPoint to) override { return m_session.movePointer(to); }
    bool screenshot(const QString &path) override { return m_session.screenshot(path); }
    QString home() const override { return m_nyro->environment().value(QStringLiteral("HOME")); }
    QString name() const override
    {
        return m_client == NyroOnCompositor::Wayland ? QStringLiteral("sway-native") : QStringLiteral("sway-xwayland");
    }
    bool layerSurface() const override { return m_client == NyroOnCompositor::Wayland; }
    bool seesPointerOffPanel() const override { return m_client == NyroOnCompositor::Wayland; }

private:
    NyroOnCompositor::Client m_client;
    CompositorSession m_session{CompositorSession::Sway};
    std::unique_ptr<NyroOnCompositor> m_nyro;
};

// Along one row of a picture, the run of pixels that are not the desktop around its centre: [left, right].
std::pair<int, int> shapeAlong(const QImage &image, int row, QRgb desktop)
{
    const int centre = image.width() / 2;
    if ((image.pixel(centre, row) & 0xffffff) == (desktop & 0xffffff))
        return {centre, centre - 1};
    int left = centre, right = centre;
    while (left > 0 && (image.pixel(left - 1, row) & 0xffffff) != (desktop & 0xffffff))
        --left;
    while (right < image.width() - 1 && (image.pixel(right + 1, row) & 0xffffff) != (desktop & 0xffffff))
        ++right;
    return {left, right};
}

QString shots() { return QStringLiteral(NYRO_BINARY_DIR "/screenshots/desktop/notch-"); }
} // namespace

class TestDesktopNotch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void notched_data();
    void notched();
    void imitation_data();
    void imitation();

private:
    QString m_tone;
    QString m_mprisPlugin;
    QTemporaryDir m_dir;
};

void TestDesktopNotch::initTestCase()
{
    for (const QString &candidate : {QStringLiteral("/usr/lib/mpv-mpris/mpris.so"), QStringLiteral("/etc/mpv/scripts/mpris.so")})
        if (QFile::exists(candidate))
            m_mprisPlugin = candidate;
    QVERIFY2(!m_mprisPlugin.isEmpty(), "mpv-mpris is not installed");
    m_tone = m_dir.filePath(QStringLiteral("tone.ogg"));
    QVERIFY(run(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                                           QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                           QStringLiteral("sine=frequency=440:duration=3"), QStringLiteral("-metadata"),
                                           QStringLiteral("title=Notch Tone"), m_tone},
                QProcessEnvironment::systemEnvironment()));
}

void TestDesktopNotch::notched_data()
{
    QTest::addColumn<QString>("desk");
    QTest::newRow("x11") << QStringLiteral("x11");
    QTest::newRow("sway, native") << QStringLiteral("sway-native");
    QTest::newRow("sway, XWayland") << QStringLiteral("sway-xwayland");
}

void TestDesktopNotch::notched()
{
    QFETCH(QString, desk);
    const NotchMachine machine(NotchMachine::pro14());
    PrivateSessionBus bus;
    QVERIFY(bus.isValid());
    std::unique_ptr<Desk> d;
    if (desk == u"x11")
        d = std::make_unique<XDesk>(pro14Mode);
    else
        d = std::make_unique<SwayDesk>(desk == u"sway-native" ? NyroOnCompositor::Wayland : NyroOnCompositor::X11);
    d->extra.insert(QStringLiteral("NYRO_DEVICE_TREE"), machine.deviceTree());
    d->extra.insert(QStringLiteral("NYRO_SYSFS"), machine.sysfs());
    d->extra.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    QString error;
    QVERIFY2(d->start(&error), qPrintable(error));
    const QString shot = shots() + d->name();
    const QPoint away(200, 600);
    QVERIFY(d->move(away));

    // The measured notch, and a collapsed panel of exactly its size at the top centre.
    QJsonObject state = d->state();
    QCOMPARE(size(state[QStringLiteral("nativeNotchSize")]), notch);
    QCOMPARE(size(state[QStringLiteral("compactSize")]), notch);
    const QJsonObject window = state[QStringLiteral("window")].toObject();
    QCOMPARE(window[QStringLiteral("y")].toInt(), 0);
    if (d->layerSurface()) {
        // The layer surface spans the notch zone, the notch drawn at its top centre.
        QCOMPARE(window[QStringLiteral("width")].toInt(), int(notch.width()) + 56);
        QCOMPARE(window[QStringLiteral("height")].toInt(), 47);
    } else {
        QCOMPARE(window[QStringLiteral("x")].toInt(), 664); // 756 - 92.5, rounded away from zero
        QCOMPARE(window[QStringLiteral("width")].toInt(), int(notch.width()));
        QCOMPARE(window[QStringLiteral("height")].toInt(), int(notch.height()));
    }

    // On screen: black over the notch's 370 x 74 pixels, the desktop beside and below it. The housing is
    // centred on pixel 1512; the panel can lie only on whole points, half a point (one pixel) right of it.
    QTest::qWait(500);
    QVERIFY(d->screenshot(shot + "-collapsed.png"));
    QImage picture(shot + "-collapsed.png");
    QCOMPARE(picture.size(), pro14Mode);
    const QRgb desktop = picture.pixel(40, 300);
    for (int row : {0, 20, 40}) {
        const auto [left, right] = shapeAlong(picture, row, desktop);
        QVERIFY2(right - left + 1 == 370 && (left == 1327 || left == 1328),
                 qPrintable(QStringLiteral("row %1: pixels %2 to %3").arg(row).arg(left).arg(right)));
        QCOMPARE(qGray(picture.pixel(1512, row)), 0);
    }
    QCOMPARE(qGray(picture.pixel(1512, 73)), 0);
    QCOMPARE(picture.pixel(1512, 74) & 0xffffff, desktop & 0xffffff);

    // Hover: the zone reaches 120.5 points either side of the centre and 47 below the top.
    const int mid = int(d->screen().width() / 2);
    for (const QPoint outside : {QPoint(mid + 122, 20), QPoint(mid - 122, 20), QPoint(mid, 49)}) {
        QVERIFY(d->move(outside));
        QTest::qWait(700);
        QVERIFY2(d->presentation() == u"collapsed", qPrintable(QStringLiteral("opened at %1, %2").arg(outside.x()).arg(outside.y())));
    }
    QVERIFY(d->move(d->seesPointerOffPanel() ? QPoint(mid + 120, 46) : QPoint(mid + 60, 24)));
    QTRY_COMPARE_WITH_TIMEOUT(d->presentation(), QStringLiteral("preview"), 10000);
    QTest::qWait(600); // the frame animation, for the picture only
    QVERIFY(d->screenshot(shot + "-preview.png"));
    QVERIFY(d->move(away));
    QTRY_COMPARE_WITH_TIMEOUT(d->presentation(), QStringLiteral("collapsed"), 10000);

    // Music and a download in progress: a wing on each side of the notch, which stays where it was.
    QDir().mkpath(d->home() + QStringLiteral("/Downloads"));
    QFile part(d->home() + QStringLiteral("/Downloads/film.mkv.part"));
    QVERIFY(part.open(QIODevice::WriteOnly));
    part.close();
    QProcess mpv;
    mpv.setProcessEnvironment(bus.environment());
    mpv.start(QStringLiteral("mpv"), {QStringLiteral("--no-config"), QStringLiteral("--script=") + m_mprisPlugin,
                                      QStringLiteral("--no-video"), QStringLiteral("--ao=null"), QStringLiteral("--loop-file=inf"),
                                      QStringLiteral("--no-terminal"), m_tone});
    QVERIFY(mpv.waitForStarted());
    const auto stopMpv = qScopeGuard([&mpv] {
        mpv.terminate();
        mpv.waitForFinished();
    });
    QTRY_COMPARE_WITH_TIMEOUT(d->state()[QStringLiteral("notchActivities")].toArray().size(), 2, 20000);
    QCOMPARE(size(d->state()[QStringLiteral("compactSize")]), QSizeF(notch.width() + wings, notch.height()));
    const QJsonArray activities = d->state()[QStringLiteral("notchActivities")].toArray();
    QCOMPARE(activities[0].toObject()[QStringLiteral("kind")].toString(), QStringLiteral("music"));
    QCOMPARE(activities[1].toObject()[QStringLiteral("kind")].toString(), QStringLiteral("downloads"));
    QTest::qWait(1000); // the frame animation
    QVERIFY(d->screenshot(shot + "-wings.png"));
    picture.load(shot + "-wings.png");
    const auto [left, right] = shapeAlong(picture, 20, desktop);
    QVERIFY2(right - left + 1 == 746 && (left == 1139 || left == 1140),
             qPrintable(QStringLiteral("wings: pixels %1 to %2").arg(left).arg(right)));

    // Settings name the built-in notch and its size in place of the compact-width slider.
    if (auto *x = dynamic_cast<XDesk *>(d.get())) {
        QCOMPARE(d->nyro({QStringLiteral("--settings")}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(d->presentation(), QStringLiteral("expanded"), 10000);
        QVERIFY(d->move(QPoint(mid, 300)));
        QVERIFY(x->wheelDown(15));
        QTest::qWait(800);
        QVERIFY(d->screenshot(shot + "-settings.png"));
    }
}

void TestDesktopNotch::imitation_data()
{
    QTest::addColumn<bool>("macBook");
    QTest::addColumn<QSize>("mode");
    QTest::newRow("rows hidden, 16:10") << true << pro14Hidden;
    QTest::newRow("a PC") << false << pro14Mode;
}

// Without the notch rows the notch of the design is imitated at the top centre, 240 x 40.
void TestDesktopNotch::imitation()
{
    QFETCH(bool, macBook);
    QFETCH(QSize, mode);
    const NotchMachine machine(macBook ? NotchMachine::pro14("N\n") : NotchMachine::pc());
    XDesk d(mode);
    d.extra.insert(QStringLiteral("NYRO_DEVICE_TREE"), machine.deviceTree());
    d.extra.insert(QStringLiteral("NYRO_SYSFS"), machine.sysfs());
    QString error;
    QVERIFY2(d.start(&error), qPrintable(error));
    const QJsonObject state = d.state();
    QVERIFY(state[QStringLiteral("nativeNotchSize")].isNull());
    QCOMPARE(size(state[QStringLiteral("compactSize")]), QSizeF(240, 40));
    const QJsonObject window = state[QStringLiteral("window")].toObject();
    QCOMPARE(window[QStringLiteral("x")].toInt(), mode.width() / 4 - 120);
    QCOMPARE(window[QStringLiteral("y")].toInt(), 0);
    QCOMPARE(window[QStringLiteral("width")].toInt(), 240);
    QVERIFY(d.screenshot(shots() + QStringLiteral("imitation-%1.png").arg(macBook ? "hidden" : "pc")));
}

QTEST_GUILESS_MAIN(TestDesktopNotch)
#include "tst_desktopnotch.moc"
