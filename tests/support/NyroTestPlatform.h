#pragma once

#include "FakeClock.h"
#include "core/NyroRecords.h"
#include "platform/linux/desktop/NyroAutostartLoginItem.h"
#include "platform/linux/config/NyroJsonDefaults.h"
#include "platform/NyroEventStore.h"
#include "platform/NyroMotionPreference.h"
#include "platform/NyroPlatform.h"
#include "platform/NyroSound.h"

#include <QTemporaryDir>
#include <memory>

// Clipboard history entries holding these texts, in order.
inline QList<NyroClipboardItem> clipboardTextItems(const QStringList &texts)
{
    QList<NyroClipboardItem> items;
    for (const QString &text : texts)
        items.append(NyroClipboardItem::fromText(text));
    return items;
}

// No sound device exists here; the test counts the alerts instead.
class CountingSound : public NyroSound {
public:
    void playAlert() override { ++alerts; }
    int alerts = 0;
};

// Calendars with a settable access state, events and answers; what is saved is kept in `stored`.
class FakeEventStore : public NyroEventStore {
public:
    Access access() const override { return state; }
    std::optional<QString> requestAccess() override
    {
        ++requests;
        if (requestError)
            return requestError;
        if (state == Access::NotDetermined)
            state = grantOnRequest ? Access::FullAccess : Access::Denied;
        return std::nullopt;
    }
    QUrl accessSettingsUrl() const override { return QUrl::fromLocalFile(QStringLiteral("/calendars")); }
    QList<Occurrence> events(const QDateTime &start, const QDateTime &end) const override
    {
        QList<Occurrence> result;
        for (const Occurrence &e : stored) {
            if (e.end > start && e.start < end)
                result.append(e);
        }
        return result;
    }
    QList<Calendar> calendars() const override { return calendarList; }
    std::optional<Calendar> defaultCalendarForNewEvents() const override
    {
        for (const Calendar &c : calendarList) {
            if (c.writable)
                return c;
        }
        return std::nullopt;
    }
    std::optional<QString> saveEvent(const QString &calendar, const QString &title, const QDateTime &start,
                                     const QDateTime &end) override
    {
        if (saveError)
            return saveError;
        savedTo.append(calendar);
        stored.append({QStringLiteral("saved-%1").arg(stored.size()), title, start, end, false, QString(), calendar});
        return std::nullopt;
    }

    void setChangeHandler(std::function<void()> handler) override { changed = std::move(handler); }
    void setFailureHandler(std::function<void(const QString &)> handler) override { failed = std::move(handler); }

    Access state = Access::NotDetermined;
    QList<Occurrence> stored;
    std::function<void()> changed;
    std::function<void(const QString &)> failed;
    QList<Calendar> calendarList{{QStringLiteral("personal"), QStringLiteral("Personal"), QString(), true}};
    bool grantOnRequest = true;
    std::optional<QString> requestError;
    std::optional<QString> saveError;
    int requests = 0;
    QStringList savedTo;
};

// Real settings file, login entry and folders in a private temporary folder; a clock, sound and calendar
// the test controls. Members left null (pasteboard, workspace, screens, media) are for the test to fill.
class NyroTestPlatform {
public:
    NyroTestPlatform()
        : clock(std::make_shared<FakeClock>()),
          defaults(std::make_shared<NyroJsonDefaults>(defaultsPath())),
          loginItem(std::make_shared<NyroAutostartLoginItem>(dir.filePath(QStringLiteral("autostart/nyro.desktop")),
                                                              QStringLiteral("/usr/bin/nyro"), QStringList())),
          sound(std::make_shared<CountingSound>()),
          eventStore(std::make_shared<FakeEventStore>())
    {
    }

    QString defaultsPath() const { return dir.filePath(QStringLiteral("nyro/defaults.json")); }
    QString dataFolder() const { return dir.filePath(QStringLiteral("data/nyro")); }

    // Starts again from the settings file on disk, as a new run of the program would.
    void reopenDefaults()
    {
        if (defaults->hasUnsavedChanges())
            defaults->sync();
        defaults = std::make_shared<NyroJsonDefaults>(defaultsPath());
    }

    NyroPlatform platform() const
    {
        NyroPlatform p;
        p.clock = clock;
        p.defaults = defaults;
        p.loginItem = loginItem;
        p.sound = sound;
        p.eventStore = eventStore;
        p.motion = motion;
        p.dataFolder = dataFolder();
        return p;
    }

    QTemporaryDir dir;
    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<NyroJsonDefaults> defaults;
    std::shared_ptr<NyroAutostartLoginItem> loginItem;
    std::shared_ptr<CountingSound> sound;
    std::shared_ptr<FakeEventStore> eventStore;
    // None by default: the panel moves as designed. A test of reduced motion hands a real one.
    std::shared_ptr<NyroMotionPreference> motion;
};
