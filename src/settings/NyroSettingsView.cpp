/*
 * Builds the settings page, a scrolling column of two cards, and keeps its controls in step with
 * the store. An edit travels from a control's signal to a store setter; the store's stateChanged
 * then runs sync(), which writes the stored values back with the controls' signals blocked, so a
 * refresh is not mistaken for an edit. The calendar rows have a path of their own, from
 * calendarListChanged to syncCalendars(). English texts serve as keys: retranslate() writes the
 * pickers' and buttons' texts and ends in sync(). The cards have to be built before either runs,
 * since both use the controls the cards create.
 */
#include "settings/NyroSettingsView.h"

#include "core/NyroLanguage.h"
#include "core/NyroCalendarLabels.h"
#include "core/NyroStore.h"
#include "platform/NyroPasteboard.h"
#include "platform/NyroScreens.h"
#include "platform/NyroWindowSystem.h"
#include "platform/NyroWorkspace.h"
#include "settings/NyroSettingsCard.h"
#include "ui/NyroClampedText.h"
#include "ui/NyroClearButton.h"
#include "ui/NyroFonts.h"
#include "ui/NyroPicker.h"
#include "ui/NyroPushButton.h"
#include "ui/NyroSectionHeading.h"
#include "ui/NyroSlider.h"
#include "ui/NyroScrollColumn.h"
#include "ui/NyroSwitch.h"
#include "ui/NyroTextField.h"
#include "ui/NyroTextLabel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardPaths>
#include <QVBoxLayout>

using Tone = NyroPalette::Tone;

namespace {
// Each string is the translation key, the tag kept as item data and the value handed to the store.
// retranslate() matches them to the picker's items by position, so the order here has to be the
// order in which buildCard() adds them.
const QStringList appearanceOptions{QStringLiteral("Automatic"), QStringLiteral("Light"), QStringLiteral("Dark")};

// Controls are the "small" size of the design.
QFont controlFont() { return NyroFonts::system(11); }

// Selects by item data, not by shown text, so it works in any language. The comparison is exact
// and against strings, so numeric choices have to be stored as strings too. A tag that is not
// listed makes findData() return -1, which leaves the picker with nothing selected.
void selectTag(QComboBox *picker, const QString &tag)
{
    const QSignalBlocker quiet(picker);
    picker->setCurrentIndex(picker->findData(tag));
}
// A calendar's colour beside its name; gold for a calendar that names none, as in the Calendar tab.
class CalendarDot : public QWidget {
public:
    static constexpr int size = 8;
    CalendarDot(const QColor &colour, QWidget *parent) : QWidget(parent), m_colour(colour) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // A colour string that could not be parsed arrives here as an invalid QColor, and painting
        // with that would not give the gold fallback by itself.
        p.setBrush(m_colour.isValid() ? m_colour : NyroPalette::gold());
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_colour;
};
} // namespace

// Both cards and the skipped-entries line are created before retranslate() and sync() are called,
// because those two dereference the controls. The store connections use this view as their
// receiver, so Qt drops them when the view is destroyed.
NyroSettingsView::NyroSettingsView(NyroStore *store, QWidget *parent) : QWidget(parent), m_store(store)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(new NyroSectionHeading(QStringLiteral("Settings"),
                                             QStringLiteral("Personalize your DALMEROT NYRO experience."), this),
                      0, Qt::AlignLeading);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The viewport is a widget of its own with its own fill, so clearing the canvas further down
    // would not be enough to let the glass through.
    scroll->viewport()->setAutoFillBackground(false);
    // A slim indicator without arrows, readable on both appearances.
    scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 6px; background: transparent; margin: 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 0.45); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    NyroScrollColumn::fadeEdges(scroll);
    // Has no parent until setWidget() below, which hands its ownership to the scroll area.
    auto *canvas = new QWidget;
    auto *stack = new QVBoxLayout(canvas);
    stack->setContentsMargins(0, 0, 0, bottomPadding);
    stack->addWidget(buildCard());
    stack->addWidget(buildCalendarsCard());
    // Below the card, only when the settings file held list entries Nyro could not read.
    m_skippedEntries = new NyroClampedText(2, NyroFonts::system(10), Tone::muted, canvas);
    m_skippedEntries->setObjectName(QStringLiteral("skippedEntries"));
    stack->addWidget(m_skippedEntries);
    // The canvas is stretched to the viewport's height; this takes up the spare space so the cards
    // keep their natural height at the top.
    stack->addStretch(1);
    // Comes after the layout is installed and filled: QScrollArea expects the widget to have its
    // layout when it is handed over.
    scroll->setWidget(canvas);
    // setWidget() turns the fill on; the panel's glass must show around the card's corners.
    canvas->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    connect(m_store, &NyroStore::stateChanged, this, &NyroSettingsView::sync);
    connect(m_store, &NyroStore::calendarListChanged, this, &NyroSettingsView::syncCalendars);
    retranslate();
    sync();
}

