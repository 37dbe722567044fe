// The Calendar tab in the real panel on a real X server, over a real calendar folder that khal shares:
// khal's event is listed, and an event typed into the form with the X keyboard reaches khal.
#include "calendar/NyroCalendarControls.h"
#include "calendar/NyroCalendarView.h"
#include "calendar/NyroEventForm.h"
#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "NyroTestPlatform.h"
#include "panel/NyroPanel.h"
#include "panel/NyroWindowController.h"
#include "shell/NyroCollapsedView.h"
#include "shell/NyroPreviewView.h"
#include "shell/NyroQuickCard.h"
#include "platform/linux/display/NyroQtScreens.h"
#include "platform/linux/system/NyroSystemClock.h"
#include "platform/linux/calendar/NyroVdirEventStore.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QPropertyAnimation>
#include <QTest>
#include <algorithm>

namespace {
void xdotool(const QStringList &args)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), args), 0);
}

// khal with a throw-away configuration over the calendar folder.
QString khal(const QTemporaryDir &dir, const QString &calendar, const QStringList &arguments)
{
    QDir().mkpath(dir.filePath(QStringLiteral("config/khal")));
    QFile config(dir.filePath(QStringLiteral("config/khal/config")));
    if (config.open(QIODevice::WriteOnly))
        config.write("[calendars]\n[[personal]]\npath = " + calendar.toUtf8()
                     + "\n[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                       "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n");
    config.close();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("khal"), arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}
} // namespace

class TestCalendarTab : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void khalsEventShowsAndTypedEventReachesKhal();
    void reminderShowsInTheNotchAndThePreview();
};

void TestCalendarTab::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
}

