/*
 * Builds and paints the sheet that guides a person through connecting two Do Not Disturb
 * shortcuts, together with the button and spinner it uses. The constructor assembles header,
 * scrolling rows, status area and actions, then connects five store signals to sync(). Clicks go
 * to the store or the script installer; results come back as store signals, and sync() reads the
 * store afresh to choose the row symbols, the one visible status part and whether checking again
 * is allowed. The widgets sync() touches must therefore exist before its first call, at the end of
 * the constructor.
 */
#include "focus/NyroFocusSetupView.h"

#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "focus/NyroFocusMessages.h"
#include "focus/NyroFocusScripts.h"
#include "focus/NyroFocusShortcuts.h"
#include "platform/NyroShortcutsTool.h"
#include "ui/NyroClampedText.h"
#include "ui/NyroFonts.h"
#include "ui/NyroGlass.h"
#include "ui/NyroLiquidSurface.h"
#include "ui/NyroPalette.h"
#include "ui/NyroPointerFeedback.h"
#include "ui/NyroSymbolView.h"
#include "ui/NyroTextLabel.h"
#include "ui/NyroScrollColumn.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

using Tone = NyroPalette::Tone;

namespace {

constexpr int manyLines = 64; // "as many lines as it needs"

// An empty key leaves the label blank for a later setText(), as the error and install messages
// need.
NyroClampedText *wrapping(const QString &key, double size, Tone tone, QWidget *parent)
{
    auto *text = new NyroClampedText(manyLines, NyroFonts::system(size), tone, parent);
    if (!key.isEmpty())
        text->setKey(key);
    return text;
}

} // namespace

// --- NyroSheetButton

NyroSheetButton::NyroSheetButton(const QString &key, bool prominent, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), m_key(key), m_prominent(prominent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(NyroFonts::system(fontSize, QFont::Medium));
    setFixedHeight(height);
    NyroPointerFeedback::track(this);
    // Calling an empty std::function throws, so a button built without an action ignores the
    // click.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

// Key and plain text exclude each other: each setter clears the other field. The new text may have
// another width, so updateGeometry() makes the layout ask for sizeHint() again.
void NyroSheetButton::setKey(const QString &key)
{
    m_key = key;
    m_plain.clear();
    updateGeometry();
    update();
}

void NyroSheetButton::setPlainText(const QString &text)
{
    m_plain = text;
    m_key.clear();
    updateGeometry();
    update();
}

// The key is looked up on each call, so painting and measuring follow the current language without
// a stored translation.
QString NyroSheetButton::shownText() const { return m_key.isEmpty() ? m_plain : NyroLanguage::text(m_key); }

QSize NyroSheetButton::sizeHint() const
{
    // Rounded up so the text doesn't lose a fraction of a pixel: an advance of 70.3 gives 71 + 2 *
    // 12 = 95.
    return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(shownText()))) + 2 * padding, height};
}

void NyroSheetButton::paintEvent(QPaintEvent *)
{
    const bool light = NyroPalette::isLight(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.4);
    // Half a pixel in, the 0.8 wide border stays inside the widget instead of being clipped at its
    // edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double r = 7;
    if (m_prominent) {
        p.setPen(Qt::NoPen);
        p.setBrush(NyroPalette::gold());
    } else {
        p.setPen(QPen(NyroPalette::colour(Tone::contrast, light, 0.16), 0.8));
        p.setBrush(NyroPalette::colour(Tone::contrast, light, 0.08));
    }
    p.drawRoundedRect(box, r, r);
    QPainterPath shape;
    shape.addRoundedRect(box, r, r);
    NyroPointerFeedback::paint(p, shape, NyroPointerFeedback::state(this), m_prominent || light);
    p.setPen(m_prominent ? NyroPalette::base() : NyroPalette::ivory(light));
    p.setFont(font());
    p.drawText(box, Qt::AlignCenter, shownText());
}

void NyroSheetButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::EnabledChange) {
        updateGeometry();
        update();
    }
    QAbstractButton::changeEvent(event);
}

// --- NyroSpinner

NyroSpinner::NyroSpinner(QWidget *parent) : QWidget(parent)
{
    setFixedSize(side, side);
    // Each tick of 33 ms turns the arc by 24 degrees: 360 / 24 = 15 ticks, so a full turn takes
    // about 15 * 33 = 495 ms.
    m_turn.setInterval(33);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 24) % 360;
        update();
    });
}

