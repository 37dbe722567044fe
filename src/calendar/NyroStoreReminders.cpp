/*
 * Decides which calendar reminders are due now, keeps those on show in m_reminders and words them
 * for display. checkReminders does the main work: it drops reminders that are over, then goes
 * through m_upcomingEvents for alarms whose time has come and rings once for all new ones
 * together. m_firedAlarms remembers what has been shown, by key and end time, and goes to the
 * defaults whenever something rang. loadFiredAlarms has to run before the first check, or
 * reminders shown in an earlier run could ring again.
 */
#include "core/NyroStore.h"

#include "core/NyroLanguage.h"
#include "platform/NyroDefaults.h"
#include "platform/NyroSound.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <functional>

namespace {
// Names one reminder of one occurrence: the occurrence's id already holds its event and start.
QString alarmKey(const QString &eventId, const QDateTime &trigger)
{
    // Whole seconds since the epoch, so the key does not depend on the time zone the trigger is
    // held in; two alarms of one occurrence get two keys.
    return eventId + QLatin1Char('@') + QString::number(trigger.toSecsSinceEpoch());
}
} // namespace

void NyroStore::setDefaultReminder(int minutes)
{
    // Zero stands for no default reminder, and a number outside the offered choices falls back to
    // it.
    m_defaultReminder = defaultReminderChoices.contains(minutes) ? minutes : 0;
    if (m_platform.defaults)
        m_platform.defaults->setInteger(defaultReminderKey, m_defaultReminder);
    emit defaultReminderChanged();
    emit stateChanged();
    // A longer lead can make an event due at once: with 30 minutes chosen and a start 20 minutes
    // away, the reminder shows now.
    checkReminders();
}

void NyroStore::loadFiredAlarms()
{
    if (!m_platform.defaults)
        return;
    const auto minutes = m_platform.defaults->integer(defaultReminderKey);
    // The stored number passes the same test as in setDefaultReminder, so a missing or unlisted
    // value becomes 0.
    m_defaultReminder = minutes && defaultReminderChoices.contains(int(*minutes)) ? int(*minutes) : 0;
    // A list edited into something else is simply started afresh.
    if (const auto data = m_platform.defaults->data(firedAlarmsKey)) {
        for (const QJsonValue &entry : QJsonDocument::fromJson(*data).array()) {
            const QJsonObject o = entry.toObject();
            const QString key = o.value(QStringLiteral("key")).toString();
            // A missing or non-numeric end reads as -1, which the test below rejects together with
            // entries lacking a key.
            const double until = o.value(QStringLiteral("until")).toDouble(-1);
            if (!key.isEmpty() && until >= 0)
                m_firedAlarms.insert(key, qint64(until));
        }
    }
}

// Trims the record by age and then by count before writing it. The trimming changes m_firedAlarms
// itself, even when there are no defaults to write to.
void NyroStore::saveFiredAlarms()
{
    // An entry past the end of its showing can never show again; kept a while longer against clock changes.
    const qint64 oldest = now().toSecsSinceEpoch() - qint64(firedAlarmsKeptDays) * 86400;
    m_firedAlarms.removeIf([oldest](const auto &entry) { return entry.value() < oldest; });
    QList<std::pair<qint64, QString>> entries;
    for (auto it = m_firedAlarms.cbegin(); it != m_firedAlarms.cend(); ++it)
        entries.append({it.value(), it.key()});
    // Latest end first, so takeLast below gives up the reminder that ended longest ago.
    std::sort(entries.begin(), entries.end(), std::greater<>());
    while (entries.size() > firedAlarmsKept)
        m_firedAlarms.remove(entries.takeLast().second);
    QJsonArray list;
    for (const auto &[until, key] : std::as_const(entries))
        list.append(QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("until"), double(until)}});
    if (m_platform.defaults)
        m_platform.defaults->setData(firedAlarmsKey, QJsonDocument(list).toJson(QJsonDocument::Compact));
}

