/*
 * Builds the calendar tab and keeps it in step with the store. User actions change the picked day,
 * the creating flag or the store, then call sync, which redraws from current state; the store's
 * change signals lead to the same sync. Without permission sync fills in the access page and stops
 * there; with it, it updates the week strip and then the agenda and the form, one of which is
 * visible at a time. An open form is mirrored into the store's draft, from which the constructor
 * can restore it. The widgets must all be built before the first sync, which uses them without
 * null checks.
 */
#include "calendar/NyroCalendarView.h"

#include "calendar/NyroCalendarControls.h"
#include "calendar/NyroCalendarDates.h"
#include "calendar/NyroEventForm.h"
#include "calendar/NyroEventRow.h"
#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "platform/NyroEventStore.h"
#include "ui/NyroFonts.h"
#include "ui/NyroIconButton.h"
#include "ui/NyroPalette.h"
#include "ui/NyroScrollColumn.h"
#include "ui/NyroSectionHeading.h"
#include "ui/NyroSymbolView.h"
#include "ui/NyroTextLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using Tone = NyroPalette::Tone;

namespace {
// Serves both to recognise a store message and as the key for its translation, so the trailing
// space is part of the match.
const QString saveFailurePrefix = QStringLiteral("Couldn't save the event: ");

NyroTextLabel *keyed(const QString &key, const QFont &font, Tone tone, QWidget *parent)
{
    auto *label = new NyroTextLabel(QString(), font, tone, 1.0, parent);
    label->setKey(key);
    return label;
}

} // namespace

// Builds the widgets first, then connects the store, then restores a draft, and syncs last.
// m_calendar has to exist before the week header, strip and agenda are built, because they take it
// as their parent.
NyroCalendarView::NyroCalendarView(NyroStore *store, QWidget *parent) : QWidget(parent), m_store(store)
{
    m_selectedDay = today();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(buildHeader());

    // The access page and the calendar both get the stretch of the column; sync shows exactly one
    // of them, which then fills the space under the header.
    m_access = buildAccess();
    column->addWidget(m_access, 1);

    m_calendar = new QWidget(this);
    auto *body = new QVBoxLayout(m_calendar);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(spacing);
    body->addWidget(buildWeekHeader());
    body->addWidget(buildStrip());
    m_agenda = buildAgenda();
    m_form = new NyroEventForm(m_calendar);
    connect(m_form, &NyroEventForm::saveRequested, this, &NyroCalendarView::saveEvent);
    // The whole form is stored on each edit, together with the picked day. The flag keeps edits
    // reported while the form is closed or still being filled from leaving a draft behind.
    connect(m_form, &NyroEventForm::edited, this, [this] {
        if (m_isCreating)
            m_store->setEventDraft(NyroEventDraft{m_selectedDay, m_form->title(), m_form->time(), m_form->duration(),
                                                  m_form->calendar()});
    });
    body->addWidget(m_agenda, 1);
    body->addWidget(m_form, 0, Qt::AlignTop);
    body->addStretch(0);
    column->addWidget(m_calendar, 1);

    // The signals share one slot because sync reads everything afresh from the store and does not
    // need to know what changed.
    for (auto signal : {&NyroStore::calendarEventsChanged, &NyroStore::calendarVisibleStartChanged,
                        &NyroStore::calendarPermissionChanged, &NyroStore::calendarMessageChanged,
                        &NyroStore::calendarLoadingChanged, &NyroStore::calendarListChanged})
        connect(m_store, signal, this, &NyroCalendarView::sync);
    // A form left half filled when the panel closed opens again as it was.
    if (const auto draft = m_store->eventDraft(); draft && draft->day.isValid()) {
        // The draft may belong to a day outside the current window; the window then starts on that
        // day, so the strip can show it as picked.
        m_selectedDay = draft->day;
        if (!weekDays().contains(draft->day))
            m_store->setCalendarVisibleStart(QDateTime(draft->day, QTime(0, 0)));
        // The reset comes first so that it cannot wipe the restored fields. The creating flag is
        // raised only after the last field is set, which keeps a half-restored form from
        // overwriting the stored draft.
        m_form->reset(draft->time);
        m_form->setTitle(draft->title);
        m_form->setDuration(draft->duration);
        m_form->setCalendars(m_store->writableCalendars(), draft->calendar);
        m_isCreating = true;
    }
    sync();
}