void NyroSpinner::paintEvent(QPaintEvent *)
{
    const bool light = NyroPalette::isLight(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(QPen(NyroPalette::colour(Tone::contrast, light, 0.15), 2));
    p.drawEllipse(box);
    p.setPen(QPen(NyroPalette::ivory(light), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The minus
    // sign makes the arc turn clockwise, and 100 * 16 spans 100 degrees. At m_angle 24 it starts
    // at -384.
    p.drawArc(box, -m_angle * 16, 100 * 16);
}

// The timer runs only between show and hide, so a hidden spinner causes no wake-ups. sync() starts
// and stops it indirectly by showing or hiding m_checking, its parent.
void NyroSpinner::showEvent(QShowEvent *event)
{
    m_turn.start();
    QWidget::showEvent(event);
}

void NyroSpinner::hideEvent(QHideEvent *event)
{
    m_turn.stop();
    QWidget::hideEvent(event);
}

// --- NyroFocusSetupView

//     [moon]  Connect Do Not Disturb                       [Done]
//             One-time setup using Apple Shortcuts
//     NYRO cannot change macOS Focus directly. ...
//     +------------------------------------------------+
//     | (o) NYRO - Focus On                            |  rows scroll
//     |     Add Get Dates from Input ...               |
//     +------------------------------------------------+
//     | (o) NYRO - Focus Off ...                       |
//     +------------------------------------------------+
//     status line
//     [Open Apple Shortcuts] [Check again] [Install ...]
NyroFocusSetupView::NyroFocusSetupView(NyroStore *store, std::function<void()> dismiss, QWidget *parent)
    : QWidget(parent), m_store(store), m_dismiss(std::move(dismiss))
{
    setFixedSize(sheetWidth, sheetHeight);
    // paintEvent() fills only a rounded shape; the corners outside it have to show what lies
    // beneath.
    setAttribute(Qt::WA_TranslucentBackground);
    // Without a shortcuts tool the flavour stays empty, which hides the install button and makes
    // installScripts() return at once.
    if (store->platform().shortcuts)
        m_flavour = store->platform().shortcuts->desktopFlavour();

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(spacing);
    stack->addWidget(buildHeader());
    stack->addWidget(wrapping(QStringLiteral("NYRO cannot change macOS Focus directly. Create these two shortcuts "
                                             "once; NYRO will then run them automatically with your timer."),
                              12, Tone::muted, this));

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always on, the bar takes the same width whether or not the rows overflow, so the wrapped
    // text keeps its line breaks.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    NyroScrollColumn::slimScrollBar(scroll);
    scroll->viewport()->setAutoFillBackground(false);
    auto *rows = new QWidget;
    rows->setAutoFillBackground(false);
    auto *rowStack = new QVBoxLayout(rows);
    rowStack->setContentsMargins(0, 0, 0, 0);
    rowStack->setSpacing(spacing);
    rowStack->addWidget(buildRow(NyroFocusShortcuts::onShortcut,
                                 QStringLiteral("Add Get Dates from Input (Shortcut Input), then Set Focus → Do Not "
                                                "Disturb → On → Until Time. Use the date from input as the end time."),
                                 &m_onStatus));
    rowStack->addWidget(buildRow(NyroFocusShortcuts::offShortcut,
                                 QStringLiteral("Add Set Focus → Do Not Disturb → Off. Save the shortcut without "
                                                "questions or prompts."),
                                 &m_offStatus));
    rowStack->addStretch(1);
    scroll->setWidget(rows);
    rows->setAutoFillBackground(false); // setWidget turns it on, which would paint over the sheet
    // The only stretched item: within the fixed sheet height the rows give up room when the status
    // or install message grows.
    stack->addWidget(scroll, 1);

    stack->addWidget(buildStatus());
    stack->addWidget(buildActions());
    // Added last and hidden, so it takes no room in the layout until installScripts() has
    // something to report.
    m_installed = wrapping(QString(), 11, Tone::muted, this);
    m_installed->hide();
    stack->addWidget(m_installed);

    // The status line depends on several of these values at once, so all five signals lead to one
    // slot that reads everything again. The braced list compiles only while the signals share one
    // signature.
    for (auto signal : {&NyroStore::systemFocusCheckingSetupChanged, &NyroStore::systemFocusSetupCheckedChanged,
                        &NyroStore::systemFocusOnAvailableChanged, &NyroStore::systemFocusOffAvailableChanged,
                        &NyroStore::systemFocusSetupErrorChanged})
        connect(store, signal, this, &NyroFocusSetupView::sync);
    // Shows the store's present state; without this call all four status parts would stay unhidden
    // until the first signal.
    sync();
}

QWidget *NyroFocusSetupView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(new NyroSymbolView(QStringLiteral("moon.zzz.fill"), 25, Tone::paleGold, 1.0, header));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    auto *title = new NyroTextLabel(QString(), NyroFonts::system(19, QFont::DemiBold), Tone::ivory, 1.0, header);
    title->setKey(QStringLiteral("Connect Do Not Disturb"));
    auto *subtitle = new NyroTextLabel(QString(), NyroFonts::system(11), Tone::muted, 1.0, header);
    subtitle->setKey(QStringLiteral("One-time setup using Apple Shortcuts"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    m_done = new NyroSheetButton(QStringLiteral("Done"), false, [this] {
        if (m_dismiss)
            m_dismiss();
    }, header);
    row->addWidget(m_done);
    return header;
}

// Hands the symbol back through `status` so that sync() can switch it later. The surface is the
// symbol's parent and deletes it; the caller's pointer does not own it.
QWidget *NyroFocusSetupView::buildRow(const QString &name, const QString &detail, NyroSymbolView **status)
{
    auto *surface = new NyroLiquidSurface(rowRadius, false, this);
    auto *row = new QHBoxLayout(surface);
    row->setContentsMargins(rowPadding, rowPadding, rowPadding, rowPadding);
    row->setSpacing(rowSpacing);
    *status = new NyroSymbolView(QStringLiteral("circle.dashed"), 16, Tone::muted, 1.0, surface);
    row->addWidget(*status, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    // The name is the script's own and stays as it is.
    texts->addWidget(new NyroTextLabel(name, NyroFonts::system(13, QFont::DemiBold), Tone::ivory, 1.0, surface));
    texts->addWidget(wrapping(detail, 11, Tone::muted, surface));
    row->addLayout(texts, 1);
    return surface;
}

// Creates all four possible status parts up front; sync() shows one at a time. Hidden widgets take
// no layout space and the column has no spacing, so the visible part leaves no gaps around it.
QWidget *NyroFocusSetupView::buildStatus()
{
    auto *status = new QWidget(this);
    auto *column = new QVBoxLayout(status);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_checking = new QWidget(status);
    auto *checking = new QHBoxLayout(m_checking);
    checking->setContentsMargins(0, 0, 0, 0);
    checking->setSpacing(7);
    checking->addWidget(new NyroSpinner(m_checking));
    auto *checkingText = new NyroTextLabel(QString(), NyroFonts::system(11), Tone::ivory, 1.0, m_checking);
    checkingText->setKey(QStringLiteral("Checking your shortcuts…"));
    checking->addWidget(checkingText, 1);
    column->addWidget(m_checking);

    m_error = wrapping(QString(), 11, Tone::muted, status);
    column->addWidget(m_error);

    m_ready = new QWidget(status);
    auto *ready = new QHBoxLayout(m_ready);
    ready->setContentsMargins(0, 0, 0, 0);
    ready->setSpacing(5);
    ready->addWidget(new NyroSymbolView(QStringLiteral("checkmark.circle.fill"), 11, Tone::paleGold, 1.0, m_ready),
                     0, Qt::AlignTop);
    auto *readyText = new NyroClampedText(manyLines, NyroFonts::system(11), Tone::paleGold, m_ready);
    readyText->setKey(QStringLiteral("Both shortcuts found. NYRO is ready to request Do Not Disturb."));
    ready->addWidget(readyText, 1);
    column->addWidget(m_ready);

    m_missing = wrapping(QStringLiteral("Missing shortcuts must be created in Apple's Shortcuts app."), 11, Tone::muted,
                         status);
    column->addWidget(m_missing);
    return status;
}

QWidget *NyroFocusSetupView::buildActions()
{
    auto *actions = new QWidget(this);
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    m_open = new NyroSheetButton(QStringLiteral("Open Apple Shortcuts"), true, [this] {
        if (m_store)
            m_store->openSystemFocusSetup();
    }, actions);
    m_check = new NyroSheetButton(QStringLiteral("Check again"), false, [this] {
        if (m_store)
            m_store->refreshSystemFocusSetup();
    }, actions);
    m_install = new NyroSheetButton(QString(), false, [this] { installScripts(); }, actions);
    // The desktop's name goes in after translation, so a translated sentence must keep the %@
    // mark. With "plasma" the English label reads "Install scripts for KDE Plasma".
    m_install->setPlainText(NyroLanguage::text(QStringLiteral("Install scripts for %@"))
                                .replace(QStringLiteral("%@"), NyroFocusScripts::displayName(m_flavour)));
    m_install->setVisible(!m_flavour.isEmpty());
    row->addWidget(m_open);
    row->addWidget(m_check);
    row->addWidget(m_install);
    row->addStretch(1);
    return actions;
}

void NyroFocusSetupView::installScripts()
{
    // The store is held by a QPointer, so it may have become null by the time of the click.
    if (!m_store || !m_store->platform().shortcuts || m_flavour.isEmpty())
        return;
    const auto outcome = NyroFocusScripts::install(m_store->platform().shortcuts->scriptsFolder(), m_flavour);
    QString message;
    // An error hides any kept names, and kept names hide the success text: if the on script was
    // kept and the off script written, only the on script is mentioned.
    if (outcome.error)
        message = NyroLanguage::text(QStringLiteral("Could not install the scripts: ")) + *outcome.error;
    else if (!outcome.kept.isEmpty())
        message = NyroLanguage::text(QStringLiteral("Your own scripts were kept: ")) + outcome.kept.join(QStringLiteral(", "));
    else
        message = NyroLanguage::text(QStringLiteral("Scripts installed."));
    m_installed->setText(message);
    m_installed->show();
    // Asked for after an error too: install() may have written the first script before it failed
    // on the second.
    m_store->refreshSystemFocusSetup();
}

// isHidden() tells whether the label itself was hidden, so the message is reported even while the
// sheet is not on screen, when isVisible() would be false.
QString NyroFocusSetupView::installMessage() const { return m_installed->isHidden() ? QString() : m_installed->shownText(); }

// The order of the tests is the priority: a running check outranks an old error, and an error
// outranks availability. `missing` is the remainder, so it also covers the time before a check has
// finished, even with both shortcuts marked available. The store must still exist.
NyroFocusSetupView::StatusLine NyroFocusSetupView::statusLine() const
{
    if (m_store->systemFocusCheckingSetup())
        return StatusLine::checking;
    if (m_store->systemFocusSetupError())
        return StatusLine::error;
    if (m_store->systemFocusSetupChecked() && m_store->systemFocusOnAvailable() && m_store->systemFocusOffAvailable())
        return StatusLine::ready;
    return StatusLine::missing;
}

// Returns the untranslated sentences, and an error as the store holds it, unlike the labels on
// screen. The literals repeat the keys in buildStatus() and have to change with them.
QString NyroFocusSetupView::statusText() const
{
    switch (statusLine()) {
    case StatusLine::checking: return QStringLiteral("Checking your shortcuts…");
    case StatusLine::error: return m_store->systemFocusSetupError().value_or(QString());
    case StatusLine::ready: return QStringLiteral("Both shortcuts found. NYRO is ready to request Do Not Disturb.");
    case StatusLine::missing: return QStringLiteral("Missing shortcuts must be created in Apple's Shortcuts app.");
    }
    return {};
}

// Reads the symbol on display, so it reflects the last sync() rather than the store. The name must
// match the one showFound sets.
bool NyroFocusSetupView::onRowFound() const { return m_onStatus->symbol() == QLatin1String("checkmark.circle.fill"); }

bool NyroFocusSetupView::offRowFound() const { return m_offStatus->symbol() == QLatin1String("checkmark.circle.fill"); }

void NyroFocusSetupView::sync()
{
    if (!m_store)
        return;
    auto showFound = [](NyroSymbolView *view, bool found) {
        view->setSymbol(found ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle.dashed"));
        view->setTone(found ? Tone::paleGold : Tone::muted);
    };
    showFound(m_onStatus, m_store->systemFocusOnAvailable());
    showFound(m_offStatus, m_store->systemFocusOffAvailable());

    // Taken once, so the visibility tests below agree and exactly one part is shown.
    const StatusLine line = statusLine();
    m_checking->setVisible(line == StatusLine::checking);
    m_error->setVisible(line == StatusLine::error);
    // An error is a sentence of the runner: fixed ones are translated, composed ones shown as built.
    if (line == StatusLine::error)
        m_error->setText(NyroFocusMessages::shown(*m_store->systemFocusSetupError()));
    m_ready->setVisible(line == StatusLine::ready);
    m_missing->setVisible(line == StatusLine::missing);
    // Disabled during a check, so this button cannot ask for a second one meanwhile.
    m_check->setEnabled(!m_store->systemFocusCheckingSetup());
}

void NyroFocusSetupView::changeEvent(QEvent *event)
{
    // The error line was given finished text in the old language; sync() builds it again.
    if (event->type() == QEvent::LanguageChange)
        sync();
    QWidget::changeEvent(event);
}

void NyroFocusSetupView::paintEvent(QPaintEvent *)
{
    const bool light = NyroPalette::isLight(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    // The sheet covers the tab beneath it: an opaque panel fill under the glass.
    p.fillPath(shape, NyroPalette::panel(light));
    NyroGlass{}.paint(p, shape, light);
    // The border is drawn last so that neither the fill nor the glass covers it.
    p.setPen(QPen(NyroPalette::colour(Tone::contrast, light, 0.14), 0.8));
    p.drawPath(shape);
}