// The card, rows top to bottom:
//
//     Appearance / Follow ...                        [Automatic v]
//     ----------------------------------------------------------
//     Language / Automatic follows ...               [Automatic   v]
//     ----------------------------------------------------------
//     Show on / The monitor the panel sits on        [Primary monitor v]
//     Over full-screen windows, Over the top bar           ( o)
//     ----------------------------------------------------------
//     Open on hover, Live preview                          (o )
//     Reminders / For events without ...            [Off v]
//     Focus -> DND                                         (o )
//     Apple Shortcuts                                [Open Shortcuts…]
//     Clipboard history, Launch at login                   (o )
//     Ignored players                                [firefox, …  ]
//     Software updates                               [Check for Updates…]
//     ----------------------------------------------------------
//     Compact width (or Built-in notch)              [---o---] 240 pt
//     Close delay                                    [--o----] 0.4 s
QWidget *NyroSettingsView::buildCard()
{
    auto *card = new NyroSettingsCard;
    // Installed on the card before the first addRow(), which finds this layout again through
    // card->layout().
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    rows->setSpacing(rowSpacing);

    m_appearance = makePicker(QStringLiteral("appearance"), pickerWidth, card);
    // Text and data start out equal. retranslate() later replaces the text alone, so choosing the
    // dark mode stores "Dark" whatever language the item is shown in.
    for (const QString &option : appearanceOptions)
        m_appearance->addItem(option, option);
    // QComboBox emits activated only for a choice made by the user, so selecting an item from
    // sync() does not come back here as an edit.
    connect(m_appearance, &QComboBox::activated, this,
            [this](int index) { m_store->setAppearance(m_appearance->itemData(index).toString()); });
    addRow(card, settingsLabel(QStringLiteral("Appearance"), QStringLiteral("Follow macOS or choose a mode"), card),
           m_appearance);
    rows->addWidget(new NyroSettingsDivider(card));

    // Each language is written in its own script, whatever the panel's language.
    m_language = makePicker(QStringLiteral("language"), pickerWidth, card);
    m_language->setAccessibleName(QStringLiteral("Language"));
    // Has to stay the first item: retranslate() translates the item at index 0 and leaves the
    // language names after it alone.
    m_language->addItem(NyroLanguage::automatic, NyroLanguage::automatic);
    for (const QString &code : NyroLanguage::codes())
        m_language->addItem(NyroLanguage::displayName(code), code);
    connect(m_language, &QComboBox::activated, this,
            [this](int index) { m_store->setLanguageSelection(m_language->itemData(index).toString()); });
    addRow(card, settingsLabel(QStringLiteral("Language"), QStringLiteral("Automatic follows macOS's preferred language"),
                               card),
           m_language);
    rows->addWidget(new NyroSettingsDivider(card));

    // The monitors by the names the desktop gives them, as its display settings show them.
    m_showOn = makePicker(QStringLiteral("showOn"), pickerWidth, card);
    // The list is still empty here; fillShowOn() fills it from retranslate() and again whenever
    // the monitors change. The data passed on is the tag, with its prefix for a named monitor, not
    // the text on show.
    connect(m_showOn, &QComboBox::activated, this,
            [this](int index) { m_store->setShowOn(m_showOn->itemData(index).toString()); });
    if (const auto &screens = m_store->platform().screens)
        connect(screens.get(), &NyroScreens::changed, this, &NyroSettingsView::fillShowOn);
    addRow(card, settingsLabel(QStringLiteral("Show on"), QStringLiteral("The monitor the panel sits on"), card),
           m_showOn);
    rows->addWidget(new NyroSettingsDivider(card));
    m_showOverFullScreen = addSwitch(card, QStringLiteral("showOverFullScreen"), QStringLiteral("Over full-screen windows"),
                                     QStringLiteral("Show the notch over a full-screen program instead of hiding it"),
                                     &NyroStore::setShowOverFullScreen);
    m_overTopBar = addSwitch(card, QStringLiteral("overTopBar"), QStringLiteral("Over the top bar"),
                             QStringLiteral("Place the notch over the desktop's top bar instead of below it"),
                             &NyroStore::setOverTopBar);
    // Only where the panel can be a layer surface of the compositor; read at the next start.
    if (NyroWindowSystem::canBeLayerSurface()) {
        // The only switch that is created conditionally, which is why sync() tests its switches
        // for null.
        m_useXWayland = addSwitch(card, QStringLiteral("useXWayland"), QStringLiteral("Use XWayland"),
                                  QStringLiteral("Run the panel as an X11 window from the next start"),
                                  &NyroStore::setUseXWayland);
    }
    rows->addWidget(new NyroSettingsDivider(card));

    m_openOnHover = addSwitch(card, QStringLiteral("openOnHover"), QStringLiteral("Open on hover"),
                              QStringLiteral("Move your pointer to the top-center notch"), &NyroStore::setOpenOnHover);
    m_showNotchActivity = addSwitch(card, QStringLiteral("showNotchActivity"), QStringLiteral("Live preview in notch"),
                                    QStringLiteral("Show music, Focus and other active status before hovering"),
                                    &NyroStore::setShowNotchActivity);
    m_defaultReminder = makePicker(QStringLiteral("defaultReminder"), pickerWidth, card);
    // The texts are left empty for retranslate(), which derives them from the minutes in the data.
    // The minutes are kept as a string because selectTag() looks for a string; toInt() below turns
    // the choice back into a number.
    for (int minutes : NyroStore::defaultReminderChoices)
        m_defaultReminder->addItem(QString(), QString::number(minutes));
    connect(m_defaultReminder, &QComboBox::activated, this,
            [this](int index) { m_store->setDefaultReminder(m_defaultReminder->itemData(index).toInt()); });
    addRow(card, settingsLabel(QStringLiteral("Reminders"), QStringLiteral("For events without a reminder of their own"),
                               card),
           m_defaultReminder);
    m_useSystemDoNotDisturb = addSwitch(card, QStringLiteral("useSystemDoNotDisturb"),
                                        QStringLiteral("Focus → Do Not Disturb"),
                                        QStringLiteral("Requires two Apple Shortcuts. See Focus → Set up"),
                                        &NyroStore::setUseSystemDoNotDisturb);
    m_openShortcuts = makeButton(QStringLiteral("openShortcuts"), QStringLiteral("Open Shortcuts…"), card);
    connect(m_openShortcuts, &QPushButton::clicked, this, &NyroSettingsView::openShortcutsFolder);
    addRow(card, settingsLabel(QStringLiteral("Apple Shortcuts"),
                               QStringLiteral("Configure NYRO - Focus On / NYRO - Focus Off"), card),
           m_openShortcuts);
    m_clipboardEnabled = addSwitch(card, QStringLiteral("clipboardEnabled"), QStringLiteral("Clipboard history"),
                                   QStringLiteral("Off by default. Stored in memory only"),
                                   &NyroStore::setClipboardEnabled);
    // Window classes as xprop shows them (WM_CLASS), in any case, applied when the field is left.
    m_clipboardNeverFrom = new NyroTextField(card);
    m_clipboardNeverFrom->setObjectName(QStringLiteral("clipboardNeverFrom"));
    m_clipboardNeverFrom->setFont(controlFont());
    m_clipboardNeverFrom->setFixedWidth(pickerWidth);
    NyroClearButton::enable(m_clipboardNeverFrom, m_store->platform().workspace.get());
    // QLineEdit emits this on Return and when the field loses focus, so a half-typed name does not
    // reach the store with each keystroke.
    connect(m_clipboardNeverFrom, &QLineEdit::editingFinished, this, [this] {
        // Cuts at commas and trims the pieces: "KeePassXC , gnome-terminal" becomes two names
        // without spaces. Blank pieces are not filtered here, so "a,,b" hands the store three
        // entries, the middle one empty.
        QStringList names;
        for (const QString &name : m_clipboardNeverFrom->text().split(u','))
            names.append(name.trimmed());
        m_store->setClipboardNeverFrom(names);
    });
    // A Wayland compositor's clipboard names no owner: the names are kept for a start on X11 but do nothing here.
    const bool namesOwners = !m_store->platform().pasteboard || m_store->platform().pasteboard->namesOwners();
    // Without any pasteboard the field stays enabled; only a pasteboard that reports no owners
    // turns it off. This is decided once, when the card is built, along with the detail text
    // below.
    m_clipboardNeverFrom->setEnabled(namesOwners);
    addRow(card, settingsLabel(QStringLiteral("Never capture from"),
                               namesOwners ? QStringLiteral("Copies from these programs are never kept. Separate names with commas")
                                           : QStringLiteral("Wayland does not say which program made a copy, so none can be left out"),
                               card),
           m_clipboardNeverFrom);
    m_startAtLogin = addSwitch(card, QStringLiteral("startAtLogin"), QStringLiteral("Launch at login"),
                               QStringLiteral("Start NYRO when you sign in to macOS"), &NyroStore::setStartAtLogin);

    // Names as the person knows them (a player's own name or its bus name), applied when the field is left.
    m_ignoredPlayers = new NyroTextField(card);
    m_ignoredPlayers->setObjectName(QStringLiteral("ignoredPlayers"));
    m_ignoredPlayers->setFont(controlFont());
    m_ignoredPlayers->setFixedWidth(pickerWidth);
    NyroClearButton::enable(m_ignoredPlayers, m_store->platform().workspace.get());
    // Works as the field above does: the whole list is replaced when editing ends, and sync()
    // leaves the text alone while the field has focus.
    connect(m_ignoredPlayers, &QLineEdit::editingFinished, this, [this] {
        QStringList names;
        for (const QString &name : m_ignoredPlayers->text().split(u','))
            names.append(name.trimmed());
        m_store->setIgnoredPlayers(names);
    });
    addRow(card, settingsLabel(QStringLiteral("Ignored players"),
                               QStringLiteral("Never show or control these players. Separate names with commas"), card),
           m_ignoredPlayers);

    m_checkForUpdates = makeButton(QStringLiteral("checkForUpdates"), QStringLiteral("Check for Updates…"), card);
    // The store's checkForUpdates is a callable that may be empty. sync() disables the button in
    // that case, but only as of its last run, so the click tests it again before calling.
    connect(m_checkForUpdates, &QPushButton::clicked, this, [this] {
        if (m_store->checkForUpdates)
            m_store->checkForUpdates();
    });
    // The detail is left empty and its label kept in m_updatesDetail, because sync() picks one of
    // two texts depending on whether updates can be checked.
    addRow(card, settingsLabel(QStringLiteral("Software updates"), QString(), card, nullptr, &m_updatesDetail),
           m_checkForUpdates);
    rows->addWidget(new NyroSettingsDivider(card));

    // The notch row: the notch's measured size, or the width of the imitated one.
    auto *notchControl = new QWidget(card);
    auto *notchLine = new QHBoxLayout(notchControl);
    notchLine->setContentsMargins(0, 0, 0, 0);
    notchLine->setSpacing(valueSpacing);
    // The slider counts in tens of points, so its limits are steps as well: step 24 stands for a
    // width of 240.
    m_compactWidth = makeSlider(QStringLiteral("compactWidth"), compactWidthMinimum, compactWidthMaximum, notchControl);
    // valueChanged also fires during a drag, so the store follows the handle as it moves. The
    // factor of 10 is the inverse of the division in sync().
    connect(m_compactWidth, &QSlider::valueChanged, this, [this](int step) { m_store->setCompactWidth(step * 10); });
    m_notchValue = makeValue(notchControl, false);
    notchLine->addWidget(m_compactWidth);
    notchLine->addWidget(m_notchValue);
    // Title and detail are empty here because sync() sets both, according to whether the store
    // reports a built-in notch.
    addRow(card, settingsLabel(QString(), QString(), card, &m_notchTitle, &m_notchDetail), notchControl);

    auto *delayControl = new QWidget(card);
    auto *delayLine = new QHBoxLayout(delayControl);
    delayLine->setContentsMargins(0, 0, 0, 0);
    delayLine->setSpacing(valueSpacing);
    // The slider counts in tenths of a second, since QSlider holds only whole numbers.
    m_closeDelay = makeSlider(QStringLiteral("secondsSinceHover"), closeDelayMinimum, closeDelayMaximum, delayControl);
    // Step 4 becomes 0.4 s. Dividing by 10.0 rather than 10 keeps the fraction; whole-number
    // division would turn it into 0.
    connect(m_closeDelay, &QSlider::valueChanged, this,
            [this](int step) { m_store->setSecondsSinceHover(step / 10.0); });
    m_closeDelayValue = makeValue(delayControl, false);
    delayLine->addWidget(m_closeDelay);
    delayLine->addWidget(m_closeDelayValue);
    addRow(card, settingsLabel(QStringLiteral("Close delay"), QStringLiteral("After the pointer leaves the panel"), card),
           delayControl);
    return card;
}