QDate NyroCalendarView::today() const { return m_store->now().toLocalTime().date(); }

// The dates from the store's first visible day onward, in local time. Dates beyond what QDate can
// hold are left out, so the list may be shorter than seven or even empty, and callers must allow
// for that.
QList<QDate> NyroCalendarView::weekDays() const
{
    QList<QDate> result;
    const QDate first = m_store->calendarVisibleStart().toLocalTime().date();
    for (int i = 0; i < days; ++i) {
        const QDate day = first.addDays(i);
        if (day.isValid())
            result.append(day);
    }
    return result;
}

// --- Operations

void NyroCalendarView::goToToday()
{
    // Changing the window can trigger a sync that still sees the old pick; the sync at the end of
    // closeForm draws the final state.
    const QDate day = today();
    m_store->setCalendarVisibleStart(QDateTime(day, QTime(0, 0)));
    m_selectedDay = day;
    closeForm();
}

// Moves the window by a number of days and picks its new first day: from 16 December, an offset of
// 7 shows and picks 23 December. An open form is closed and its draft dropped.
void NyroCalendarView::navigate(int offset)
{
    const QDate day = m_store->calendarVisibleStart().toLocalTime().date().addDays(offset);
    // Past the end of the date range the view stays where it is, with the form untouched.
    if (!day.isValid())
        return;
    m_store->setCalendarVisibleStart(QDateTime(day, QTime(0, 0)));
    m_selectedDay = day;
    closeForm();
}

// Picking a day also ends an event being created, even when the day is the one already picked.
void NyroCalendarView::pickDay(const QDate &day)
{
    m_selectedDay = day;
    closeForm();
}

void NyroCalendarView::closeForm()
{
    // Cleared before the draft is dropped, so an edit reported during the remaining steps cannot
    // store the draft again.
    m_isCreating = false;
    m_store->setEventDraft(std::nullopt);
    releaseFocus();
    sync();
}

// Opens the form on the picked day with a suggested time. The time is read once, so the day and
// hour checks below cannot disagree when midnight passes between them.
void NyroCalendarView::beginEvent()
{
    const QDateTime now = m_store->now().toLocalTime();

    // Late in the evening the next free hour is tomorrow's: start the form there.
    if (m_selectedDay == now.date() && now.time().hour() == 23) {
        // Hour 23 plus one would be 24, which QTime does not accept. The window moves only if
        // tomorrow lies outside it.
        const QDate next = m_selectedDay.addDays(1);
        if (!weekDays().contains(next))
            m_store->setCalendarVisibleStart(QDateTime(next, QTime(0, 0)));
        m_selectedDay = next;
    }
    // Today at 14:20 suggests 15:00; another day suggests 09:00. After the step to tomorrow the
    // picked day is no longer today, so 23:10 leads to 09:00 the next day.
    const int hour = m_selectedDay == now.date() ? now.time().hour() + 1 : defaultHour;
    m_form->reset(QTime(hour, 0));
    m_form->setCalendars(m_store->writableCalendars(), defaultCalendar());
    // Set outright after the list is filled, so a new form does not depend on how setCalendars
    // treats an earlier choice.
    m_form->setCalendar(defaultCalendar());

    // Raised only once the form is filled; sync then makes the form visible, and only after that
    // is the title given focus.
    m_isCreating = true;
    sync();
    m_form->focusTitle();
}

void NyroCalendarView::saveEvent()
{
    // A form without a valid time falls back to 09:00 rather than blocking the save.
    const QTime time = m_form->time().isValid() ? m_form->time() : QTime(defaultHour, 0);
    const QDateTime start = NyroCalendarDates::wallClock(m_selectedDay, time.hour(), time.minute());
    // wallClock found no instant on this day; the form stays open and nothing is sent to the
    // store.
    if (!start.isValid())
        return;
    // Only success closes the form and drops the draft. On failure both remain, and the sync below
    // passes the store's message to the form, so the user can try again without retyping.
    if (m_store->createCalendarEvent(m_form->title(), start, m_form->duration(), m_form->calendar())) {
        m_isCreating = false;
        m_store->setEventDraft(std::nullopt);
        releaseFocus();
    }
    sync();
}

