/*
 * Builds the timer controls once, then keeps them in step with the store through a single method,
 * sync. Clicks change nothing here directly: they call the store, whose change signals lead back
 * to sync, which reads all it shows afresh. The chips and their labels are kept in two lists in
 * the order of presets, and one index serves all three. The setup sheet lives outside this widget,
 * in a host laid over the whole window, so its size, direction, palette and lifetime are handled
 * by hand.
 */
#include "focus/NyroFocusView.h"

#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "focus/NyroFocusMessages.h"
#include "focus/NyroFocusRing.h"
#include "focus/NyroFocusSetupView.h"
#include "focus/NyroFocusStartButton.h"
#include "ui/NyroClampedText.h"
#include "ui/NyroFonts.h"
#include "ui/NyroIconButton.h"
#include "ui/NyroPalette.h"
#include "ui/NyroSectionHeading.h"
#include "ui/NyroSurfaceButton.h"
#include "ui/NyroSwitch.h"
#include "ui/NyroSymbolView.h"
#include "ui/NyroTextLabel.h"

#include <QEvent>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

using Tone = NyroPalette::Tone;

namespace {
// Line limit for the status text, high enough that a long message wraps instead of being cut.
constexpr int manyLines = 64;
}

NyroFocusView::NyroFocusView(NyroStore *store, QWidget *parent) : QWidget(parent), m_store(store)
{
    // The ring and the controls must exist before the first sync, which uses their pointers
    // unchecked.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    m_ring = new NyroFocusRing(store, this);
    row->addWidget(m_ring, 0, Qt::AlignVCenter);
    row->addWidget(buildControls(), 0, Qt::AlignVCenter);
    row->addStretch(1);

    // The braced list is deduced as one type, so its signals must all have the same signature; one
    // with other arguments needs a connect of its own.
    for (auto signal : {&NyroStore::isTimerRunningChanged, &NyroStore::sessionLengthChanged,
                        &NyroStore::useSystemDoNotDisturbChanged, &NyroStore::systemFocusMessageChanged,
                        &NyroStore::systemFocusIsConnectedChanged, &NyroStore::systemFocusSetupCheckedChanged,
                        &NyroStore::systemFocusOnAvailableChanged, &NyroStore::systemFocusOffAvailableChanged})
        connect(store, signal, this, &NyroFocusView::sync);
    sync();
}

// The guarded pointer is null if the window has already destroyed the host, and deleting null does
// nothing, so either may go first.
NyroFocusView::~NyroFocusView()
{
    // The sheet hangs on the panel window, not on this view.
    delete m_sheetHost;
}

QString NyroFocusView::chipText(int minutes)
{
    return NyroLanguage::counted(QStringLiteral("%lldm"), minutes);
}