// Stacks a title over a detail line and returns the pair as one widget for addRow(). Both texts
// are passed as keys, and retranslate() does not touch these labels. The last two arguments are
// optional outputs for rows whose texts change later, such as the notch row; the labels stay owned
// by the returned widget.
QWidget *NyroSettingsView::settingsLabel(const QString &title, const QString &detail, QWidget *parent,
                                         NyroTextLabel **titleLabel, NyroTextLabel **detailLabel)
{
    auto *label = new QWidget(parent);
    // Ignoring the width hint keeps a long translation from widening the card: the label takes
    // what the control leaves over instead of demanding room for its full text.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *stack = new QVBoxLayout(label);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(labelSpacing);
    auto *top = new NyroTextLabel(QString(), NyroFonts::system(12, QFont::Medium), Tone::ivory, 1.0, label);
    top->setKey(title);
    auto *bottom = new NyroTextLabel(QString(), NyroFonts::system(10), Tone::muted, 1.0, label);
    bottom->setKey(detail);
    stack->addWidget(top);
    stack->addWidget(bottom);
    if (titleLabel)
        *titleLabel = top;
    if (detailLabel)
        *detailLabel = bottom;
    return label;
}

// Every calendar with a switch that shows or hides it, in the calendar's own name and colour:
//
//     Calendars / Shown in the Calendar tab
//     (o) Personal                                        (o )
//     (o) Team                                            ( o)
QWidget *NyroSettingsView::buildCalendarsCard()
{
    m_calendarsCard = new NyroSettingsCard;
    m_calendarRows = new QVBoxLayout(m_calendarsCard);
    m_calendarRows->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    m_calendarRows->setSpacing(rowSpacing);
    // The heading has to remain item 0 of this layout, because syncCalendars() clears everything
    // from index 1 on.
    m_calendarRows->addWidget(settingsLabel(QStringLiteral("Calendars"), QStringLiteral("Shown in the Calendar tab"),
                                            m_calendarsCard));
    syncCalendars();
    return m_calendarsCard;
}

