// The week read from a real calendar folder on a worker thread: the tab says it is loading until the
// first answer, an older load that ends late never overwrites a newer one, and a store that goes while
// its load runs is not called back.
#include "calendar/NyroCalendarControls.h"
#include "calendar/NyroCalendarView.h"
#include "core/NyroStore.h"
#include "NyroTestPlatform.h"
#include "platform/NyroWorkPool.h"
#include "platform/linux/calendar/NyroVdirEventStore.h"
#include "ui/NyroPalette.h"

#include <QDir>
#include <QPainter>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <thread>
#include <ctime>

static const bool berlin = [] {
    qputenv("TZ", "Europe/Berlin");
    tzset();
    return true;
}();

namespace {
const QDate today(2026, 3, 25);

// The real folder store, except that loads made on a worker wait, once they have read the folder, until
// the test lets them go: how a slow disk makes an older load end after a newer one.
class HeldEventStore : public NyroVdirEventStore {
public:
    using NyroVdirEventStore::NyroVdirEventStore;

    QList<Occurrence> events(const QDateTime &start, const QDateTime &end) const override
    {
        ++reads;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++mainThreadReads;
        QList<Occurrence> found = NyroVdirEventStore::events(start, end);
        if (QThread::currentThread() != QCoreApplication::instance()->thread() && held.fetch_sub(1) > 0) {
            if (firstApart && !firstTaken.exchange(true))
                releaseFirst.acquire();
            else
                release.acquire();
        }
        return found;
    }

    mutable std::atomic_int held{0}; // how many worker loads still to hold
    mutable std::atomic_int reads{0};
    mutable std::atomic_int mainThreadReads{0};
    mutable QSemaphore release;
    // When set, the first load held waits for releaseFirst instead, to be let go on its own.
    bool firstApart = false;
    mutable std::atomic_bool firstTaken{false};
    mutable QSemaphore releaseFirst;
};

struct LoadingFixture {
    NyroTestPlatform env;
    QTemporaryDir dir;
    std::shared_ptr<HeldEventStore> calendar;
    std::unique_ptr<NyroStore> store;

    explicit LoadingFixture(int held)
    {
        QDir().mkpath(dir.filePath(QStringLiteral("personal")));
        calendar = std::make_shared<HeldEventStore>(dir.path());
        calendar->held = held;
        // A held load and a newer one side by side, however few cores the machine has.
        NyroWorkPool::instance()->setMaxThreadCount(qMax(3, NyroWorkPool::instance()->maxThreadCount()));
        env.clock->set(QDateTime(today, QTime(10, 0)));
        save(QStringLiteral("Standup"), 12);
    }

    ~LoadingFixture()
    {
        // A failed check must not leave a worker waiting for ever.
        calendar->release.release(100);
        calendar->releaseFirst.release(1);
        NyroWorkPool::instance()->waitForDone();
    }

    void save(const QString &title, int hour) const
    {
        QVERIFY(!calendar->saveEvent(QStringLiteral("personal"), title, QDateTime(today, QTime(hour, 0)),
                                     QDateTime(today, QTime(hour + 1, 0))));
    }

    void start()
    {
        NyroPlatform platform = env.platform();
        platform.eventStore = calendar;
        store = std::make_unique<NyroStore>(platform);
        store->routineTimer()->stop();
    }

    // Lets held loads end and hands their answers to the main thread.
    void finishLoads(int count)
    {
        calendar->release.release(count);
        NyroWorkPool::instance()->waitForDone();
        QCoreApplication::processEvents();
    }

    QStringList names() const
    {
        QStringList result;
        for (const NyroEvent &e : store->calendarEvents())
            result << e.name;
        return result;
    }
};
} // namespace

