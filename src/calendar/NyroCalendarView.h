#pragma once

#include "core/NyroRecords.h"

#include <QDate>
#include <QTime>
#include <QWidget>

class NyroCalendarDayButton;
class NyroEventForm;
class NyroFilledCapsuleButton;
class NyroStore;
class NyroTextLabel;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The Calendar tab: seven days from the store's first visible day, the picked day's agenda, a small
// form for a new event on that day, and an invitation to connect while there is no access.
//
//     Calendar                                       [Today] [refresh]
//     Plan your day at a glance.
//     Dec 2026                         [<] [>] [+ New event]
//     [Wed][Thu][Fri][Sat][Sun][Mon][Tue]          week strip, 7 apart
//     Wednesday, Dec 16                      2 events
//     | Standup                                  09:00      one row per event
//
// The view keeps only what is its own (the picked day, the form); events, the window and the access
// state are the store's, and every change goes through the store's operations.
class NyroCalendarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 10;
    static constexpr int headerSpacing = 10;
    static constexpr int weekHeaderSpacing = 9;
    static constexpr int stripSpacing = 7;
    static constexpr int agendaSpacing = 7;
    static constexpr int rowSpacing = 6;
    static constexpr int days = 7;
    static constexpr int defaultHour = 9;

    explicit NyroCalendarView(NyroStore *store, QWidget *parent = nullptr);

    // View operations, as the controls call them.
    void goToToday();
    void navigate(int days);
    void beginEvent();
    void saveEvent();
    void pickDay(const QDate &day);
    void closeForm();

    QList<QDate> weekDays() const;
    QDate selectedDay() const { return m_selectedDay; }
    bool isCreating() const { return m_isCreating; }
    NyroEventForm *form() const { return m_form; }

    // What is shown, for tests and accessibility.
    bool showsAccessView() const;
    // The first load has not answered yet.
    bool showsLoading() const;
    bool showsEmptyDay() const;
    QString accessButtonKey() const { return m_accessKey; }
    QStringList agendaNames() const;
    QStringList agendaTimes() const;
    QString agendaCount() const;
    QList<NyroCalendarDayButton *> dayButtons() const { return m_dayButtons; }
    NyroFilledCapsuleButton *formToggle() const { return m_toggle; }
    NyroFilledCapsuleButton *accessButton() const { return m_accessButton; }
    QScrollArea *agendaScroll() const { return m_scroll; }

    // A store message in the chosen language; a save failure's reason is looked up on its own.
    static QString shownMessage(const QString &message);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildWeekHeader();
    QWidget *buildStrip();
    QWidget *buildAgenda();
    QWidget *buildAccess();
    QDate today() const;
    void releaseFocus();
    void sync();
    void syncAgenda();
    void syncForm();
    QString defaultCalendar() const;

    NyroStore *m_store;
    QDate m_selectedDay;
    bool m_isCreating = false;
    QString m_accessKey;

    QWidget *m_access = nullptr;
    QWidget *m_calendar = nullptr;
    QLabel *m_accessMessage = nullptr;
    NyroFilledCapsuleButton *m_accessButton = nullptr;

    NyroTextLabel *m_monthYear = nullptr;
    NyroFilledCapsuleButton *m_toggle = nullptr;
    QList<NyroCalendarDayButton *> m_dayButtons;

    QWidget *m_agenda = nullptr;
    NyroTextLabel *m_dayTitle = nullptr;
    NyroTextLabel *m_count = nullptr;
    QWidget *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QList<NyroEvent> m_shownEvents;
    bool m_rowsBuilt = false;

    NyroEventForm *m_form = nullptr;
};
