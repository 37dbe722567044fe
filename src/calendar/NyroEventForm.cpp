/*
 * Builds the form once in the constructor and from then on treats its widgets as the single store
 * of what was entered: the getters read them directly, and nothing is copied into members. The
 * constructor leaves the heading, the placeholder and the calendar list empty, so render and
 * setCalendars have to run before the form is complete. What the person does leaves through two
 * signals, edited for changes and saveRequested for the button or Return, and the receiver then
 * reads the values back through the getters.
 */
#include "calendar/NyroEventForm.h"

#include "calendar/NyroCalendarControls.h"
#include "calendar/NyroCalendarDates.h"
#include "core/NyroCalendarLabels.h"
#include "core/NyroLanguage.h"
#include "ui/NyroFonts.h"
#include "ui/NyroPalette.h"
#include "ui/NyroPicker.h"
#include "ui/NyroTextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// The system's orange, for the form's message.
QColor systemOrange(bool light)
{
    return light ? QColor(255, 149, 0) : QColor(255, 159, 10);
}
} // namespace

NyroEventForm::NyroEventForm(QWidget *parent) : NyroLiquidSurface(radius, false, parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);

    m_heading = new NyroTextLabel(QString(), NyroFonts::system(11, QFont::DemiBold), NyroPalette::Tone::ivory, 1.0, this);
    column->addWidget(m_heading);

    auto *fields = new QHBoxLayout;
    fields->setSpacing(spacing);
    auto *field = new NyroLiquidSurface(9, false, this);
    field->setFixedHeight(fieldHeight);
    auto *fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(10, 0, 10, 0);
    m_title = new QLineEdit(field);
    m_title->setFrame(false);
    m_title->setFont(NyroFonts::system(11));
    m_title->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_title->setAcceptDrops(false); // file drags belong to the panel's shelf, never to this field
    fieldRow->addWidget(m_title);
    fields->addWidget(field, 1);

    m_calendar = new NyroPicker(this);
    m_calendar->setFont(NyroFonts::system(11));
    m_calendar->setFixedSize(calendarWidth, fieldHeight);
    // Hidden until setCalendars is given at least one calendar, so the title field has the room
    // until then.
    m_calendar->setVisible(false);
    fields->addWidget(m_calendar);

    // On the same glass as the title, without the desktop's grey box.
    auto *timeField = new NyroLiquidSurface(9, false, this);
    timeField->setFixedSize(timeWidth, fieldHeight);
    auto *timeRow = new QHBoxLayout(timeField);
    timeRow->setContentsMargins(4, 0, 4, 0);
    m_time = new QTimeEdit(timeField);
    m_time->setFont(NyroFonts::system(11));
    m_time->setFrame(false);
    m_time->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_time->setAlignment(Qt::AlignCenter);
    m_time->setStyleSheet(QStringLiteral("QTimeEdit { background: transparent; }"));
    timeRow->addWidget(m_time);
    fields->addWidget(timeField);
    column->addLayout(fields);

    auto *choices = new QHBoxLayout;
    choices->setSpacing(spacing);
    auto *durationLabel = new NyroTextLabel(QString(), NyroFonts::system(10), NyroPalette::Tone::muted, 1.0, this);
    durationLabel->setKey(QStringLiteral("Duration"));
    choices->addWidget(durationLabel);
    m_duration = new NyroSegmentedChoice(
        {{QStringLiteral("30m"), 30}, {QStringLiteral("1h"), 60}, {QStringLiteral("2h"), 120}}, this);
    m_duration->setFixedWidth(durationWidth);
    m_duration->setValue(defaultDuration);
    choices->addWidget(m_duration);
    // The message takes the room between the choice and the button: the panel's height is fixed, and a
    // line under the form would squeeze the fields above it.
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setFont(NyroFonts::system(9));
    // Two lines of the label's own font plus 2 pixels of slack: a line spacing of 11 gives 24. It
    // has to follow setFont, since the height is measured from that font.
    m_message->setMaximumHeight(2 * QFontMetrics(m_message->font()).lineSpacing() + 2);
    m_message->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // The ignored width keeps a long message from widening the form; the label just gets the space
    // left over. Keeping its size while hidden leaves that space taken, so the save button stays
    // at the far end whether or not there is a message.
    QSizePolicy keepRoom = m_message->sizePolicy();
    keepRoom.setHorizontalPolicy(QSizePolicy::Ignored);
    keepRoom.setRetainSizeWhenHidden(true);
    m_message->setSizePolicy(keepRoom);
    choices->addWidget(m_message, 1);
    m_save = new NyroFilledCapsuleButton(QString(), QStringLiteral("Save event"), 11, QMargins(13, 0, 13, 0), 30, this);
    m_save->setAction([this] { emit saveRequested(); });
    // Starts disabled because the title starts empty; the textChanged connection below takes over
    // from here.
    m_save->setEnabled(false);
    choices->addWidget(m_save);
    column->addLayout(choices);


    // Return does not pass through the button, so saveRequested can arrive with a blank title and
    // the receiver has to check it.
    connect(m_title, &QLineEdit::returnPressed, this, &NyroEventForm::saveRequested);
    // textEdited reports typing but not setText or clear, so filling the title from code does not
    // emit edited.
    connect(m_title, &QLineEdit::textEdited, this, &NyroEventForm::edited);
    // Unlike the title's signal, timeChanged also fires when setTime changes the value from code,
    // so setTime and reset can emit edited too.
    connect(m_time, &QTimeEdit::timeChanged, this, &NyroEventForm::edited);
    connect(m_duration, &NyroSegmentedChoice::valueChanged, this, &NyroEventForm::edited);
    connect(m_calendar, &QComboBox::activated, this, &NyroEventForm::edited);
    // textChanged, not textEdited, because the button must also follow setTitle and reset. A title
    // of spaces alone counts as empty.
    connect(m_title, &QLineEdit::textChanged, this,
            [this] { m_save->setEnabled(!m_title->text().trimmed().isEmpty()); });
}