class TestCalendarLoading : public QObject {
    Q_OBJECT
private slots:
    void tabShowsLoadingThenTheWeek();
    void olderLoadLosesToNewer_data();
    void olderLoadLosesToNewer();
    void storeGoneWhileItsLoadRuns();
    void everyChangeLoadsOnAWorker();
    void overtakenLoadsReadNothing();
    void firstAnswerEndsTheWaitEvenWhenOvertaken();
    void paintingGoesOnWhileLoadsHang();
};

void TestCalendarLoading::tabShowsLoadingThenTheWeek()
{
    LoadingFixture f(2); // the start-up load and the one the shown tab asks for
    f.start();
    NyroCalendarView view(f.store.get());
    view.setPalette(NyroPalette::qtPalette(false));
    view.resize(640, 300);
    view.show();

    // Access is not known yet: no invitation to connect, no empty week.
    QVERIFY(f.store->isCalendarLoading());
    QVERIFY(view.showsLoading());
    QVERIFY(!view.accessButton()->isVisible());
    QTest::qWait(50);
    QVERIFY(view.showsLoading());

    f.finishLoads(2);
    QTRY_COMPARE(view.agendaNames(), QStringList{"Standup"});
    QVERIFY(!f.store->isCalendarLoading());
    QVERIFY(!view.showsLoading());
    QVERIFY(!view.showsAccessView());
    QCOMPARE(f.store->upcomingEvents().size(), 1);

    // Later loads keep the week on screen while they run.
    f.store->loadCalendar();
    QVERIFY(!view.showsLoading());
    QCOMPARE(view.agendaNames(), QStringList{"Standup"});
    NyroWorkPool::instance()->waitForDone();
    QTRY_VERIFY(!view.showsAccessView());
}

void TestCalendarLoading::olderLoadLosesToNewer_data()
{
    QTest::addColumn<bool>("newerOnWorker");
    QTest::newRow("newer load on a worker") << true;
    QTest::newRow("newer load on the main thread (a saved event)") << false;
}

void TestCalendarLoading::olderLoadLosesToNewer()
{
    QFETCH(bool, newerOnWorker);
    LoadingFixture f(1); // only the start-up load is held, after reading a folder of one event
    f.start();
    QVERIFY(f.store->isCalendarLoading());
    QVERIFY(!f.store->calendarPermission());
    QTRY_COMPARE(f.calendar->held.load(), 0); // it has read the folder

    const QStringList both{"Standup", "Review"};
    f.save(QStringLiteral("Review"), 14);
    if (newerOnWorker) {
        f.store->loadCalendar();
        QTRY_COMPARE(f.names(), both);
    } else {
        f.store->refreshCalendar();
        QCOMPARE(f.names(), both);
    }
    QVERIFY(!f.store->isCalendarLoading());

    // The start-up load ends last with the folder as it was; what is shown stays the newer week.
    QSignalSpy changes(f.store.get(), &NyroStore::calendarEventsChanged);
    f.finishLoads(1);
    QCOMPARE(f.names(), both);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(f.store->upcomingEvents().size(), 2);
}

void TestCalendarLoading::storeGoneWhileItsLoadRuns()
{
    LoadingFixture f(1);
    f.start();
    QTRY_COMPARE(f.calendar->held.load(), 0);
    f.store.reset();
    f.finishLoads(1);
    // The load ran to its end on the calendar the worker kept, and nothing was called back.
    QCOMPARE(f.calendar->cachedFiles(), 1);
    QVERIFY(f.calendar.use_count() == 1);
}

