#pragma once

#include "platform/NyroEventStore.h"
#include "ui/NyroLiquidSurface.h"

#include <QDate>
#include <QTime>

class NyroFilledCapsuleButton;
class NyroPicker;
class NyroSegmentedChoice;
class NyroTextLabel;
class QLabel;
class QLineEdit;
class QTimeEdit;

// The new-event form of the Calendar tab: what it holds (title, time of day, duration) and how it
// looks. Saving belongs to the tab, which hears saveRequested from the button and from Return.
//
//     New event for Dec 16, 2026
//     [ What's the event?     ] [Personal ⌄] [ 10:00 ]     the calendar it goes to
//     Duration [30m|1h|2h]  message   [Save event]     message: orange, two lines at most
class NyroEventForm : public NyroLiquidSurface {
    Q_OBJECT
public:
    static constexpr double radius = 12;
    static constexpr int padding = 11;
    static constexpr int spacing = 8;
    static constexpr int fieldHeight = 32;
    static constexpr int timeWidth = 88;
    static constexpr int durationWidth = 160;
    static constexpr int calendarWidth = 130;
    static constexpr int defaultDuration = 60;

    explicit NyroEventForm(QWidget *parent = nullptr);

    // A fresh form: no title, the default duration, the proposed time.
    void reset(const QTime &time);
    // The day it is for and the store's message (already in the chosen language; empty hides it).
    void render(const QDate &day, const QString &message);
    void focusTitle();
    void releaseFocus();

    QString title() const;
    void setTitle(const QString &title);
    QTime time() const;
    void setTime(const QTime &time);
    int duration() const;
    void setDuration(int minutes);
    // The calendars offered; the choice stays when it is still among them, else `preferred` is chosen.
    void setCalendars(const QList<NyroEventStore::Calendar> &calendars, const QString &preferred);
    // The chosen calendar's identifier; empty when none is offered.
    QString calendar() const;
    void setCalendar(const QString &identifier);
    NyroPicker *calendarPicker() const { return m_calendar; }
    QString message() const;
    QLineEdit *titleField() const { return m_title; }
    NyroFilledCapsuleButton *saveButton() const { return m_save; }

signals:
    void saveRequested();
    // The person changed the title, the time or the duration.
    void edited();

private:
    NyroTextLabel *m_heading = nullptr;
    QLineEdit *m_title = nullptr;
    NyroPicker *m_calendar = nullptr;
    QTimeEdit *m_time = nullptr;
    NyroSegmentedChoice *m_duration = nullptr;
    NyroFilledCapsuleButton *m_save = nullptr;
    QLabel *m_message = nullptr;
};