// Works in two steps: the rows are rebuilt only if the list of calendars differs from the one last
// shown, then the switches are set from the store's hidden set in either case. Leaving the rows in
// place when the list is unchanged keeps the switches, and the keyboard focus on them, alive.
void NyroSettingsView::syncCalendars()
{
    const QList<NyroEventStore::Calendar> calendars = m_store->calendarList();
    m_calendarsCard->setVisible(!calendars.isEmpty());
    // The flag marks the first run as work to do even if the list equals the still empty
    // m_shownCalendars.
    if (!m_calendarsBuilt || calendars != m_shownCalendars) {
        // Item 0 is the heading and stays. Taking an item moves the later ones up, so index 1 is
        // the next row each time.
        while (m_calendarRows->count() > 1) {
            QLayoutItem *item = m_calendarRows->takeAt(1);
            if (QLayout *row = item->layout()) {
                // Deleting a layout does not delete the widgets in it: they are children of the
                // card. Without this inner loop the old dots, names and switches would stay on the
                // card after their row is gone.
                while (QLayoutItem *inner = row->takeAt(0)) {
                    // Deferred rather than immediate, so that a rebuild reached from a switch's
                    // own toggled signal does not destroy the switch while it is still emitting.
                    if (QWidget *widget = inner->widget())
                        widget->deleteLater();
                    delete inner;
                }
            }
            delete item;
        }
        // Two calendars of one name show where each lives, and in colours of their own.
        const QHash<QString, QString> names = NyroCalendarLabels::shownNames(calendars);
        const QHash<QString, QString> colours = NyroCalendarLabels::shownColours(calendars);
        for (const NyroEventStore::Calendar &calendar : calendars) {
            auto *row = new QHBoxLayout;
            row->setSpacing(minimumGap);
            // An identifier without a usable colour gives an invalid QColor here, which
            // CalendarDot paints gold.
            row->addWidget(new CalendarDot(QColor::fromString(colours.value(calendar.identifier)), m_calendarsCard));
            // The calendar's own name, as its owner wrote it.
            auto *name = new NyroTextLabel(names.value(calendar.identifier), NyroFonts::system(12, QFont::Medium),
                                           Tone::ivory, 1.0, m_calendarsCard);
            // As in settingsLabel(), a long calendar name must not push the switch out or widen
            // the card.
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(name, 1);
            auto *toggle = new NyroSwitch(QString(), m_calendarsCard);
            toggle->setFocusPolicy(Qt::TabFocus);
            // The identifier travels in the object name; the loop at the end of this method cuts
            // the prefix off again to find which calendar a switch belongs to. The two spellings
            // of the prefix have to agree.
            toggle->setObjectName(QStringLiteral("calendar:") + calendar.identifier);
            toggle->setAccessibleName(calendar.title);
            // The store pointer and the identifier are copied into the lambda, because the
            // calendar reference is gone once this method returns. The meaning flips on the way:
            // the switch says shown, the store records hidden, so switching off passes true.
            connect(toggle, &NyroSwitch::toggled, this, [store = m_store, id = calendar.identifier](bool shown) {
                store->setCalendarHidden(id, !shown);
            });
            row->addWidget(toggle);
            m_calendarRows->addLayout(row);
        }
        m_shownCalendars = calendars;
        m_calendarsBuilt = true;
    }
    // After a rebuild the old switches are still children of the card until the event loop deletes
    // them, so they are visited too. That has no effect on the store, as their signals are blocked
    // while they are set.
    for (NyroSwitch *toggle : m_calendarsCard->findChildren<NyroSwitch *>()) {
        const QString id = toggle->objectName().mid(QStringLiteral("calendar:").size());
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(!m_store->hiddenCalendars().contains(id));
    }
}