void NyroStore::checkReminders()
{
    const QDateTime current = now();
    QList<NyroReminder> showing = m_reminders;
    // Gone when their time is up or their event is no longer there.
    showing.removeIf([&](const NyroReminder &r) {
        return current >= r.until
            || std::none_of(m_upcomingEvents.cbegin(), m_upcomingEvents.cend(),
                            [&](const NyroEvent &e) { return e.id == r.eventId; });
    });

    // Numbers first: most events have nothing due, and this runs with every tick.
    bool rang = false;
    const qint64 nowMs = current.toMSecsSinceEpoch();
    const qint64 leadMs = qint64(m_defaultReminder) * 60000;
    for (const NyroEvent &event : std::as_const(m_upcomingEvents)) {
        // The default lead applies just to timed events without alarms of their own; an event's
        // own alarms replace it.
        const bool byDefault = event.alarms.isEmpty() && m_defaultReminder > 0 && !event.isAllDay;
        if (event.alarms.isEmpty() && !byDefault)
            continue;
        const qint64 startMs = event.start.toMSecsSinceEpoch();
        // Settled with plain numbers before a trigger list is built: with a lead of 10 minutes, a
        // 10:00 event is passed over until 9:50.
        if (byDefault && startMs - leadMs > nowMs)
            continue;
        const QList<QDateTime> triggers = byDefault ? QList<QDateTime>{event.start.addMSecs(-leadMs)} : event.alarms;
        for (const QDateTime &trigger : triggers) {
            const qint64 triggerMs = trigger.toMSecsSinceEpoch();
            if (triggerMs > nowMs)
                continue;
            // An alarm ahead of the start shows until the start: one at 9:50 for 10:00 ends at
            // 10:00. One at or after the start shows for startedReminderSeconds, but no longer
            // than the event lasts.
            const qint64 untilMs = triggerMs < startMs
                ? startMs
                : std::min(event.end.toMSecsSinceEpoch(), triggerMs + qint64(startedReminderSeconds) * 1000);
            // One whose time has passed unseen (Nyro was not running) is not shown late.
            if (nowMs >= untilMs)
                continue;
            const QString key = alarmKey(event.id, trigger);
            if (m_firedAlarms.contains(key))
                continue;
            const QDateTime until = QDateTime::fromMSecsSinceEpoch(untilMs, Qt::UTC);
            m_firedAlarms.insert(key, until.toSecsSinceEpoch());
            // One reminder per event: a later alarm takes the place of the earlier one. If two are
            // due in the same check, both are recorded as fired and the last in the list stays.
            showing.removeIf([&](const NyroReminder &r) { return r.eventId == event.id; });
            showing.append({event.id, event.name, event.start, trigger, until});
            rang = true;
        }
    }
    std::stable_sort(showing.begin(), showing.end(),
                     [](const NyroReminder &a, const NyroReminder &b) { return a.start < b.start; });
    // Saved once after the loop, however many alarms fired, and with a single sound.
    if (rang) {
        saveFiredAlarms();
        if (m_platform.sound)
            m_platform.sound->playAlert();
    }
    // Told when the reminders change and when the minutes the first counts down do.
    const QString shown = showing.isEmpty() ? QString() : reminderText(showing.first());
    if (showing != m_reminders || shown != m_reminderShown) {
        m_reminders = showing;
        m_reminderShown = shown;
        emit remindersChanged();
        emit stateChanged();
    }
}

void NyroStore::dismissReminders()
{
    if (m_reminders.isEmpty())
        return;
    // The keys stay in m_firedAlarms, so the next check does not bring the dismissed reminders
    // back.
    m_reminders.clear();
    m_reminderShown.clear();
    emit remindersChanged();
    emit stateChanged();
}

QString NyroStore::reminderText(const NyroReminder &reminder) const
{
    const qint64 seconds = now().secsTo(reminder.start);
    // Rounded up to whole minutes: 61 seconds give 2, 60 give 1 and 1 still gives 1, so "Now"
    // waits for the start itself. Hours are cut down instead, 119 minutes giving 1 h.
    return reminderText(seconds <= 0 ? 0 : int((seconds + 59) / 60), reminder.name);
}

QString NyroStore::reminderText(int minutes, const QString &name)
{
    QString text;
    if (minutes <= 0)
        text = NyroLanguage::text(QStringLiteral("Now · %@"));
    else if (minutes < 60)
        text = NyroLanguage::counted(QStringLiteral("in %lld min · %@"), minutes);
    else
        text = NyroLanguage::counted(QStringLiteral("in %lld h · %@"), minutes / 60);
    // The name goes in last, so a placeholder that happens to stand in an event's name is not
    // filled with the number.
    return text.replace(QStringLiteral("%@"), name);
}
