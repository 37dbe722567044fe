// Figures for the panel window: the cost of one hover check, the idle CPU of the running program,
// the frame rate of the open and close animations, and resident memory with every tab built.
//
// Window figures need an X server (DISPLAY); without one they are skipped. NYRO_BENCH_IDLE_SECONDS
// shortens the 60-second idle measurement.
#include "BenchWaits.h"
#include "core/NyroStore.h"
#include "panel/NyroFileDropHostingView.h"
#include "panel/NyroPanel.h"
#include "panel/NyroWindowController.h"
#include "PanelHarness.h"
#include "ProcessMaps.h"
#include "platform/linux/desktop/NyroDesktopWorkspace.h"
#include "platform/linux/display/NyroQtScreens.h"
#include "platform/linux/system/NyroSystemClock.h"
#include "shell/NyroRootView.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <unistd.h>

namespace {

void print(const char *format, auto... args)
{
    std::printf(format, args...);
    std::fflush(stdout);
}

class EventCounter : public QObject {
public:
    EventCounter(QObject *target, std::initializer_list<QEvent::Type> types) : m_types(types)
    {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (m_types.contains(e->type()))
            ++count;
        return false;
    }
    int count = 0;

private:
    QList<QEvent::Type> m_types;
};

// --- One hover check when nothing changes

void benchHoverCheck()
{
    struct Case {
        const char *name;
        bool notched;
        QPointF pointer;
        bool preview;
    };
    const Case cases[] = {{"imitated notch, collapsed, pointer away", false, PanelHarness::away, false},
                          {"imitated notch, preview, pointer over it", false, QPointF(500, 120), true},
                          {"notch with wings, collapsed, pointer away", true, PanelHarness::away, false}};
    for (const Case &c : cases) {
        PanelHarness h(c.notched ? FakeScreens::notched(QRectF(0, 0, 1512, 982), 664.5, 849.5, 31.6)
                                 : FakeScreens::plain(QRectF(0, 0, 1512, 982)));
        EventCounter geometry(h.controller->panel(), {QEvent::Move, QEvent::Resize});
        if (c.notched) {
            // Wings make every check count the live activities.
            h.store->setDownloads({NyroDownload{"/tmp/a.part", "a.part", h.env.clock->now(), true}});
            h.store->setTasks({NyroTask{QUuid::createUuid(), "one", false}});
            h.check();
            h.settle();
        }
        h.pointAt(c.pointer);
        if (c.preview) {
            h.store->showPreview();
            h.check();
            h.settle();
        }
        for (int i = 0; i < 1000; ++i) // warm up
            h.controller->checkMouse();
        const int calls = h.controller->windowCallCount();
        const int events = geometry.count;
        constexpr int rounds = 200000;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rounds; ++i)
            h.controller->checkMouse();
        const double ns = double(timer.nsecsElapsed()) / rounds;
        print("hover check, %s: %.0f ns per check (target < 10000), window calls %d, moves/resizes %d\n", c.name, ns,
              h.controller->windowCallCount() - calls, geometry.count - events);
    }

    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        constexpr int rounds = 2000;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rounds; ++i)
            (void)QCursor::pos();
        print("real pointer read (X server round trip): %.1f us\n", double(timer.nsecsElapsed()) / rounds / 1000.0);
    }
}

// --- Frames drawn during the open and close animations

struct LivePanel {
    LivePanel()
    {
        NyroPlatform platform = env.platform();
        platform.clock = std::make_shared<NyroSystemClock>();
        platform.screens = std::make_shared<NyroQtScreens>();
        // The program's own: icons from the desktop's theme, looked up as the program does.
        platform.workspace = std::make_shared<NyroDesktopWorkspace>();
        store = std::make_unique<NyroStore>(platform);
        controller = std::make_unique<NyroWindowController>(store.get());
        controller->hoverTimer()->stop(); // the bench moves the panel itself
    }
    ~LivePanel()
    {
        controller.reset();
        store.reset();
    }
    NyroTestPlatform env;
    std::unique_ptr<NyroStore> store;
    std::unique_ptr<NyroWindowController> controller;
};

