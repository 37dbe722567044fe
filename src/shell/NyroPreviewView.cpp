/*
 * Builds the preview from a row of cards above a link bar and fills it from the store. Presses go
 * to the store as showTab(), setPinned() or dismissPanel(); the view opens and closes nothing
 * itself. Changes come back as store signals to refresh(), which rewrites the focus, shelf and
 * calendar cards and the pin together, while the music card listens to the media service on its
 * own. The glass is painted behind the children, and an outline widget lies over them.
 */
#include "shell/NyroPreviewView.h"

#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "shell/NyroCollapsedContent.h"
#include "shell/NyroPreviewMusicCard.h"
#include "shell/NyroQuickCard.h"
#include "ui/NyroEqualizer.h"
#include "ui/NyroFonts.h"
#include "ui/NyroGlyphView.h"
#include "ui/NyroLiquidBackdrop.h"
#include "ui/NyroLiquidGroup.h"
#include "ui/NyroPanelOutline.h"
#include "ui/NyroSurfaceButton.h"
#include "ui/NyroSymbolView.h"
#include "ui/NyroTextLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

// The button actions hold the bare store pointer, so the store must outlive this view.
NyroPreviewView::NyroPreviewView(NyroStore *store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setFixedSize(previewWidth, previewHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Row 1: the cards.
    auto *cards = new NyroLiquidGroup(9, this);
    auto *cardRow = new QHBoxLayout(cards);
    cardRow->setContentsMargins(0, 13, 0, 0);
    cardRow->setSpacing(10);
    m_music = new NyroPreviewMusicCard(store->media(), [store] { store->showTab(NyroTab::media); }, cards);
    // Run once by hand because the signal reports just later changes; without that call the
    // equaliser would ignore a reduced-motion setting already in force.
    const auto holdStill = [this, store] { m_music->equalizer()->setStill(store->reduceMotion()); };
    holdStill();
    connect(store, &NyroStore::reduceMotionChanged, this, holdStill);
    m_focus = new NyroQuickCard(QStringLiteral("timer"), 147, cards);
    // The focus card gets no heading here, unlike the shelf and calendar cards: its heading
    // depends on the timer and is set in refresh().
    m_focus->setAction([store] { store->showTab(NyroTab::focus); });
    m_shelf = new NyroQuickCard(QStringLiteral("tray.full.fill"), 134, cards);
    m_shelf->setAction([store] { store->showTab(NyroTab::shelf); });
    m_shelf->setHeadingKey(QStringLiteral("SHELF"));
    m_calendar = new NyroQuickCard(QStringLiteral("calendar"), 175, cards);
    m_calendar->setAction([store] { store->showTab(NyroTab::calendar); });
    m_calendar->setHeadingKey(QStringLiteral("CALENDAR"));
    // The casts give the braced list one common element type, which the loop needs because the
    // music card and the quick cards are different classes.
    for (QWidget *w : {static_cast<QWidget *>(m_music), static_cast<QWidget *>(m_focus),
                       static_cast<QWidget *>(m_shelf), static_cast<QWidget *>(m_calendar)})
        cardRow->addWidget(w, 0, Qt::AlignVCenter);
    // The quick cards take 147 + 134 + 175 = 456 and the three gaps 30, which leaves 820 - 486 =
    // 334 for the music card and the free space at the sides. Widening a card eats into that
    // space.
    column->addWidget(cards, 0, Qt::AlignHCenter);

    // Row 2: the link bar.
    auto *bar = new QWidget(this);
    bar->setFixedHeight(48);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 10, 16, 0);
    barRow->setSpacing(4);
    barRow->addWidget(new NyroGlyphView(QStringLiteral("NyroGlyph"), 15, bar), 0, Qt::AlignVCenter);
    barRow->addSpacing(2);
    auto *name = new NyroTextLabel(QString(), NyroFonts::rounded(9, QFont::Bold, 1.5), NyroPalette::Tone::paleGold, 1, bar);
    name->setKey(QStringLiteral("NYRO"));
    barRow->addWidget(name, 0, Qt::AlignVCenter);
    barRow->addSpacing(8);
    // The order here is the order on the bar. The title serves twice, as the label's key and as
    // the end of the tooltip's key, so a new row needs both texts.
    const struct {
        const char *title;
        const char *symbol;
        NyroTab tab;
    } links[] = {{"Music", "music.note", NyroTab::media},
                 {"Shelf", "tray", NyroTab::shelf},
                 {"Notes", "note.text", NyroTab::notes},
                 {"To-dos", "checkmark.circle", NyroTab::tasks},
                 {"Downloads", "arrow.down", NyroTab::downloads},
                 {"More", "square.grid.2x2", NyroTab::settings}};
    for (const auto &l : links) {
        auto *link = quickLink(QString::fromUtf8(l.title), QString::fromUtf8(l.symbol), l.tab);
        m_links.append(link);
        barRow->addWidget(link, 0, Qt::AlignVCenter);
    }
    barRow->addStretch(1);
    // The pin's tooltip, symbol and tone depend on the store and are set in refresh(); the close
    // button's stay as given here.
    m_pin = barButton(QStringLiteral("pin"));
    m_pin->setAction([store] { store->setPinned(!store->pinned()); });
    m_close = barButton(QStringLiteral("chevron.up"));
    m_close->setAction([store] { store->dismissPanel(); });
    m_close->setTooltipKey(QStringLiteral("Close NYRO"));
    barRow->addWidget(m_pin, 0, Qt::AlignVCenter);
    barRow->addWidget(m_close, 0, Qt::AlignVCenter);
    column->addWidget(bar);
    // Takes up the height left under the bar, so both rows stay at the top.
    column->addStretch(1);

    m_outline = new NyroPanelOutline(cornerRadius, outlineWidth, [](const QRectF &) { return outlineBrush(); }, this);
    // Children paint over their parent and later siblings over earlier ones, so the stroke is
    // raised above the cards and the bar.
    m_outline->raise();

    // Only what the cards show; the music card follows the media service by itself.
    for (auto signal : {&NyroStore::isTimerRunningChanged, &NyroStore::secondsRemainingChanged,
                        &NyroStore::filesChanged, &NyroStore::calendarEventsChanged, &NyroStore::pinnedChanged,
                        &NyroStore::remindersChanged})
        connect(store, signal, this, &NyroPreviewView::refresh);
    // Puts in the first values. The cards and the pin must exist by now, since refresh() writes to
    // them unchecked.
    refresh();
}