// Puts the label and the control on one line at the bottom of the card. The label has the stretch,
// so the control sits at the trailing edge at its own width. The cast is unchecked: the card must
// already have a QVBoxLayout.
void NyroSettingsView::addRow(QWidget *card, QWidget *label, QWidget *control)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(minimumGap);
    row->addWidget(label, 1, Qt::AlignVCenter);
    row->addWidget(control, 0, Qt::AlignVCenter);
    static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
}

// Creates a switch with its label row and wires it to a boolean setter of the store. The switch
// starts off whatever is stored; the caller keeps the pointer so that sync() can set it, and a new
// switch therefore needs an entry in the table there.
NyroSwitch *NyroSettingsView::addSwitch(QWidget *card, const QString &name, const QString &title,
                                                const QString &detail, void (NyroStore::*setter)(bool))
{
    auto *toggle = new NyroSwitch(QString(), card);
    toggle->setFocusPolicy(Qt::TabFocus);
    toggle->setObjectName(name);
    // The store, not `this`: GCC 12's vptr check misreads a captured `this` in a lambda that calls through a
    // member pointer, and would stop the sanitized build here.
    connect(toggle, &NyroSwitch::toggled, this, [store = m_store, setter](bool on) { (store->*setter)(on); });
    addRow(card, settingsLabel(title, detail, card), toggle);
    return toggle;
}