void benchAnimations()
{
    LivePanel live;
    NyroPanel *panel = live.controller->panel();
    expectReached(QTest::qWaitForWindowExposed(panel), "the panel window showing");
    QTest::qWait(300);
    EventCounter paints(live.controller->hosting(), {QEvent::Paint});
    EventCounter resizes(panel, {QEvent::Resize});
    QPropertyAnimation *animation = live.controller->frameAnimation();

    struct Step {
        const char *name;
        std::function<void()> go;
    };
    const Step steps[] = {
        {"open to preview (0.28 s)", [&] { live.store->showPreview(); }},
        {"close from preview (0.34 s)", [&] { live.store->dismissPanel(); }},
        {"open to expanded (0.28 s)", [&] { live.store->showTab(NyroTab::media); }},
        {"close from expanded (0.34 s)", [&] { live.store->dismissPanel(); }},
    };
    constexpr int repeats = 5;
    for (const Step &step : steps) {
        double fpsSum = 0, fpsMin = 1e9;
        for (int r = 0; r < repeats; ++r) {
            // Alternate open and close: each run starts from the other end.
            if (r > 0) {
                const bool opening = step.name[0] == 'o';
                if (opening)
                    live.store->dismissPanel();
                else if (QByteArray(step.name).contains("expanded"))
                    live.store->showTab(NyroTab::media);
                else
                    live.store->showPreview();
                live.controller->synchronizeFrame();
                QSignalSpy done(animation, &QAbstractAnimation::finished);
                done.wait(2000);
                QTest::qWait(200);
            }
            const int paintsBefore = paints.count, resizesBefore = resizes.count;
            QSignalSpy finished(animation, &QAbstractAnimation::finished);
            QElapsedTimer timer;
            timer.start();
            step.go();
            live.controller->synchronizeFrame();
            finished.wait(3000);
            const double seconds = timer.nsecsElapsed() / 1e9;
            QCoreApplication::processEvents(); // the last frame's paint
            const double fps = (paints.count - paintsBefore) / seconds;
            fpsSum += fps;
            fpsMin = std::min(fpsMin, fps);
            if (r == repeats - 1)
                print("animation %s: %.0f fps mean, %.0f min over %d runs (target >= 50); %d window resizes in the "
                      "last run, %.3f s\n",
                      step.name, fpsSum / repeats, fpsMin, repeats, resizes.count - resizesBefore, seconds);
        }
    }
}

// --- Hover response: the pointer arriving at the notch to the preview opening, with the check resting
// until the X server reports the pointer, and with it polling every 65 ms as it did before it could rest

// The program's screens, which never watch the pointer: the check polls.
class PollingScreens : public NyroScreens {
public:
    explicit PollingScreens(std::shared_ptr<NyroQtScreens> inner) : m_inner(std::move(inner))
    {
        connect(m_inner.get(), &NyroScreens::changed, this, &NyroScreens::changed);
        connect(m_inner.get(), &NyroScreens::fullScreenChanged, this, &NyroScreens::fullScreenChanged);
    }
    std::optional<NyroScreenInfo> mainScreen() const override { return m_inner->mainScreen(); }
    QList<NyroScreenInfo> screens() const override { return m_inner->screens(); }
    QPointF pointer() const override { return m_inner->pointer(); }
    std::optional<QRectF> fullScreenWindow() const override { return m_inner->fullScreenWindow(); }

private:
    std::shared_ptr<NyroQtScreens> m_inner;
};