// Makes one capsule link whose width follows its label. It starts as a child of the view and moves
// to the bar when the bar's layout takes it in.
NyroSurfaceButton *NyroPreviewView::quickLink(const QString &title, const QString &symbol, NyroTab tab)
{
    auto *link = new NyroSurfaceButton(NyroSurfaceButton::Surface::capsule, 0, this);
    link->setFixedHeight(24);
    auto *row = new QHBoxLayout(link);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(5);
    row->addWidget(new NyroSymbolView(symbol, 10, NyroPalette::Tone::ivory, 0.78, link), 0, Qt::AlignVCenter);
    auto *label = new NyroTextLabel(QString(), NyroFonts::system(10, QFont::Medium), NyroPalette::Tone::ivory, 0.78, link);
    label->setKey(title);
    row->addWidget(label, 0, Qt::AlignVCenter);
    // The joined string is itself the key, for example "Open Music"; it is not put together from
    // two translated parts.
    link->setTooltipKey(QStringLiteral("Open ") + title);
    link->setAction([this, tab] { m_store->showTab(tab); });
    return link;
}

// Makes a bare 24 × 24 button around a symbol of the same size, so the glyph is centred in the
// full press area. Action and tooltip are left to the caller.
NyroSurfaceButton *NyroPreviewView::barButton(const QString &symbol)
{
    auto *button = new NyroSurfaceButton(NyroSurfaceButton::Surface::none, 0, this);
    button->setFixedSize(24, 24);
    auto *box = new QHBoxLayout(button);
    box->setContentsMargins(0, 0, 0, 0);
    auto *glyph = new NyroSymbolView(symbol, 10, NyroPalette::Tone::muted, 1, button);
    glyph->setBoxSize({24, 24});
    box->addWidget(glyph);
    return button;
}

QBrush NyroPreviewView::outlineBrush() { return NyroPalette::alpha(NyroPalette::paleGold(), 0.26); }

QString NyroPreviewView::upcomingCaption(int count)
{
    return NyroLanguage::counted(QStringLiteral("%lld upcoming"), count);
}

QString NyroPreviewView::calendarValue(const QDate &date, const QLocale &locale)
{
    // The locale supplies the weekday's name, but the pattern fixes the order: Tuesday the 4th
    // gives "Tue 4" in English.
    return locale.toString(date, QStringLiteral("ddd d"));
}

// Runs in full for any of the connected signals, so a change in the seconds left also rewrites the
// shelf and calendar cards. Keep the work here light.
void NyroPreviewView::refresh()
{
    const bool running = m_store->isTimerRunning();
    m_focus->setHeadingKey(running ? QStringLiteral("FOCUSING") : QStringLiteral("FOCUS"));
    m_focus->setValue(NyroCollapsedContent::minutesSeconds(m_store->secondsRemaining()));
    m_focus->setCaption(NyroLanguage::text(QStringLiteral("Focus timer")));
    m_shelf->setValue(NyroLanguage::counted(QStringLiteral("%lld files"), m_store->files().size()));
    m_shelf->setCaption(NyroLanguage::text(QStringLiteral("Drop & retrieve")));
    // The time is made local before the date is taken: 23:30 UTC on the 4th is already the 5th two
    // hours further east.
    m_calendar->setValue(calendarValue(m_store->now().toLocalTime().date(), NyroLanguage::currentLocale()));
    // A reminder going off takes the caption's place until it clears.
    m_calendar->setCaption(m_store->reminders().isEmpty() ? upcomingCaption(int(m_store->upcomingEvents().size()))
                                                          : m_store->reminderText(m_store->reminders().first()));

    const bool pinned = m_store->pinned();
    // Found by type alone, which works because barButton() puts a single symbol view in the
    // button. A second one would need names to tell them apart.
    auto *glyph = m_pin->findChild<NyroSymbolView *>();
    glyph->setSymbol(pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"));
    glyph->setTone(pinned ? NyroPalette::Tone::paleGold : NyroPalette::Tone::muted);
    // The tooltip names what a press will do, while the symbol and its tone show the present
    // state.
    m_pin->setTooltipKey(pinned ? QStringLiteral("Unpin NYRO") : QStringLiteral("Keep NYRO open"));
}

void NyroPreviewView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    m_backdrop.paint(p, this, cornerRadius);
}

// The outline is outside the column layout, so it is fitted to the view here.
void NyroPreviewView::resizeEvent(QResizeEvent *) { m_outline->setGeometry(rect()); }

void NyroPreviewView::mousePressEvent(QMouseEvent *event)
{
    // Tested against a shape with the same corner radius as the painted glass. A press beyond the
    // rounded outline is left unaccepted and goes on to the parent.
    event->setAccepted(NyroTopAttachedShape{cornerRadius}.path(QRectF(rect())).contains(event->position()));
}

void NyroPreviewView::changeEvent(QEvent *event)
{
    // Values and captions are handed to the cards as finished text, weekday included, so they must
    // be made again in the new language.
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}