void NyroEventForm::reset(const QTime &time)
{
    m_title->clear();
    m_duration->setValue(defaultDuration);
    m_time->setTime(time);
}

// Language, layout direction and theme are read at the moment of the call, so a change in any of
// them reaches these texts and the message colour with the next render.
void NyroEventForm::render(const QDate &day, const QString &message)
{
    const QLocale locale = NyroLanguage::currentLocale();
    // The date goes in after translation, so each language can place %@ where its grammar wants
    // it.
    m_heading->setText(NyroLanguage::text(QStringLiteral("New event for %@"))
                           .replace(QStringLiteral("%@"), NyroCalendarDates::abbreviatedDate(day, locale)));
    m_title->setPlaceholderText(NyroLanguage::text(QStringLiteral("What's the event?")));
    m_time->setAccessibleName(NyroLanguage::text(QStringLiteral("Time")));
    m_calendar->setAccessibleName(NyroLanguage::text(QStringLiteral("Calendar")));
    m_calendar->setToolTip(NyroLanguage::text(QStringLiteral("Calendar")));
    m_calendar->setLayoutDirection(layoutDirection());
    m_time->setLocale(locale);
    m_time->setDisplayFormat(locale.timeFormat(QLocale::ShortFormat));

    m_message->setVisible(!message.isEmpty());
    m_message->setText(message);
    // Starts from the label's present palette so that the text colour is the one role replaced.
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, systemOrange(NyroPalette::isLight(this)));
    m_message->setPalette(palette);
}

void NyroEventForm::focusTitle()
{
    // The panel never takes the keyboard by hovering; opening the form is a click, so it may.
    if (QWidget *top = window(); top && top->isVisible())
        top->activateWindow();
    m_title->setFocus(Qt::OtherFocusReason);
}

// Gives up the title's focus alone; the time field and the picker keep theirs.
void NyroEventForm::releaseFocus()
{
    if (m_title->hasFocus())
        m_title->clearFocus();
}

QString NyroEventForm::title() const { return m_title->text(); }

void NyroEventForm::setTitle(const QString &title) { m_title->setText(title); }

QTime NyroEventForm::time() const { return m_time->time(); }

void NyroEventForm::setTime(const QTime &time) { m_time->setTime(time); }

int NyroEventForm::duration() const { return m_duration->value(); }

void NyroEventForm::setDuration(int minutes) { m_duration->setValue(minutes); }

// isHidden tells whether the label itself was hidden, so a message can still be read while the
// form or its window is not on screen.
QString NyroEventForm::message() const { return m_message->isHidden() ? QString() : m_message->text(); }

void NyroEventForm::setCalendars(const QList<NyroEventStore::Calendar> &calendars, const QString &preferred)
{
    // Read before the list is touched, because clear() below drops the current item and its
    // identifier with it.
    const QString chosen = calendar();
    // Each entry becomes "identifier, line break, name", so a renamed or reordered calendar counts
    // as a change as well as an added or removed one. When both lists match, the picker's items
    // are left alone.
    QStringList shown;
    for (int i = 0; i < m_calendar->count(); ++i)
        shown << m_calendar->itemData(i).toString() + QLatin1Char('\n') + m_calendar->itemText(i);
    const QHash<QString, QString> names = NyroCalendarLabels::shownNames(calendars);
    QStringList offered;
    for (const NyroEventStore::Calendar &c : calendars)
        offered << c.identifier + QLatin1Char('\n') + names.value(c.identifier);
    if (shown != offered) {
        m_calendar->clear();
        for (const NyroEventStore::Calendar &c : calendars)
            m_calendar->addItem(names.value(c.identifier), c.identifier);
    }
    m_calendar->setVisible(!calendars.isEmpty());
    // With B chosen and A and C now offered, B is not found and the preferred one is taken; if
    // that is missing too, setCalendar falls back to the first.
    if (!chosen.isEmpty() && m_calendar->findData(chosen) >= 0)
        setCalendar(chosen);
    else
        setCalendar(preferred);
}

// The identifier travels as item data beside the shown name. With no current item the data is
// invalid and converts to an empty string.
QString NyroEventForm::calendar() const { return m_calendar->currentData().toString(); }

// An unknown identifier selects the first calendar rather than none; an empty picker gets -1,
// which makes calendar() return an empty string.
void NyroEventForm::setCalendar(const QString &identifier)
{
    const int index = m_calendar->findData(identifier);
    m_calendar->setCurrentIndex(index >= 0 ? index : (m_calendar->count() > 0 ? 0 : -1));
}
