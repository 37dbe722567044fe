// Reminders of events going off while Nyro runs, driven by the test's clock through the routine tick.
#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "NyroTestPlatform.h"

#include <QTest>

namespace {
using Access = NyroEventStore::Access;
using Occurrence = NyroEventStore::Occurrence;

// The moment the clock stands at when a Fixture is made. It is in UTC so that trigger times don't
// shift with the machine's time zone, and at() builds on its date.
const QDateTime nine(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

QDateTime at(int hour, int minute) { return QDateTime(nine.date(), QTime(hour, minute), Qt::UTC); }

// The alarms are points in time, not minutes before the start, so a caller works out the trigger
// itself.
Occurrence occurrence(const QString &id, const QString &title, const QDateTime &start, const QList<QDateTime> &alarms,
                 bool allDay = false)
{
    // Filled by position, so the values must keep the order in which Occurrence declares its
    // fields. The end is one hour after the start, or 24 hours for an all-day event.
    Occurrence o{id, title, start, start.addSecs(allDay ? 86400 : 3600), allDay, QString(), QStringLiteral("personal")};
    o.alarms = alarms;
    return o;
}

// The store is not built by the constructor: a test first fills env.eventStore->stored, then calls
// start(). As env is declared before store, the store is destroyed first and the platform it was
// given outlives it.
struct Fixture {
    NyroTestPlatform env;
    std::unique_ptr<NyroStore> store;

    Fixture()
    {
        env.clock->set(nine);
        env.eventStore->state = Access::FullAccess;
        env.defaults->setString(NyroLanguage::defaultsKey, QStringLiteral("en"));
    }
    void start() { store = std::make_unique<NyroStore>(env.platform()); }
    // A run of the program that ends and a new one from the settings file.
    void restart()
    {
        // The old store has to go first. Without this, the assignment in start() would build the
        // new store while the old one still exists, which is no restart.
        store.reset();
        env.reopenDefaults();
        start();
    }
    void tickAt(const QDateTime &time)
    {
        // The clock is set before the tick, so the store does its routine work at the given time
        // and no test has to wait for real minutes.
        env.clock->set(time);
        store->tick();
    }
    // Texts of the reminders among the activities, in their order. Other kinds, such as a running
    // focus timer, are left out, so an empty list means only that no reminder shows.
    QStringList shown() const
    {
        QStringList result;
        for (const NotchActivity &a : store->notchActivities()) {
            if (a.kind == NotchActivity::Kind::reminder)
                result << NyroStore::reminderText(a.count, a.title);
        }
        return result;
    }
};
} // namespace

class TestReminders : public QObject {
    Q_OBJECT
private slots:
    void goesOffAtItsTriggerUntilTheStart();
    void openingThePanelClearsIt();
    void neverRingsTwiceAcrossRestarts();
    void defaultReminder_data();
    void defaultReminder();
    void texts_data();
    void texts();
};

void TestReminders::goesOffAtItsTriggerUntilTheStart()
{
    Fixture f;
    // Only the review comes due here. The clock stops at 9:30, well before lunch's 11:50, so lunch
    // turning up in any comparison would mean a reminder went off too early.
    f.env.eventStore->stored = {occurrence(QStringLiteral("review"), QStringLiteral("Design review"), at(9, 30), {at(9, 20)}),
                                occurrence(QStringLiteral("lunch"), QStringLiteral("Lunch"), at(12, 0), {at(11, 50)})};
    f.start();
    f.store->setIsTimerRunning(true); // something else going on beside it

    // One second before the trigger: nothing may show or sound yet.
    f.tickAt(at(9, 19).addSecs(59));
    QVERIFY(f.shown().isEmpty());
    QCOMPARE(f.env.sound->alerts, 0);

    f.tickAt(at(9, 20));
    // First of the activities, ahead of the running focus timer, and said once.
    QCOMPARE(f.store->notchActivities().first().kind, NotchActivity::Kind::reminder);
    QCOMPARE(f.shown(), QStringList{"in 10 min · Design review"});
    QCOMPARE(f.env.sound->alerts, 1);
    // At 9:24:30 there are five and a half minutes left, and the text says 6: a started minute
    // counts as a whole one.
    f.tickAt(at(9, 25).addSecs(-30));
    QCOMPARE(f.shown(), QStringList{"in 6 min · Design review"});
    f.tickAt(at(9, 29));
    QCOMPARE(f.shown(), QStringList{"in 1 min · Design review"});
    QCOMPARE(f.env.sound->alerts, 1);

    // The event starting clears it.
    f.tickAt(at(9, 30));
    QVERIFY(f.shown().isEmpty());
    // With the reminder gone, the focus timer that ran beside it is first again.
    QCOMPARE(f.store->notchActivities().first().kind, NotchActivity::Kind::focus);
    QCOMPARE(f.env.sound->alerts, 1);
}

void TestReminders::openingThePanelClearsIt()
{
    Fixture f;
    f.env.eventStore->stored = {occurrence(QStringLiteral("review"), QStringLiteral("Design review"), at(9, 30), {at(9, 20)})};
    f.start();
    f.tickAt(at(9, 20));
    QCOMPARE(f.store->reminders().size(), 1);
    // The preview shows it and leaves it; the expanded panel is the person looking.
    f.store->showPreview();
    QCOMPARE(f.store->reminders().size(), 1);
    f.store->showTab(NyroTab::calendar);
    QVERIFY(f.store->reminders().isEmpty());
    f.store->dismissPanel();
    // 9:21 is past the trigger but before the 9:30 start, when the reminder would still show had
    // it not been cleared. The tick must neither bring it back nor sound again.
    f.tickAt(at(9, 21));
    QVERIFY(f.shown().isEmpty());
    QCOMPARE(f.env.sound->alerts, 1);
}

void TestReminders::neverRingsTwiceAcrossRestarts()
{
    Fixture f;
    // A fortnightly event: each occurrence's reminder is its own.
    f.env.eventStore->stored = {occurrence(QStringLiteral("review"), QStringLiteral("Design review"), at(9, 30), {at(9, 20)}),
                                occurrence(QStringLiteral("review"), QStringLiteral("Design review"), at(9, 30).addDays(14),
                                      {at(9, 20).addDays(14)}),
                                occurrence(QStringLiteral("sync"), QStringLiteral("Sync"), at(9, 40), {at(9, 25)})};
    f.start();
    f.tickAt(at(9, 20));
    QCOMPARE(f.env.sound->alerts, 1);

    f.restart();
    // 9:21 still lies between trigger and start, so a store that had forgotten the first run would
    // ring here. The alert count lives in env and runs on across restarts.
    f.tickAt(at(9, 21));
    QVERIFY(f.shown().isEmpty());
    QCOMPARE(f.env.sound->alerts, 1);
    // What has not gone off yet still does.
    f.tickAt(at(9, 25));
    QCOMPARE(f.shown(), QStringList{"in 15 min · Sync"});
    QCOMPARE(f.env.sound->alerts, 2);

    f.restart();
    // This occurrence has the same id as the one that rang two weeks earlier, so remembering the
    // id alone would keep it silent.
    f.tickAt(at(9, 20).addDays(14));
    QCOMPARE(f.shown(), QStringList{"in 10 min · Design review"});
    QCOMPARE(f.env.sound->alerts, 3);

    // The memory stays small: reminders that could no longer show are let go after a while.
    const QByteArray kept = f.env.defaults->data(NyroStore::firedAlarmsKey).value_or(QByteArray());
    // An entry holds "@" and the trigger in seconds since the epoch. The newest trigger must be
    // there, while the two from fourteen days before must be gone.
    QVERIFY(kept.contains("@" + QByteArray::number(at(9, 20).addDays(14).toSecsSinceEpoch())));
    QVERIFY(!kept.contains("@" + QByteArray::number(at(9, 20).toSecsSinceEpoch())));
    QVERIFY(!kept.contains("@" + QByteArray::number(at(9, 25).toSecsSinceEpoch())));
}

void TestReminders::defaultReminder_data()
{
    QTest::addColumn<int>("minutes");      // the setting
    QTest::addColumn<int>("own");          // the event's own reminder, minutes before; -1 for none
    QTest::addColumn<bool>("allDay");
    QTest::addColumn<QString>("goesOffAt"); // empty for never

    QTest::newRow("off") << 0 << -1 << false << QString();
    // The event starts at 10:00 in each row, so a setting of 10 gives 09:50; an own reminder of 5
    // gives 09:55 instead.
    QTest::newRow("10 minutes") << 10 << -1 << false << "09:50";
    QTest::newRow("own reminder wins") << 10 << 5 << false << "09:55";
    QTest::newRow("own reminder with the setting off") << 0 << 30 << false << "09:30";
    QTest::newRow("all day events keep quiet") << 15 << -1 << true << QString();
    QTest::newRow("not one of the choices") << 7 << -1 << false << QString();
}

void TestReminders::defaultReminder()
{
    QFETCH(int, minutes);
    QFETCH(int, own);
    QFETCH(bool, allDay);
    QFETCH(QString, goesOffAt);

    Fixture f;
    const QDateTime start = at(10, 0);
    f.env.eventStore->stored = {occurrence(QStringLiteral("e"), QStringLiteral("Standup"), start,
                                      own < 0 ? QList<QDateTime>() : QList<QDateTime>{start.addSecs(-60 * own)}, allDay)};
    f.start();
    f.store->setDefaultReminder(minutes);
    QString first;
    // Ticks minute by minute from 9:00 up to and including 10:00 and stops at the first reminder.
    // If none comes, first stays empty, which is what the rows without a time expect.
    for (QDateTime t = nine; t <= at(10, 0) && first.isEmpty(); t = t.addSecs(60)) {
        f.tickAt(t);
        if (!f.store->reminders().isEmpty())
            first = t.toString(QStringLiteral("HH:mm"));
    }
    QCOMPARE(first, goesOffAt);
    QCOMPARE(f.env.sound->alerts, goesOffAt.isEmpty() ? 0 : 1);

    // Kept in the settings file like the other settings.
    f.restart();
    // A value outside defaultReminderChoices, such as 7, reads back as 0, the same as off.
    QCOMPARE(f.store->defaultReminder(), NyroStore::defaultReminderChoices.contains(minutes) ? minutes : 0);
}

void TestReminders::texts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("text");
    QTest::newRow("en") << "en" << 10 << "in 10 min · Design review";
    QTest::newRow("en one") << "en" << 1 << "in 1 min · Design review";
    // From 125 minutes only the 2 full hours are named; the 5 minutes over are dropped.
    QTest::newRow("en hours") << "en" << 125 << "in 2 h · Design review";
    QTest::newRow("en started") << "en" << 0 << "Now · Design review";
    QTest::newRow("da") << "da" << 5 << "om 5 min. · Design review";
    QTest::newRow("ar few") << "ar" << 5 << "بعد ٥ دقائق · Design review";
    QTest::newRow("zh-Hans") << "zh-Hans" << 1 << "1 分钟后 · Design review";
}

void TestReminders::texts()
{
    QFETCH(QString, code);
    QFETCH(int, minutes);
    QFETCH(QString, text);
    QTemporaryDir dir;
    auto defaults = std::make_shared<NyroJsonDefaults>(dir.filePath(QStringLiteral("d.json")));
    // reminderText() is static and takes no language, so it is chosen through the settings given
    // to NyroLanguage here. This replaces whatever settings an earlier test left in place.
    NyroLanguage::setDefaults(defaults);
    defaults->setString(NyroLanguage::defaultsKey, code);
    QCOMPARE(NyroStore::reminderText(minutes, QStringLiteral("Design review")), text);
}

QTEST_MAIN(TestReminders)
#include "tst_reminders.moc"