void NyroCalendarView::releaseFocus() { m_form->releaseFocus(); }

// --- What is shown

bool NyroCalendarView::showsAccessView() const { return !m_access->isHidden(); }

// isHidden asks for a widget's own hidden flag, unlike isVisible, which is also false while a
// parent is hidden. The answer therefore holds even when the tab itself is not on screen. Loading
// is the access page without its button, as sync arranges it.
bool NyroCalendarView::showsLoading() const { return !m_access->isHidden() && m_accessButton->isHidden(); }

// The placeholder keeps its own flag while the form or the access page covers the agenda, so its
// containers have to be checked as well.
bool NyroCalendarView::showsEmptyDay() const { return !m_calendar->isHidden() && !m_agenda->isHidden() && !m_empty->isHidden(); }

// Reads the list the rows were last built from, not the store, so it reports what the agenda
// holds.
QStringList NyroCalendarView::agendaNames() const
{
    QStringList names;
    for (const NyroEvent &event : m_shownEvents)
        names << event.name;
    return names;
}

QStringList NyroCalendarView::agendaTimes() const
{
    QStringList times;
    // All-day events get a label instead of a range, whatever start and end they carry.
    for (const NyroEvent &event : m_shownEvents)
        times << (event.isAllDay ? NyroLanguage::text(QStringLiteral("All day"))
                                 : NyroCalendarDates::timeRange(event.start, event.end, NyroLanguage::currentLocale()));
    return times;
}

QString NyroCalendarView::agendaCount() const { return m_count->shownText(); }


QString NyroCalendarView::shownMessage(const QString &message)
{
    // Prefix and reason are looked up separately, because the reason varies and the joined
    // sentence would not be a key. A message that is the prefix alone has no reason to split off
    // and is looked up whole.
    if (message.startsWith(saveFailurePrefix) && message.size() > saveFailurePrefix.size())
        return NyroLanguage::text(saveFailurePrefix) + NyroLanguage::text(message.mid(saveFailurePrefix.size()));
    return NyroLanguage::text(message);
}

// --- Building

QWidget *NyroCalendarView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(headerSpacing);
    row->addWidget(new NyroSectionHeading(QStringLiteral("Calendar"), QStringLiteral("Plan your day at a glance."), header));
    row->addStretch(1);

    auto *todayButton = new NyroSurfaceButton(NyroSurfaceButton::Surface::capsule, 0, header);
    auto *todayRow = new QHBoxLayout(todayButton);
    todayRow->setContentsMargins(11, 0, 11, 0);
    todayRow->addWidget(keyed(QStringLiteral("Today"), NyroFonts::system(11, QFont::DemiBold), Tone::paleGold, todayButton));
    todayButton->setFixedHeight(29);
    todayButton->setCursor(Qt::PointingHandCursor);
    todayButton->setAction([this] { goToToday(); });
    row->addWidget(todayButton, 0, Qt::AlignVCenter);

    // The button only starts a load; its results come back through the store's signals, so no sync
    // is needed here.
    row->addWidget(new NyroIconButton(QStringLiteral("arrow.clockwise"), false, QStringLiteral("Refresh calendar"),
                                      [store = m_store] { store->loadCalendar(); }, header),
                   0, Qt::AlignVCenter);
    return header;
}