void benchHoverResponse()
{
    for (const bool resting : {true, false}) {
        NyroTestPlatform env;
        NyroPlatform platform = env.platform();
        platform.clock = std::make_shared<NyroSystemClock>();
        auto screens = std::make_shared<NyroQtScreens>();
        platform.screens = resting ? std::shared_ptr<NyroScreens>(screens) : std::make_shared<PollingScreens>(screens);
        NyroStore store(platform);
        NyroWindowController controller(&store);
        expectReached(QTest::qWaitForWindowExposed(controller.panel()), "the panel window showing");
        const QRect notch = controller.panel()->geometry();
        const QPoint at(notch.x() + notch.width() / 2, notch.y() + 6);
        constexpr int rounds = 12;
        double sum = 0, least = 1e9, most = 0;
        for (int r = 0; r < rounds; ++r) {
            QCursor::setPos(100, 800);
            expectReached(QTest::qWaitFor([&] { return !store.preview() && !store.expanded(); }, 5000), "collapsed");
            if (resting)
                expectReached(QTest::qWaitFor([&] { return controller.resting(); }, 5000), "resting");
            // Arrivals fall anywhere between two polls.
            QTest::qWait(300 + (r * 37) % 65);
            QElapsedTimer timer;
            timer.start();
            QCursor::setPos(at);
            while (!store.preview() && timer.elapsed() < 3000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            const double ms = timer.nsecsElapsed() / 1e6;
            sum += ms;
            least = std::min(least, ms);
            most = std::max(most, ms);
        }
        print("hover response, %s: %.0f ms mean, %.0f min, %.0f max over %d arrivals (the dwell is 75 ms, checks "
              "65 ms apart)\n",
              resting ? "resting until the X server reports the pointer" : "polling every 65 ms", sum / rounds, least,
              most, rounds);
    }
}

// --- The longest main-thread stall while the panel opens (the first time, when its views are built, and
// again) and while every tab is shown in turn for the first time

void benchStalls()
{
    LivePanel live;
    // A full shelf of several file types, each with an icon of its own to look up and draw.
    QTemporaryDir shelved;
    QStringList files;
    for (int i = 0; i < 30; ++i) {
        static const char *const suffixes[] = {".txt", ".pdf", ".png", ".zip", ".mp3", ".html"};
        QFile file(shelved.filePath(QStringLiteral("shelved%1%2").arg(i).arg(QLatin1String(suffixes[i % 6]))));
        file.open(QIODevice::WriteOnly);
        files << file.fileName();
    }
    live.store->addFiles(files);
    expectReached(QTest::qWaitForWindowExposed(live.controller->panel()), "the panel window showing");
    QTest::qWait(300);
    QPropertyAnimation *animation = live.controller->frameAnimation();
    LoopWatch watch;
    // The longest stall from the call until the frame has come to rest and a little after.
    const auto stallOf = [&](const std::function<void()> &go, int restMs) {
        waitAwake([] { return false; }, 50);
        watch.worst = 0;
        go();
        live.controller->synchronizeFrame();
        waitAwake([&] { return animation->state() != QAbstractAnimation::Running; }, 3000);
        waitAwake([] { return false; }, restMs);
        return watch.worst;
    };
    // The notch rests first, as it does before a person reaches it, and the preview is built ahead.
    auto *root = live.controller->panel()->findChild<NyroRootView *>();
    const auto rested = [root] { return root->readyPreview() != nullptr; };
    watch.worst = 0;
    expectReached(waitAwake(rested, 5000), "the preview built ahead");
    double ahead = watch.worst;
    // As a person opens it: the preview, which builds the expanded panel ahead while it rests, then a tab.
    const auto open = [&] {
        const double preview = stallOf([&] { live.store->showPreview(); }, 200);
        watch.worst = 0;
        expectReached(waitAwake([root] { return root->readyExpanded() != nullptr; }, 5000),
                      "the expanded panel built ahead");
        ahead = std::max(ahead, watch.worst);
        return std::max(preview, stallOf([&] { live.store->showTab(NyroTab::media); }, 200));
    };
    const double first = open();
    double tabs = 0;
    NyroTab worst = NyroTab::media;
    QStringList eachTab;
    for (NyroTab tab : NyroTabs::allCases) {
        const double stall = stallOf([&] { live.store->setSelectedTab(tab); }, 150);
        eachTab << QStringLiteral("%1 %2").arg(NyroTabs::rawValue(tab)).arg(stall, 0, 'f', 1);
        if (stall > tabs) {
            tabs = stall;
            worst = tab;
        }
    }
    stallOf([&] { live.store->dismissPanel(); }, 200);
    // Opened straight to a tab (a shortcut, the menu), or before the notch has rested: built as it opens.
    const double unrested = stallOf([&] { live.store->showTab(NyroTab::media); }, 200);
    stallOf([&] { live.store->dismissPanel(); }, 200);
    expectReached(waitAwake(rested, 5000), "the preview built ahead");
    const double again = open();
    // The same with nothing to do, for comparison on a busy machine.
    const double idle = stallOf([] {}, 500);
    print("longest main-thread stall, opening the panel: %.2f ms the first time, %.2f ms again (%.2f ms idle); "
          "%.2f ms when opened straight to a tab or before the notch rested (the views built as it opens)\n",
          first, again, idle, unrested);
    print("longest main-thread stall, building the next view ahead while the panel rests: %.2f ms\n", ahead);
    print("longest main-thread stall, switching through every tab: %.2f ms (%s)\n", tabs,
          qPrintable(NyroTabs::rawValue(worst)));
    print("  each tab's first show (30 files on the shelf), ms: %s\n", qPrintable(eachTab.join(QStringLiteral(", "))));
}

// --- Resident memory after every tab was shown once (run in a fresh process)

int tabsChild()
{
    LivePanel live;
    expectReached(QTest::qWaitForWindowExposed(live.controller->panel()), "the panel window showing");
    live.controller->setExpanded(true);
    QTest::qWait(400);
    for (NyroTab tab : NyroTabs::allCases) {
        live.store->setSelectedTab(tab);
        QTest::qWait(300);
    }
    QTest::qWait(500);
    print("%lld\n", residentKiB(getpid()));
    return 0;
}

void benchMemory()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--tabs"});
    if (!child.waitForFinished(60000)) {
        print("resident memory: the child did not finish\n");
        child.kill();
        return;
    }
    const qint64 kib = child.readAllStandardOutput().trimmed().toLongLong();
    print("resident memory after showing every tab once: %.1f MB (target < 90)\n", kib / 1024.0);
}

