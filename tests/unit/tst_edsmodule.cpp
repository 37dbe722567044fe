// The EDS calendars are made only when EDS is on the session bus, and speak to it over the bus without
// EDS's client libraries. Each case has a bus of its own whose configuration names exactly the services it
// can start.
#include "platform/linux/calendar/NyroEdsEventStore.h"
#include "platform/linux/calendar/NyroEdsModule.h"
#include "PrivateSessionBus.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Whether a library whose file name contains `name` is mapped into this process.
bool mapped(const QByteArray &name)
{
    // Linux lists the path of each file mapped into the process here, so part of a file name is
    // enough. If the list cannot be opened, the answer is false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

QString busConfig(const QString &folder, const QString &serviceDir)
{
    // The first folder holds the bus's socket, the second its .service files. The standard service
    // folders are left out, so nothing installed on the machine can be started, and the policy
    // lets the test take any name.
    return QStringLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:tmpdir=%1</listen><servicedir>%2</servicedir>"
               "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
        .arg(folder, serviceDir);
}

} // namespace

// Asks first whether the module finds a registry by the names on a bus, then what a store does
// when no usable registry replies. Names are taken by the test's own connection, which serves no
// objects behind them.
class TestEdsModule : public QObject {
    Q_OBJECT
private slots:
    void availableOnlyWhenTheRegistryCanAnswer_data();
    void availableOnlyWhenTheRegistryCanAnswer();
    void withoutARegistryInItsTermsNoCalendars_data();
    void withoutARegistryInItsTermsNoCalendars();
};

void TestEdsModule::availableOnlyWhenTheRegistryCanAnswer_data()
{
    QTest::addColumn<QString>("owned");
    QTest::addColumn<QString>("startable");
    QTest::addColumn<bool>("available");
    QTest::newRow("nothing") << QString() << QString() << false;
    QTest::newRow("registry running") << "org.gnome.evolution.dataserver.Sources5" << QString() << true;
    QTest::newRow("registry startable") << QString() << "org.gnome.evolution.dataserver.Sources5" << true;
    // The number at the end of the name is not fixed: 5 and 6 both count as a registry.
    QTest::newRow("a later version") << "org.gnome.evolution.dataserver.Sources6" << QString() << true;
    // Other EDS services, one running and one startable, do not make up for a missing registry.
    QTest::newRow("only its calendar factory") << "org.gnome.evolution.dataserver.Calendar8"
                                               << "org.gnome.evolution.dataserver.AddressBook10" << false;
}

void TestEdsModule::availableOnlyWhenTheRegistryCanAnswer()
{
    QFETCH(QString, owned);
    QFETCH(QString, startable);
    QFETCH(bool, available);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString services = folder.filePath(QStringLiteral("services"));
    QVERIFY(QDir().mkpath(services));
    if (!startable.isEmpty()) {
        // Never started: the question only lists what could be.
        QFile service(services + QLatin1Char('/') + startable + QStringLiteral(".service"));
        QVERIFY(service.open(QIODevice::WriteOnly));
        // The program exits at once without taking the name, so even a service that was started
        // could not pass for a registry.
        service.write("[D-BUS Service]\nName=" + startable.toUtf8() + "\nExec=/bin/false\n");
    }
    QFile config(folder.filePath(QStringLiteral("bus.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(busConfig(folder.path(), services).toUtf8());
    // Closing writes the text out, which has to happen before the bus reads the file.
    config.close();

    PrivateSessionBus bus(config.fileName());
    QVERIFY(bus.isValid());
    if (!owned.isEmpty())
        QVERIFY(bus.connection().registerService(owned));

    QCOMPARE(NyroEdsModule::availableOn(bus.connection()), available);
    // Asking must not start the service, so a name that was only startable still has no owner.
    if (!startable.isEmpty())
        QVERIFY(!bus.connection().interface()->isServiceRegistered(startable).value());
}

void TestEdsModule::withoutARegistryInItsTermsNoCalendars_data()
{
    QTest::addColumn<QString>("owned");
    QTest::newRow("nothing on the bus") << QString();
    // A later EDS whose registry no longer offers the objects this store reads.
    QTest::newRow("a registry speaking otherwise") << "org.gnome.evolution.dataserver.Sources99";
}

void TestEdsModule::withoutARegistryInItsTermsNoCalendars()
{
    QFETCH(QString, owned);
    QTemporaryDir folder;
    QFile config(folder.filePath(QStringLiteral("bus.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The folder "none" is never made, so this bus can start nothing.
    config.write(busConfig(folder.path(), folder.filePath(QStringLiteral("none"))).toUtf8());
    config.close();
    PrivateSessionBus bus(config.fileName());
    QVERIFY(bus.isValid());
    if (!owned.isEmpty())
        QVERIFY(bus.connection().registerService(owned));
    // The store is handed no connection, so the address has to be in the environment before it is
    // made.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());

    NyroEdsEventStore store;
    // The store settles its state some time after it is made, so the checks below wait for that.
    QTRY_COMPARE_WITH_TIMEOUT(store.state(), NyroEdsEventStore::State::absent, 30000);
    QVERIFY(store.calendars().isEmpty());
    QVERIFY(!store.defaultCalendarForNewEvents());
    QCOMPARE(store.access(), NyroEventStore::Access::NotDetermined);
    const QDateTime start(QDate(2026, 12, 14), QTime(0, 0), Qt::UTC);
    QVERIFY(store.events(start, start.addDays(7)).isEmpty());
    // saveEvent returns an empty optional on success, so a value here means the event was refused.
    QVERIFY(store.saveEvent(QStringLiteral("any"), QStringLiteral("Lost"), start, start.addSecs(60)));
    // None of EDS's client libraries comes with it.
    QVERIFY(!mapped("libecal"));
    QVERIFY(!mapped("libedataserver"));
}

// No window is needed, but the waits and D-Bus need the event loop of a core application.
QTEST_GUILESS_MAIN(TestEdsModule)
#include "tst_edsmodule.moc"