QWidget *NyroCalendarView::buildWeekHeader()
{
    auto *header = new QWidget(m_calendar);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(weekHeaderSpacing);
    m_monthYear = new NyroTextLabel(QString(), NyroFonts::system(12, QFont::DemiBold), Tone::ivory, 1.0, header);
    row->addWidget(m_monthYear);
    row->addStretch(1);

    // This helper captures the local header and row by reference, which is fine because it runs
    // only during the build. The action inside outlives the build and so copies the offset.
    auto dayNavButton = [&](const QString &symbol, const QString &hint, int offset) {
        auto *button = new NyroSurfaceButton(NyroSurfaceButton::Surface::card, 9, header);
        auto *box = new QHBoxLayout(button);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(new NyroSymbolView(symbol, 11, Tone::ivory, 1.0, button), 0, Qt::AlignCenter);
        button->setFixedSize(27, 29);
        button->setTooltipKey(hint);
        button->setCursor(Qt::PointingHandCursor);
        button->setAction([this, offset] { navigate(offset); });
        row->addWidget(button);
    };
    // The chevrons mirror themselves in a right-to-left layout.
    dayNavButton(QStringLiteral("chevron.left"), QStringLiteral("Previous seven days"), -days);
    // A step as long as the strip means that consecutive windows neither overlap nor skip a day.
    dayNavButton(QStringLiteral("chevron.right"), QStringLiteral("Next seven days"), days);

    m_toggle = new NyroFilledCapsuleButton(QStringLiteral("plus"), QStringLiteral("New event"), 11,
                                           QMargins(12, 0, 12, 0), 29, header);
    // As wide for "Cancel" as for "New event": the chevrons beside it stay put.
    m_toggle->reserveWidthFor({QStringLiteral("New event"), QStringLiteral("Cancel")});
    // The flag is read at the click, so one button opens and cancels; sync changes its label and
    // symbol to match.
    m_toggle->setAction([this] {
        if (m_isCreating)
            closeForm();
        else
            beginEvent();
    });
    row->addWidget(m_toggle);
    return header;
}

QWidget *NyroCalendarView::buildStrip()
{
    auto *strip = new QWidget(m_calendar);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(stripSpacing);
    // The buttons are made once and reused: sync hands each one a new state when the window moves.
    for (int i = 0; i < days; ++i) {
        auto *button = new NyroCalendarDayButton(strip);
        // The day is taken from the button's state at the click. A date captured here would go
        // stale after the first navigation.
        connect(button, &QAbstractButton::clicked, this, [this, button] { pickDay(button->state().day); });
        row->addWidget(button, 1);
        m_dayButtons.append(button);
    }
    return strip;
}

QWidget *NyroCalendarView::buildAgenda()
{
    auto *agenda = new QWidget(m_calendar);
    auto *column = new QVBoxLayout(agenda);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(agendaSpacing);

    auto *title = new QHBoxLayout;
    m_dayTitle = new NyroTextLabel(QString(), NyroFonts::system(12, QFont::DemiBold), Tone::ivory, 1.0, agenda);
    m_count = new NyroTextLabel(QString(), NyroFonts::system(10), Tone::muted, 1.0, agenda);
    title->addWidget(m_dayTitle, 1);
    title->addWidget(m_count);
    column->addLayout(title);

    // The placeholder and the scroll area below share the same place with equal stretch;
    // syncAgenda shows one or the other. Its inner stretches centre the content vertically.
    m_empty = new QWidget(agenda);
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 0, 0, 0);
    empty->setSpacing(agendaSpacing);
    empty->addStretch(1);
    empty->addWidget(new NyroSymbolView(QStringLiteral("calendar.badge.plus"), 18, Tone::gold, 1.0, m_empty), 0,
                     Qt::AlignHCenter);
    auto *nothing = keyed(QStringLiteral("Nothing planned for this day"), NyroFonts::system(11, QFont::Medium),
                          Tone::muted, m_empty);
    nothing->setAlignment(Qt::AlignHCenter);
    empty->addWidget(nothing);
    auto *add = new NyroSurfaceButton(NyroSurfaceButton::Surface::none, 0, m_empty);
    auto *addRow = new QHBoxLayout(add);
    addRow->setContentsMargins(0, 0, 0, 0);
    addRow->addWidget(keyed(QStringLiteral("Add an event"), NyroFonts::system(10, QFont::DemiBold), Tone::paleGold, add));
    add->setCursor(Qt::PointingHandCursor);
    add->setAction([this] { beginEvent(); });
    empty->addWidget(add, 0, Qt::AlignHCenter);
    empty->addStretch(1);
    column->addWidget(m_empty, 1);

    m_scroll = new QScrollArea(agenda);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    // A thin indicator in place of the platform's scroll bar with its arrows.
    m_scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 5px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 0.45); border-radius: 2px; min-height: 18px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    NyroScrollColumn::fadeEdges(m_scroll);
    // Created without a parent because setWidget hands ownership to the scroll area.
    auto *canvas = new QWidget;
    m_rows = new QVBoxLayout(canvas);
    m_rows->setContentsMargins(0, 0, 0, 0);
    // The list is at least as tall as its rows: the scroll area then scrolls a full day instead of
    // stacking its rows over one another in the space left.
    m_rows->setSizeConstraint(QLayout::SetMinimumSize);
    m_rows->setSpacing(rowSpacing);
    // This stretch keeps a short list at the top. It must remain the last item: syncAgenda clears
    // rows until only it is left and inserts new ones before it.
    m_rows->addStretch(1);
    m_scroll->setWidget(canvas);
    canvas->setAutoFillBackground(false); // setWidget turns it on, which would paint over the glass
    column->addWidget(m_scroll, 1);
    return agenda;
}

