#pragma once

#include "platform/linux/calendar/NyroEdsEventStore.h"
#include "platform/linux/calendar/NyroEdsSources.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <functional>
#include <optional>

class NyroEdsLink;
class QDBusServiceWatcher;

// One window of time asked for, and what is in it once read.
struct NyroEdsWindow {
    qint64 from = 0; // seconds since 1970
    qint64 to = 0;
    bool loaded = false;
    QList<NyroEventStore::Occurrence> items;
};

// What the calling thread and the worker share: the copy read under the lock, and the way to each other.
struct NyroEdsEventStore::Shared {
    // Read by both threads, under the lock.
    mutable QMutex mutex;
    State state = State::starting;
    QList<Calendar> calendars;
    QList<NyroEdsWindow> windows;
    QList<Occurrence> pending; // saved here, not yet read back
    std::function<void()> onChange;
    std::function<void(const QString &)> onFailure;

    // The calling thread's side.
    QObject mainSide;
    QThread thread;
    NyroEdsLink *link = nullptr;

    Shared();
    ~Shared();
    // Runs the task on the worker, in its loop.
    void post(std::function<void()> task);
    // Tells the calling thread, in its own loop, that there is something new.
    void announce();
    void fail(const QString &text);
};

// The worker's own side: it lives on the worker thread and every call and signal is answered there.
class NyroEdsLink : public QObject {
    Q_OBJECT
public:
    explicit NyroEdsLink(NyroEdsEventStore::Shared *shared) : m_shared(shared) {}
    ~NyroEdsLink() override;

    void start();
    void readWindows(bool settled = false);
    void create(const QString &calendar, const QString &title, const QDateTime &start, const QDateTime &end);

public slots:
    void onSourcesChanged();
    void onSourcePropertiesChanged(const QDBusMessage &message);
    void onObjectsChanged();
    void onPropertiesChanged(const QDBusMessage &message);
    void onServiceOwnerChanged(const QString &service, const QString &oldOwner, const QString &newOwner);

private:
    struct Client {
        QString service;
        QString path;
        QString view;
        bool writable = false;
        QHash<QString, QString> zones; // TZID -> VTIMEZONE, empty when the calendar has none of it
    };

    void call(const QDBusMessage &message, std::function<void(const QDBusMessage &)> done);
    void listSources();
    void sourcesListed(const QDBusMessage &reply);
    void open(const QString &uid);
    void opened(const QString &uid, const Client &client);
    void startView(const QString &uid);
    void forget(const Client &client);
    void drop(const Client &client);
    void changed(bool sources);
    void publishCalendars();
    void absent(const QString &why);
    void readZones();
    void expand();

    NyroEdsEventStore::Shared *m_shared;
    QString m_connectionName;
    QDBusConnection m_bus{QString()};
    QString m_registry;
    QString m_factory;
    bool m_factoryMissing = false;
    QList<NyroEdsSource> m_sources; // the enabled calendars, in title order
    QHash<QString, Client> m_clients;
    QSet<QString> m_opening;
    QTimer *m_settle = nullptr;
    QDBusServiceWatcher *m_services = nullptr; // the services that hold the open calendars
    bool m_sourcesChanged = false;

    // One reading of the windows at a time; asks arriving meanwhile start another once it is done.
    struct Reading {
        QList<NyroEdsWindow> windows;
        QHash<QString, QList<QStringList>> objects; // calendar -> each window's objects
        int waiting = 0;
        bool settled = false;
    };
    std::optional<Reading> m_reading;
    bool m_readAgain = false;
    bool m_settledAgain = false;
};