void TestCalendarTab::khalsEventShowsAndTypedEventReachesKhal()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("calendars"));
    const QString calendar = QDir(root).filePath(QStringLiteral("personal"));
    QVERIFY(QDir().mkpath(calendar));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    khal(dir, calendar, {"new", "-a", "personal", today, "12:00", "13:00", "Lunch from khal"});
    // The colour a sync tool keeps beside the calendar: drawn beside its events.
    QFile colour(QDir(calendar).filePath(QStringLiteral("color")));
    QVERIFY(colour.open(QIODevice::WriteOnly));
    colour.write("#3a87adff\n");
    colour.close();

    NyroTestPlatform env;
    NyroPlatform platform = env.platform();
    platform.clock = std::make_shared<NyroSystemClock>();
    platform.screens = std::make_shared<NyroQtScreens>();
    platform.eventStore = std::make_shared<NyroVdirEventStore>(root);
    NyroStore store(platform);
    NyroWindowController controller(&store);
    store.setPinned(true); // the pointer stays away; the panel must not close
    store.showTab(NyroTab::calendar);
    NyroPanel *panel = controller.panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));

    NyroCalendarView *view = nullptr;
    QTRY_VERIFY((view = panel->findChild<NyroCalendarView *>()) && view->isVisible());
    QTRY_COMPARE(view->agendaNames(), QStringList{"Lunch from khal"});
    // The expansion's animation ends before the click, however long a loaded machine makes it.
    QTRY_VERIFY_WITH_TIMEOUT(controller.frameAnimation()->state() == QAbstractAnimation::Stopped, 15000);
    QCoreApplication::processEvents();

    // A real click on "New event", then the X keyboard into the title field.
    const QPoint toggle = view->formToggle()->mapToGlobal(view->formToggle()->rect().center());
    xdotool({"mousemove", QString::number(toggle.x()), QString::number(toggle.y())});
    xdotool({"click", "1"});
    QTRY_VERIFY(view->isCreating());
    // The X server hands the keyboard over through an event of its own, slow on a loaded machine.
    QTRY_VERIFY_WITH_TIMEOUT(view->form()->titleField()->hasFocus(), 15000);
    xdotool({"type", "--delay", "40", "Review, then; notes"});
    QTRY_COMPARE(view->form()->title(), QStringLiteral("Review, then; notes"));
    QProcess::execute(QStringLiteral("import"), {"-window", "root", QStringLiteral(NYRO_BINARY_DIR "/calendar-form.png")});
    xdotool({"key", "Return"});

    QTRY_VERIFY(!view->isCreating());
    QTRY_VERIFY(view->agendaNames().contains(QStringLiteral("Review, then; notes"))); // read back on a worker
    QProcess::execute(QStringLiteral("import"), {"-window", "root", QStringLiteral(NYRO_BINARY_DIR "/calendar-tab.png")});
    const QString listed = khal(dir, calendar, {"list", "--format", "{title}", today, "2d"});
    QVERIFY2(listed.contains(QStringLiteral("Review, then; notes")), qPrintable(listed));

    // A day fuller than the panel is tall: the list scrolls to its last event. The day is the one shown,
    // which after 23:00 is tomorrow (the form moved there).
    const int before = int(view->agendaNames().size());
    for (int i = 0; i < 10; ++i) {
        QFile file(QDir(calendar).filePath(QStringLiteral("slot-%1.ics").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray at = view->selectedDay().toString(QStringLiteral("yyyyMMdd")).toLatin1() + "T"
                            + QByteArray::number(1400 + i * 5).rightJustified(4, '0') + "00";
        file.write("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//test//EN\nBEGIN:VEVENT\nUID:slot-" + QByteArray::number(i)
                   + "\nSUMMARY:Slot " + QByteArray::number(i) + "\nDTSTART:" + at + "\nDURATION:PT5M\nEND:VEVENT\nEND:VCALENDAR\n");
    }
    store.refreshCalendar();
    QTRY_COMPARE(view->agendaNames().size(), before + 10);
    QScrollBar *bar = view->agendaScroll()->verticalScrollBar();
    // Each row below the one before, none drawn over another.
    QTRY_VERIFY(bar->maximum() > 0);
    QList<QWidget *> rows;
    const auto shownRows = [&] {
        rows.clear();
        for (QWidget *row : view->agendaScroll()->widget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (row->isVisible())
                rows << row;
        }
        return rows.size();
    };
    QTRY_COMPARE(shownRows(), before + 10);
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    for (int i = 1; i < rows.size(); ++i)
        QVERIFY2(rows.at(i)->y() >= rows.at(i - 1)->geometry().bottom(), qPrintable(QString::number(i)));
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    QProcess::execute(QStringLiteral("import"), {"-window", "root", QStringLiteral(NYRO_BINARY_DIR "/calendar-crowded.png")});
}

void TestCalendarTab::reminderShowsInTheNotchAndThePreview()
{
    // An event with a reminder ten minutes before, in the folder; the clock is the test's.
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("calendars"));
    QVERIFY(QDir().mkpath(QDir(root).filePath(QStringLiteral("personal"))));
    const QDateTime start = QDateTime(QDate::currentDate().addDays(1), QTime(10, 0)).toUTC();
    QFile file(QDir(root).filePath(QStringLiteral("personal/review.ics")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray stamp = start.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    file.write("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//test//EN\nBEGIN:VEVENT\nUID:review\nSUMMARY:Design review\n"
               "DTSTART:" + stamp + "\nDURATION:PT1H\nBEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:Design review\n"
               "TRIGGER:-PT10M\nEND:VALARM\nEND:VEVENT\nEND:VCALENDAR\n");
    file.close();

    NyroTestPlatform env;
    env.clock->set(start.addSecs(-15 * 60));
    env.defaults->setString(NyroLanguage::defaultsKey, QStringLiteral("en"));
    NyroPlatform platform = env.platform();
    platform.screens = std::make_shared<NyroQtScreens>();
    platform.eventStore = std::make_shared<NyroVdirEventStore>(root);
    NyroStore store(platform);
    store.routineTimer()->stop();
    xdotool({"mousemove", "100", "900"});
    NyroWindowController controller(&store);
    NyroPanel *panel = controller.panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QTRY_COMPARE(store.upcomingEvents().size(), 1);

    env.clock->set(start.addSecs(-10 * 60));
    store.tick();
    QCOMPARE(env.sound->alerts, 1);
    NyroCollapsedView *notch = panel->findChild<NyroCollapsedView *>();
    QVERIFY(notch);
    QTRY_COMPARE(notch->content().left.label, QStringLiteral("in 10 min · Design review"));
    QTRY_VERIFY(notch->isVisible());
    QTest::qWait(300);
    QProcess::execute(QStringLiteral("import"), {"-window", "root", QStringLiteral(NYRO_BINARY_DIR "/reminder-notch.png")});

    // The preview's calendar card says it too, until the panel is opened.
    store.showPreview();
    NyroPreviewView *preview = nullptr;
    QTRY_VERIFY((preview = panel->findChild<NyroPreviewView *>()) && preview->isVisible());
    QCOMPARE(preview->calendarCard()->caption(), QStringLiteral("in 10 min · Design review"));
    QTRY_VERIFY_WITH_TIMEOUT(controller.frameAnimation()->state() == QAbstractAnimation::Stopped, 15000);
    QTest::qWait(300);
    QProcess::execute(QStringLiteral("import"), {"-window", "root", QStringLiteral(NYRO_BINARY_DIR "/reminder-preview.png")});
    store.showTab(NyroTab::calendar);
    QVERIFY(store.reminders().isEmpty());
}

QTEST_MAIN(TestCalendarTab)
#include "tst_calendartab.moc"