QWidget *NyroCalendarView::buildAccess()
{
    auto *access = new QWidget(this);
    auto *column = new QVBoxLayout(access);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(new NyroSymbolView(QStringLiteral("calendar.badge.clock"), 25, Tone::paleGold, 1.0, access), 0,
                      Qt::AlignHCenter);
    auto *title = keyed(QStringLiteral("Your calendar, right in NYRO"), NyroFonts::system(13, QFont::DemiBold),
                        Tone::ivory, access);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    // Its text and colour are set by sync, since the message comes from the store and changes with
    // the access state.
    m_accessMessage = new QLabel(access);
    m_accessMessage->setWordWrap(true);
    m_accessMessage->setAlignment(Qt::AlignHCenter);
    m_accessMessage->setFont(NyroFonts::system(11));
    column->addWidget(m_accessMessage);
    m_accessButton = new NyroFilledCapsuleButton(QString(), QStringLiteral("Connect Calendar"), 11,
                                                 QMargins(15, 9, 15, 9), 0, access);
    // Acts on the key sync last gave the button, so the click does what the label says.
    m_accessButton->setAction([this] {
        if (m_accessKey == QStringLiteral("Open System Settings"))
            m_store->showCalendarPermissions();
        else
            m_store->requestCalendar();
    });
    column->addWidget(m_accessButton, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return access;
}

// --- Rendering

void NyroCalendarView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each showing asks for fresh events; changes arrive later through the store's signals.
    m_store->loadCalendar();
    // The window may have moved away from the picked day; the first visible day then takes its
    // place, so that the strip has a selected button.
    if (!weekDays().contains(m_selectedDay)) {
        m_selectedDay = m_store->calendarVisibleStart().toLocalTime().date();
        sync();
    }
}

void NyroCalendarView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        // The events themselves are unchanged, so without this syncAgenda would keep rows made for
        // the former language or palette.
        m_rowsBuilt = false;
        sync();
    }
    QWidget::changeEvent(event);
}

// Brings the widgets in line with the store, the picked day and the creating flag. It can run at
// any time after construction and repeatedly, since it derives everything from current state.
void NyroCalendarView::sync()
{
    const bool permitted = m_store->calendarPermission();
    m_access->setVisible(!permitted);
    m_calendar->setVisible(permitted);
    const bool light = NyroPalette::isLight(this);

    // Until the first load answers, access is not known yet: no invitation to connect meanwhile.
    m_accessButton->setVisible(!m_store->isCalendarLoading());
    if (!permitted) {
        QPalette palette = m_accessMessage->palette();
        palette.setColor(QPalette::WindowText, NyroPalette::muted(light));
        // Set on the label alone, so the palette change it causes goes to the label and does not
        // come back through this view's changeEvent.
        m_accessMessage->setPalette(palette);
        if (m_store->isCalendarLoading()) {
            m_accessMessage->setText(NyroLanguage::text(QStringLiteral("Loading your calendar…")));
            // The button is hidden during loading, so its key can wait for the sync that follows
            // the answer.
            return;
        }
        const auto &events = m_store->platform().eventStore;
        // The platform may have no event store; that counts as not denied and offers "Connect
        // Calendar".
        const bool denied = events && events->access() == NyroEventStore::Access::Denied;
        m_accessKey = denied ? QStringLiteral("Open System Settings") : QStringLiteral("Connect Calendar");
        m_accessButton->setKey(m_accessKey);
        m_accessMessage->setText(shownMessage(m_store->calendarMessage()));
        return;
    }

    const QLocale locale = NyroLanguage::currentLocale();
    const QList<QDate> week = weekDays();
    // With no valid day in the window there is no first or last to read, and the old heading
    // stays.
    if (!week.isEmpty())
        m_monthYear->setText(NyroCalendarDates::monthsOfWeek(week.first(), week.last(), locale));
    m_toggle->setSymbol(m_isCreating ? QStringLiteral("xmark") : QStringLiteral("plus"));
    m_toggle->setKey(m_isCreating ? QStringLiteral("Cancel") : QStringLiteral("New event"));
    // The form has its own filled "Save event"; leaving it is the quiet choice.
    m_toggle->setQuiet(m_isCreating);

    const QDate current = today();
    for (int i = 0; i < m_dayButtons.size(); ++i) {
        NyroCalendarDayButton *button = m_dayButtons.at(i);
        // A window cut short at the end of the date range leaves buttons without a day; they are
        // hidden and keep their old state.
        button->setVisible(i < week.size());
        if (i >= week.size())
            continue;
        const QDate day = week.at(i);
        // The values follow the field order of State. The dot uses the same overlap test as the
        // agenda, so an event across midnight marks both days.
        button->setState({day, NyroCalendarDates::shortWeekday(day, locale), NyroCalendarDates::dayOfMonth(day, locale),
                          NyroCalendarDates::fullDate(day, locale), day == m_selectedDay, day == current,
                          !NyroCalendarDates::eventsOn(m_store->calendarEvents(), day).isEmpty()});
    }

    m_agenda->setVisible(!m_isCreating);
    m_form->setVisible(m_isCreating);
    // The agenda is updated even while the form covers it, so it is current when the form closes.
    syncAgenda();
    syncForm();
}