QWidget *NyroFocusView::buildControls()
{
    auto *controls = new QWidget(this);
    auto *column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(columnSpacing);
    column->addWidget(new NyroSectionHeading(QStringLiteral("Focus Timer"),
                                             QStringLiteral("Give your attention to one thing."), controls));

    auto *chips = new QHBoxLayout;
    chips->setSpacing(chipSpacing);
    // Appended in the order of presets; sync and changeEvent find a chip's minutes by its index.
    for (int minutes : presets) {
        auto *chip = new NyroSurfaceButton(NyroSurfaceButton::Surface::capsule, 0, controls);
        chip->setCursor(Qt::PointingHandCursor);
        auto *padding = new QHBoxLayout(chip);
        padding->setContentsMargins(chipPaddingX, chipPaddingY, chipPaddingX, chipPaddingY);
        auto *label = new NyroTextLabel(chipText(minutes), NyroFonts::system(chipFontSize, QFont::Medium), Tone::muted,
                                        1.0, chip);
        padding->addWidget(label);
        // Captures a copy of the guarded pointer, so a click after the store is gone does nothing,
        // and the minutes by value, since the loop variable has ended by then.
        chip->setAction([store = m_store, minutes] {
            if (store)
                store->setSessionLength(minutes);
        });
        chips->addWidget(chip);
        m_chips << chip;
        m_chipLabels << label;
    }
    chips->addStretch(1);
    column->addLayout(chips);

    auto *run = new QHBoxLayout;
    run->setSpacing(runSpacing);
    m_start = new NyroFocusStartButton(controls);
    connect(m_start, &QAbstractButton::clicked, this, [this] {
        if (m_store)
            m_store->startPauseTimer();
    });
    run->addWidget(m_start);
    m_reset = new NyroIconButton(QStringLiteral("arrow.counterclockwise"), false, QStringLiteral("Reset"), [this] {
        if (m_store)
            m_store->resetTimer();
    }, controls);
    run->addWidget(m_reset, 0, Qt::AlignVCenter);
    run->addStretch(1);
    column->addLayout(run);

    auto *system = new QHBoxLayout;
    system->setSpacing(systemRowSpacing);
    m_switch = new NyroSwitch(QString(), controls);
    // clicked comes from a user's click and not from setChecked, so sync can set the switch
    // without landing here again.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) {
        if (!m_store)
            return;
        m_store->setUseSystemDoNotDisturb(on);
        // Asked for while the scripts were missing: look again, they may have been made since.
        if (on && systemFocusScriptsMissing())
            m_store->refreshSystemFocusSetup();
        // The click has already flipped the switch on screen. If the wish was on but shown off for
        // missing scripts, a click sends on again and the store's value stays the same; this call
        // turns the switch back without waiting for a signal.
        sync();
    });
    system->addWidget(m_switch, 0, Qt::AlignVCenter);
    auto *switchLabel = new NyroTextLabel(QString(), NyroFonts::system(systemFontSize, QFont::Medium), Tone::ivory, 1.0,
                                          controls);
    switchLabel->setKey(QStringLiteral("macOS Do Not Disturb"));
    m_switch->setAccessibleName(switchLabel->shownText());
    system->addWidget(switchLabel);
    m_setUp = new NyroSurfaceButton(NyroSurfaceButton::Surface::none, 0, controls);
    m_setUp->setCursor(Qt::PointingHandCursor);
    auto *setUpLayout = new QHBoxLayout(m_setUp);
    setUpLayout->setContentsMargins(0, 0, 0, 0);
    auto *setUpLabel = new NyroTextLabel(QString(), NyroFonts::system(systemFontSize, QFont::Medium), Tone::paleGold,
                                         1.0, m_setUp);
    setUpLabel->setKey(QStringLiteral("Set up…"));
    setUpLayout->addWidget(setUpLabel);
    m_setUp->setAction([this] {
        setShowingFocusSetup(true);
        if (m_store)
            m_store->refreshSystemFocusSetup();
    });
    system->addWidget(m_setUp);
    system->addStretch(1);
    column->addLayout(system);

    auto *status = new QHBoxLayout;
    status->setSpacing(statusSpacing);
    m_statusSymbol = new NyroSymbolView(QStringLiteral("info.circle"), statusFontSize, Tone::muted, 1.0, controls);
    status->addWidget(m_statusSymbol, 0, Qt::AlignTop);
    m_status = new NyroClampedText(manyLines, NyroFonts::system(statusFontSize), Tone::muted, controls);
    status->addWidget(m_status, 1, Qt::AlignTop);
    column->addLayout(status);
    return controls;
}

QString NyroFocusView::statusText() const { return m_status->shownText(); }

// isHidden tells only whether the symbol itself was hidden, so the answer holds even while the
// whole tab is off screen, where isVisible would be false.
QString NyroFocusView::statusSymbol() const { return m_statusSymbol->isHidden() ? QString() : m_statusSymbol->symbol(); }

void NyroFocusView::sync()
{
    if (!m_store)
        return;
    const bool running = m_store->isTimerRunning();
    for (int i = 0; i < m_chips.size(); ++i) {
        // A length that is not among the presets, such as 30, leaves every chip unselected.
        const bool current = presets[i] == m_store->sessionLength();
        m_chips[i]->setSelected(current);
        m_chips[i]->setEnabled(!running);
        // Dimmed while a session runs: the length cannot change then.
        m_chipLabels[i]->setTone(current ? Tone::paleGold : Tone::muted, running ? disabledOpacity : 1.0);
    }
    m_start->setContent(running ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
                        running ? QStringLiteral("Pause") : QStringLiteral("Start Focus"));
    const bool wanted = m_store->useSystemDoNotDisturb();
    // The wish is kept, but a switch cannot show on for something that cannot happen: without its
    // scripts it shows off, and the line under it says what is missing.
    const bool on = wanted && !systemFocusScriptsMissing();
    m_switch->setChecked(on);

    // Follows the wish, not the switch: with the scripts missing the switch shows off, yet the
    // symbol and the store's message stay to explain it.
    m_statusSymbol->setVisible(wanted);
    const bool connected = m_store->systemFocusIsConnected();
    m_statusSymbol->setSymbol(connected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("info.circle"));
    m_statusSymbol->setTone(connected ? Tone::paleGold : Tone::muted);
    m_status->setText(NyroFocusMessages::shown(wanted ? m_store->systemFocusMessage()
                                                      : QStringLiteral("NYRO timer only — macOS Focus is unchanged.")));
}