// Leaves the button without text and keeps the key in its textKey property. The text appears only
// when retranslate() handles the button, so a new button has to join the list there.
QPushButton *NyroSettingsView::makeButton(const QString &name, const QString &key, QWidget *parent)
{
    auto *button = new NyroPushButton(parent);
    button->setObjectName(name);
    button->setProperty("textKey", key);
    button->setFont(controlFont());
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QComboBox *NyroSettingsView::makePicker(const QString &name, int width, QWidget *parent)
{
    auto *picker = new NyroPicker(parent);
    picker->setObjectName(name);
    picker->setFont(controlFont());
    picker->setFixedWidth(width);
    picker->setCursor(Qt::PointingHandCursor);
    return picker;
}

// The limits are in slider steps, not in points or seconds; the callers convert. Single step and
// page step are both 1, so a page key or a click beside the handle moves no further than an arrow
// key.
QSlider *NyroSettingsView::makeSlider(const QString &name, int minimum, int maximum, QWidget *parent)
{
    auto *slider = new NyroSlider(parent);
    slider->setObjectName(name);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setFixedWidth(sliderWidth);
    slider->setCursor(Qt::PointingHandCursor);
    return slider;
}

NyroTextLabel *NyroSettingsView::makeValue(QWidget *parent, bool emphasised)
{
    auto *value = new NyroTextLabel(parent);
    value->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Must precede the measuring below, which uses the font this sets.
    setValueStyle(value, emphasised);
    // As wide as the widest figure, so the two sliders line up whatever their values.
    const QFontMetrics fm(value->font());
    // The widest sample plus two pixels. It is a minimum, not a fixed width, so the longer text of
    // a built-in notch is not held to it.
    value->setMinimumWidth(qMax(fm.horizontalAdvance(QStringLiteral("000 px")), fm.horizontalAdvance(QStringLiteral("0.00 s"))) + 2);
    return value;
}

void NyroSettingsView::setValueStyle(NyroTextLabel *value, bool emphasised)
{
    // Only on a real change: a new font re-measures the row, and this runs on every store change.
    const QFont font = NyroFonts::system(10, emphasised ? QFont::Medium : QFont::Normal);
    if (value->font() != font)
        value->setFont(font);
    value->setTone(emphasised ? Tone::paleGold : Tone::muted);
}

// Shows a delay with one decimal if it lies on a slider step and with two otherwise. For 0.4 the
// tenths are 4, the distance to the nearest step is 0 and the result is "0.4 s"; for 0.42 they are
// 4.2, the distance is 0.2 and the result is "0.42 s".
QString NyroSettingsView::closeDelayText(double seconds)
{
    // Not a translated text: the same figure and unit in every language. One decimal as the slider
    // steps, two when the delay is finer (0.42 s by default), so the figure never rounds the truth.
    const double tenths = seconds * 10;
    // The small tolerance absorbs binary rounding: a delay such as 0.3 has no exact double, so an
    // exact comparison with the step could fail.
    return QString::asprintf(qAbs(tenths - qRound(tenths)) < 0.005 ? "%.1f s" : "%.2f s", seconds);
}

QString NyroSettingsView::builtInNotchText(double width, double height)
{
    // Whole points, fractions dropped; the placeholders are filled in order, width first.
    QString text = NyroLanguage::text(QStringLiteral("%lld × %lld pt"));
    // Each pass replaces the first placeholder still left, so the second pass finds the one for
    // the height: 185.5 by 32.9 gives "185 × 32 pt".
    for (const double value : {width, height}) {
        // A translation that lacks a placeholder simply loses that figure; the 4 below is the
        // length of "%lld".
        const qsizetype at = text.indexOf(QStringLiteral("%lld"));
        if (at >= 0)
            text.replace(at, 4, QString::number(qint64(value)));
    }
    return text;
}

QString NyroSettingsView::compactWidthText(int width)
{
    return NyroLanguage::text(QStringLiteral("%lld pt")).replace(QStringLiteral("%lld"), QString::number(width));
}

QString NyroSettingsView::notchTitle() const { return m_notchTitle->shownText(); }
QString NyroSettingsView::notchValue() const { return m_notchValue->shownText(); }
QString NyroSettingsView::closeDelayValue() const { return m_closeDelayValue->shownText(); }
QString NyroSettingsView::updatesDetail() const { return m_updatesDetail->shownText(); }

void NyroSettingsView::openShortcutsFolder() { m_store->openSystemFocusSetup(); }

// Rebuilds the monitor list from nothing: the two fixed choices, the connected monitors, then a
// chosen one that is absent. It runs when the monitors change, when the language changes, and from
// sync() if the stored choice is not listed.
void NyroSettingsView::fillShowOn()
{
    // Clearing and refilling changes the current index several times; none of these passing states
    // should be announced.
    const QSignalBlocker quiet(m_showOn);
    m_showOn->clear();
    m_showOn->addItem(NyroLanguage::text(QStringLiteral("Primary monitor")), NyroStore::showOnPrimary);
    m_showOn->addItem(NyroLanguage::text(QStringLiteral("Monitor with the pointer")), NyroStore::showOnPointer);
    QStringList names;
    // Without a screens service the list still holds the two fixed choices and any monitor already
    // chosen.
    if (const auto &screens = m_store->platform().screens) {
        for (const NyroScreenInfo &screen : screens->screens())
            names.append(screen.name);
    }
    // A chosen monitor that is unplugged stays chosen, and listed, until it returns.
    const QString chosen = m_store->showOn();
    // Only a choice with the monitor prefix names a monitor; the text after the prefix is compared
    // with the connected names. This also guarantees that selectTag() below finds such a choice.
    if (chosen.startsWith(NyroStore::showOnMonitorPrefix) && !names.contains(chosen.mid(NyroStore::showOnMonitorPrefix.size())))
        names.append(chosen.mid(NyroStore::showOnMonitorPrefix.size()));
    // The text is the bare name, the data the prefixed tag the store keeps. Two monitors of the
    // same name get the same tag, and selectTag() then picks the first.
    for (const QString &name : names)
        m_showOn->addItem(name, NyroStore::showOnMonitorPrefix + name);
    // clear() dropped the selection, so it has to be restored from the store.
    selectTag(m_showOn, chosen);
}

// Replaces shown texts and leaves the item data alone, so the selections survive a change of
// language. The monitor picker is the exception: it is refilled, and reselected, as a whole.
void NyroSettingsView::retranslate()
{
    fillShowOn();
    for (int i = 0; i < appearanceOptions.size(); ++i)
        m_appearance->setItemText(i, NyroLanguage::text(appearanceOptions[i]));
    m_language->setItemText(0, NyroLanguage::text(NyroLanguage::automatic));
    // The minutes are read back from the item data, so the texts do not depend on the order of the
    // choices. Zero reads as "Off"; other values go through counted(), which gets the number along
    // with the key.
    for (int i = 0; i < m_defaultReminder->count(); ++i) {
        const int minutes = m_defaultReminder->itemData(i).toInt();
        m_defaultReminder->setItemText(i, minutes == 0 ? NyroLanguage::text(QStringLiteral("Off"))
                                                       : NyroLanguage::counted(QStringLiteral("%lld min before"), minutes));
    }
    for (QPushButton *button : {m_openShortcuts, m_checkForUpdates})
        button->setText(NyroLanguage::text(button->property("textKey").toString()));
    sync(); // the counted texts of the notch row
}

// Copies the store's state into the controls and never writes to the store. It runs on every
// stateChanged, including those caused by these same controls, so what is being dragged or typed
// is left alone. The calendar switches are not handled here but in syncCalendars().
void NyroSettingsView::sync()
{
    selectTag(m_appearance, m_store->appearance());
    // An unknown stored selection reads as "Automatic", as it behaves.
    const QString selection = m_store->languageSelection();
    selectTag(m_language, m_language->findData(selection) >= 0 ? selection : NyroLanguage::automatic);
    // Covers a monitor chosen elsewhere that the picker does not list yet: refilling adds it, so
    // the selection below finds it.
    if (m_showOn->findData(m_store->showOn()) < 0)
        fillShowOn();
    selectTag(m_showOn, m_store->showOn());
    selectTag(m_defaultReminder, QString::number(m_store->defaultReminder()));

    // Pairs each switch with its stored value. A switch missing from this table would not follow
    // the store.
    const std::pair<NyroSwitch *, bool> switches[] = {
        {m_showOverFullScreen, m_store->showOverFullScreen()},
        {m_overTopBar, m_store->overTopBar()},
        {m_useXWayland, m_store->useXWayland()},
        {m_openOnHover, m_store->openOnHover()},
        {m_showNotchActivity, m_store->showNotchActivity()},
        {m_useSystemDoNotDisturb, m_store->useSystemDoNotDisturb()},
        {m_clipboardEnabled, m_store->clipboardEnabled()},
        {m_startAtLogin, m_store->startAtLogin()},
    };
    for (const auto &[toggle, on] : switches) {
        // The XWayland switch exists only where buildCard() found that the panel can be a layer
        // surface.
        if (!toggle)
            continue;
        // Unblocked, setChecked() would emit toggled and send the value straight back through the
        // store's setter.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(on);
    }

    // Not while the person is typing: the list is theirs until they leave the field.
    if (!m_clipboardNeverFrom->hasFocus())
        m_clipboardNeverFrom->setTextAtStart(m_store->clipboardNeverFrom().join(QStringLiteral(", ")));
    if (!m_ignoredPlayers->hasFocus())
        m_ignoredPlayers->setTextAtStart(m_store->ignoredPlayers().join(QStringLiteral(", ")));

    // The conversion asks whether the callable is set; it does not run the check.
    const bool updates = bool(m_store->checkForUpdates);
    m_checkForUpdates->setEnabled(updates);
    m_updatesDetail->setKey(updates ? QStringLiteral("Check for new versions of Dalmerot Nyro")
                                    : QStringLiteral("Configure the signed update feed to enable updates"));

    // A measured notch leaves no width to choose, so the slider is hidden and the value shows the
    // size instead. Both branches set the title, detail, style and slider visibility in full, so
    // the row can change from one form to the other between two calls.
    if (const auto notch = m_store->nativeNotchSize()) {
        m_notchTitle->setKey(QStringLiteral("Built-in notch"));
        m_notchDetail->setKey(QStringLiteral("Automatically matches this Mac's camera notch"));
        m_compactWidth->hide();
        setValueStyle(m_notchValue, true);
        m_notchValue->setText(builtInNotchText(notch->width(), notch->height()));
    } else {
        m_notchTitle->setKey(QStringLiteral("Compact width"));
        m_notchDetail->setKey(QStringLiteral("For displays without a built-in notch"));
        m_compactWidth->show();
        // The handle belongs to the person during a drag; the figure beside it is still updated
        // below.
        if (!m_compactWidth->isSliderDown()) {
            // The block protects the stored width as well. A width of 243 puts the slider at step
            // 24, and an unblocked valueChanged would write 240 back to the store.
            const QSignalBlocker quiet(m_compactWidth);
            m_compactWidth->setValue(qRound(m_store->compactWidth() / 10.0));
        }
        setValueStyle(m_notchValue, false);
        m_notchValue->setText(compactWidthText(m_store->compactWidth()));
    }

    if (!m_closeDelay->isSliderDown()) {
        // As with the width, an unblocked change would round the setting: 0.42 s puts the slider
        // at step 4, which would be stored as 0.4 s.
        const QSignalBlocker quiet(m_closeDelay);
        m_closeDelay->setValue(qRound(m_store->secondsSinceHover() * 10));
    }
    // Taken from the store rather than the slider, so 0.42 s is shown in full while the handle
    // rests on the nearest step.
    m_closeDelayValue->setText(closeDelayText(m_store->secondsSinceHover()));

    const int skipped = m_store->skippedListEntries();
    m_skippedEntries->setVisible(skipped > 0);
    m_skippedEntries->setText(skippedEntriesText(skipped));
}

QString NyroSettingsView::skippedEntriesText(int count)
{
    if (count <= 0)
        return {};
    return NyroLanguage::counted(
        QStringLiteral("%lld entries of the settings file could not be read. They are kept in the file as they are."), count);
}

QString NyroSettingsView::skippedEntries() const
{
    // isHidden() reports whether the label itself was hidden by sync(). isVisible() would also be
    // false while the panel around it is closed, and the text would then seem to be missing.
    return m_skippedEntries->isHidden() ? QString() : m_skippedEntries->shownText();
}

// Follows the language, direction and palette of the surrounding panel. Qt delivers these changes
// as events to the widget, not as signals, hence the override; the event is still passed to the
// base class afterwards.
void NyroSettingsView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::PaletteChange)
        syncMenus();
    QWidget::changeEvent(event);
}

// Brings the menus up to date each time the page appears, since they do not take the panel's
// palette and direction by themselves.
void NyroSettingsView::showEvent(QShowEvent *event)
{
    syncMenus();
    QWidget::showEvent(event);
}

void NyroSettingsView::syncMenus()
{
    // The pickers' menus open in windows of their own, outside the panel's palette and direction.
    // Their items are drawn with the menu palette filling in whatever is not set outright, so every
    // colour of the panel is set outright here.
    QPalette menu = palette();
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = QPalette::ColorGroup(group);
            const auto r = QPalette::ColorRole(role);
            // Looks like it changes nothing, but setColor() also marks the role as set outright.
            // Only roles marked this way hold when the menu's palette is merged with the one it
            // would inherit.
            menu.setColor(g, r, menu.color(g, r));
        }
    }
    for (QComboBox *picker : {m_appearance, m_language, m_showOn}) {
        picker->view()->setPalette(menu);
        picker->view()->setLayoutDirection(layoutDirection());
    }
}