// Updates the title and count each time, then rebuilds the rows only if needed. m_shownEvents is
// the list the present rows stand for and must change together with them.
void NyroCalendarView::syncAgenda()
{
    const QLocale locale = NyroLanguage::currentLocale();
    m_dayTitle->setText(NyroCalendarDates::weekdayMonthDay(m_selectedDay, locale));
    const QList<NyroEvent> events = NyroCalendarDates::eventsOn(m_store->calendarEvents(), m_selectedDay);
    const QString word = NyroLanguage::text(events.size() == 1 ? QStringLiteral("event") : QStringLiteral("events"));
    // The pattern is translated with its placeholders in place, so a language can put number and
    // word in its own order. They are not the %1 style that QString::arg fills, hence the
    // replacements: two events give "2 events".
    m_count->setText(NyroLanguage::text(QStringLiteral("%lld %@"))
                         .replace(QStringLiteral("%lld"), locale.toString(events.size()))
                         .replace(QStringLiteral("%@"), word));
    m_empty->setVisible(events.isEmpty());
    m_scroll->setVisible(!events.isEmpty());

    // Rows are rebuilt only when what they show changed: the minute's reload usually changes nothing.
    if (m_rowsBuilt && events == m_shownEvents)
        return;
    // Takes from the front until only the closing stretch remains.
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        if (QWidget *row = item->widget()) {
            // deleteLater waits for the event loop, so the row is hidden at once to keep it from
            // showing among the new ones.
            row->hide();
            row->deleteLater();
        }
        // takeAt passes ownership of the layout item to the caller; deleting it does not delete
        // the row widget.
        delete item;
    }
    // Inserting at the event's own index keeps the sorted order and leaves the stretch behind the
    // last row.
    for (int i = 0; i < events.size(); ++i)
        m_rows->insertWidget(i, new NyroEventRow(events.at(i), m_scroll->widget()));
    m_shownEvents = events;
    m_rowsBuilt = true;
}

// An empty identifier stands for having no default calendar.
QString NyroCalendarView::defaultCalendar() const
{
    const auto calendar = m_store->defaultCalendarForNewEvents();
    return calendar ? calendar->identifier : QString();
}

// Runs on each sync with permission, even while the form is hidden, so changes to the calendar
// list or message reach it without a separate connection.
void NyroCalendarView::syncForm()
{
    m_form->setCalendars(m_store->writableCalendars(), defaultCalendar());
    // An empty message is passed on as it is, without a translation lookup.
    m_form->render(m_selectedDay, m_store->calendarMessage().isEmpty() ? QString()
                                                                      : shownMessage(m_store->calendarMessage()));
}