// Unknown does not count as missing: until the store reports a finished check this is false, and
// the switch shows the plain wish. After that both scripts are needed, so On without Off counts as
// missing.
bool NyroFocusView::systemFocusScriptsMissing() const
{
    return m_store && m_store->systemFocusSetupChecked()
           && !(m_store->systemFocusOnAvailable() && m_store->systemFocusOffAvailable());
}

NyroFocusSetupView *NyroFocusView::setupSheet() const
{
    return m_sheetHost ? m_sheetHost->findChild<NyroFocusSetupView *>() : nullptr;
}

// Opens or closes the sheet. Opening twice keeps the first sheet, and closing with none up only
// clears the flag.
void NyroFocusView::setShowingFocusSetup(bool showing)
{
    m_showingFocusSetup = showing;
    if (!showing) {
        if (m_sheetHost) {
            window()->removeEventFilter(this);
            // Deleted later because the call may come from the sheet's own close callback, which
            // is still running inside the host. Clearing the pointer at once lets a new sheet open
            // before the old one is destroyed.
            m_sheetHost->deleteLater();
            m_sheetHost = nullptr;
        }
        return;
    }
    if (m_sheetHost || !m_store)
        return;
    // Presented over the whole panel, like a sheet: a host that takes every click behind the sheet,
    // and the sheet centred at the top of the panel.
    QWidget *panel = window();
    m_sheetHost = new QWidget(panel);
    m_sheetHost->setAttribute(Qt::WA_TranslucentBackground);
    m_sheetHost->setAttribute(Qt::WA_NoSystemBackground);
    // The panel window itself keeps left-to-right; the tab's own direction is the language's.
    m_sheetHost->setLayoutDirection(layoutDirection());
    m_sheetHost->setPalette(palette());
    // Owned by the host through its parent, which is also how setupSheet finds it. The callback
    // checks the view through a guarded pointer, as it could be called after the view is gone.
    new NyroFocusSetupView(m_store, [guard = QPointer<NyroFocusView>(this)] {
        if (guard)
            guard->setShowingFocusSetup(false);
    }, m_sheetHost);
    // The host is in no layout, so it would keep its old size when the window changes; the filter
    // passes on each resize.
    panel->installEventFilter(this);
    placeSheet();
    // A child added to a window that is already visible stays hidden until it is shown.
    m_sheetHost->show();
    m_sheetHost->raise();
}

void NyroFocusView::placeSheet()
{
    if (!m_sheetHost)
        return;
    QWidget *panel = m_sheetHost->parentWidget();
    m_sheetHost->setGeometry(panel->rect());
    // In a window 700 wide, a sheet 420 wide lands at x = 140, against the top edge.
    if (NyroFocusSetupView *sheet = setupSheet())
        sheet->move((panel->width() - sheet->width()) / 2, 0);
}

bool NyroFocusView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_sheetHost && watched == m_sheetHost->parentWidget() && event->type() == QEvent::Resize)
        placeSheet();
    // The resize is only observed; the base result lets it go on to the window.
    return QWidget::eventFilter(watched, event);
}

void NyroFocusView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The shortcuts can be added or removed outside this program, so each showing asks for a new
    // check.
    if (m_store)
        m_store->refreshSystemFocusSetup();
}

void NyroFocusView::hideEvent(QHideEvent *event)
{
    // A panel that closes takes the sheet with it.
    if (!event->spontaneous())
        setShowingFocusSetup(false);
    QWidget::hideEvent(event);
}

void NyroFocusView::changeEvent(QEvent *event)
{
    // The host is a child of the window, not of this view, so it does not inherit these changes
    // and gets them passed on.
    if (m_sheetHost && event->type() == QEvent::LayoutDirectionChange)
        m_sheetHost->setLayoutDirection(layoutDirection());
    if (m_sheetHost && event->type() == QEvent::PaletteChange)
        m_sheetHost->setPalette(palette());
    if (event->type() == QEvent::LanguageChange) {
        // The chip labels were given finished texts, not keys, so they are formatted again here.
        for (int i = 0; i < m_chipLabels.size(); ++i)
            m_chipLabels[i]->setText(chipText(presets[i]));
        sync();
    }
    QWidget::changeEvent(event);
}