// --- Idle CPU of the real program, collapsed

qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLongLong() + fields.value(12).toLongLong(); // utime + stime
}

void benchIdleCpu()
{
    const QString program = QStringLiteral(NYRO_BINARY_DIR "/nyro");
    if (!QFile::exists(program)) {
        print("idle CPU: %s not built, skipped\n", qPrintable(program));
        return;
    }
    const int seconds = qEnvironmentVariableIsSet("NYRO_BENCH_IDLE_SECONDS")
                            ? qEnvironmentVariableIntValue("NYRO_BENCH_IDLE_SECONDS")
                            : 60;
    QTemporaryDir sandbox;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = sandbox.filePath(QString::fromLatin1(name));
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QString::fromLatin1(name), dir);
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess::execute(QStringLiteral("xdotool"), {"mousemove", "100", "800"});

    QProcess nyro;
    nyro.setProcessEnvironment(env);
    nyro.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    nyro.setStandardOutputFile(QProcess::nullDevice());
    nyro.start(program);
    if (!nyro.waitForStarted()) {
        print("idle CPU: nyro did not start\n");
        return;
    }
    QTest::qWait(4000); // start-up done
    const qint64 pid = nyro.processId();
    const qint64 before = cpuTicks(pid);
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(seconds * 1000);
    const qint64 after = cpuTicks(pid);
    const double elapsed = wall.nsecsElapsed() / 1e9;
    const double percent = double(after - before) / sysconf(_SC_CLK_TCK) / elapsed * 100.0;
    print("idle CPU of nyro, collapsed, over %.0f s: %.2f %% of one core (target < 0.5); resident %.1f MB\n",
          elapsed, percent, residentKiB(pid) / 1024.0);
    nyro.terminate();
    if (!nyro.waitForFinished(5000))
        nyro.kill();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--tabs")))
        return tabsChild();

    benchHoverCheck();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        print("animations, memory and idle CPU: no X server, skipped\n");
        return 0;
    }
    benchAnimations();
    benchHoverResponse();
    benchStalls();
    benchMemory();
    benchIdleCpu();
    return 0;
}