// A move of the week, a saved event and a calendar hidden never read the calendar on the main thread,
// however slow the calendar is: the panel goes on drawing and the week follows.
void TestCalendarLoading::everyChangeLoadsOnAWorker()
{
    LoadingFixture f(0);
    f.start();
    QTRY_COMPARE(f.names(), QStringList{"Standup"});

    f.store->setCalendarVisibleStart(QDateTime(today.addDays(7), QTime(0, 0)));
    QTRY_VERIFY(f.names().isEmpty());
    f.store->setCalendarVisibleStart(QDateTime(today, QTime(0, 0)));
    QTRY_COMPARE(f.names(), QStringList{"Standup"});
    QVERIFY(f.store->createCalendarEvent(QStringLiteral("Review"), QDateTime(today, QTime(14, 0))));
    QTRY_COMPARE(f.names(), (QStringList{"Standup", "Review"}));
    f.store->setCalendarHidden(QStringLiteral("personal"), true);
    QTRY_VERIFY(f.names().isEmpty());
    QCOMPARE(f.calendar->mainThreadReads.load(), 0);
}

// Loads asked for while one hangs on a slow disk wait in the pool; when it ends, only the newest of them
// reads the calendar, so neither a flood of them nor quitting waits for each in turn.
void TestCalendarLoading::overtakenLoadsReadNothing()
{
    LoadingFixture f(1);
    NyroWorkPool::instance()->setMaxThreadCount(1);
    f.start();
    QTRY_COMPARE(f.calendar->held.load(), 0);
    for (int i = 0; i < 5; ++i)
        f.store->loadCalendar();
    f.save(QStringLiteral("Review"), 14);
    f.finishLoads(1);
    QTRY_COMPARE(f.names(), (QStringList{"Standup", "Review"}));
    QCOMPARE(f.calendar->reads.load(), 2); // the start-up load and the newest
}

// Loads slower than the minute's reload are each overtaken by the next: the first to end is shown all
// the same, and the newer one replaces it when it ends.
void TestCalendarLoading::firstAnswerEndsTheWaitEvenWhenOvertaken()
{
    LoadingFixture f(2);
    f.calendar->firstApart = true;
    f.start();
    QTRY_COMPARE(f.calendar->held.load(), 1);
    f.save(QStringLiteral("Review"), 14);
    f.store->loadCalendar(); // the minute's reload, while the start-up load still runs
    QTRY_COMPARE(f.calendar->held.load(), 0);
    f.calendar->releaseFirst.release(1); // the start-up load ends first
    QTRY_VERIFY(!f.store->isCalendarLoading());
    QVERIFY(f.store->calendarPermission());
    QCOMPARE(f.names(), QStringList{"Standup"});
    f.finishLoads(1);
    QTRY_COMPARE(f.names(), (QStringList{"Standup", "Review"}));
}

void TestCalendarLoading::paintingGoesOnWhileLoadsHang()
{
    // Qt's raster engine hands pieces of a large fill to its own pool and waits for them: loads stuck on
    // a slow disk, as many as that pool has threads, must not stop the main thread from painting.
    const int stuck = QThreadPool::globalInstance()->maxThreadCount();
    LoadingFixture f(stuck);
    NyroWorkPool::instance()->setMaxThreadCount(stuck + 1);
    f.start();
    // Each asked for once the one before is held: a load overtaken before it begins reads nothing.
    for (int i = 1; i < stuck; ++i) {
        QTRY_COMPARE(f.calendar->held.load(), stuck - i);
        f.store->loadCalendar();
    }
    QTRY_COMPARE(f.calendar->held.load(), 0);

    // Should painting wait for the loads after all, they are let go after a while, so the test ends.
    std::atomic_bool letGo{false};
    std::atomic_bool painted{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 100 && !painted; ++i)
            QThread::msleep(50);
        if (!painted) {
            letGo = true;
            f.calendar->release.release(stuck);
        }
    });
    QImage canvas(480, 480, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(200, 160, 60, 180));
        p.setPen(QPen(Qt::white, 8));
        p.drawEllipse(canvas.rect().adjusted(10, 10, -10, -10));
    }
    painted = true;
    watchdog.join();
    QVERIFY(!letGo);
    QCOMPARE(canvas.pixelColor(240, 240).alpha(), 180);
}

QTEST_MAIN(TestCalendarLoading)
#include "tst_calendarloading.moc"
