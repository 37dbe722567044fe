/*
 * Draws the store's clipboard list and passes clicks back to the store, keeping no list of its own
 * beyond the widgets. Each change signal from the store runs sync(), which picks the screen, fits
 * the number of rows to the number of items, refills the rows in order and ends in applyFilter().
 * Typing in the filter enters at applyFilter() directly, which hides rows instead of removing them
 * and then settles the selection through setCurrent(). The selection is held as an item id,
 * because a row widget may show another item after the next sync().
 */
#include "clipboard/NyroClipboardView.h"

#include "clipboard/NyroClipboardRow.h"
#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "platform/NyroPasteboard.h"
#include "ui/NyroClearButton.h"
#include "ui/NyroEmptyState.h"
#include "ui/NyroFonts.h"
#include "ui/NyroIconButton.h"
#include "ui/NyroLiquidSurface.h"
#include "ui/NyroPalette.h"
#include "ui/NyroScrollColumn.h"
#include "ui/NyroSectionHeading.h"
#include "ui/NyroSurfaceButton.h"
#include "ui/NyroSwitch.h"
#include "ui/NyroSymbolView.h"
#include "ui/NyroTextLabel.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

using Tone = NyroPalette::Tone;

NyroClipboardView::NyroClipboardView(NyroStore *store, QWidget *parent) : QWidget(parent), m_store(store)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    auto *header = new QHBoxLayout;
    header->addWidget(new NyroSectionHeading(QStringLiteral("Clipboard"),
                                             QStringLiteral("A private, in-memory list of copied text."), this));
    header->addStretch(1);
    // A click goes to the store, and sync() later writes the stored state back, so the switch
    // follows the store and not the other way round.
    m_capture = new NyroSwitch(QStringLiteral("Capture"), this);
    connect(m_capture, &NyroSwitch::clicked, m_store, &NyroStore::setClipboardEnabled);
    header->addWidget(m_capture);
    header->addWidget(new NyroIconButton(QStringLiteral("trash"), false, QStringLiteral("Clear history"),
                                         [this] { clearHistory(); }, this));
    column->addLayout(header);
    column->addWidget(buildConfirmation());

    m_off = buildEmptyState(QStringLiteral("hand.raised"), QStringLiteral("Clipboard capture is off"),
                            QStringLiteral("Enable it here when you want to save copied text."));
    // A native Wayland program without XWayland beside it is not told of other programs' copies.
    const bool seesOthers = !m_store->platform().pasteboard || m_store->platform().pasteboard->seesOtherPrograms();
    // Chosen once, at construction. With no pasteboard at all, seesOthers is true and the usual
    // invitation is shown.
    m_empty = seesOthers ? buildEmptyState(QStringLiteral("doc.on.clipboard"), QStringLiteral("No copied text yet"),
                                           QStringLiteral("Copy text in any app to see it here."))
                         : buildEmptyState(QStringLiteral("doc.on.clipboard"), QStringLiteral("Copies from other apps cannot be seen here"),
                                           QStringLiteral("Without XWayland, this Wayland desktop lets no app watch the clipboard."));
    // Both empty screens and the list get stretch 1. sync() shows one of the three, and hidden
    // widgets take no room in a layout, so the shown one fills the space left.
    column->addWidget(m_off, 1);
    column->addWidget(m_empty, 1);
    column->addWidget(buildFilter());
    auto *scroll = new NyroScrollColumn(rowSpacing, this);
    m_scroll = scroll;
    m_stack = scroll->column();
    column->addWidget(m_scroll, 1);
    m_noMatch = new NyroTextLabel(QString(), NyroFonts::system(11), Tone::muted, 1.0, this);
    m_noMatch->setKey(QStringLiteral("Nothing copied matches the filter."));
    m_noMatch->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_noMatch);
    column->addStretch(0);

    connect(m_store, &NyroStore::clipboardItemsChanged, this, &NyroClipboardView::sync);
    connect(m_store, &NyroStore::clipboardEnabledChanged, this, &NyroClipboardView::sync);
    // Has to come last: sync() and the applyFilter() it ends in touch the switch, both empty
    // screens, the question, the filter, the list and the no-match label, so all must exist by
    // now.
    sync();
}

NyroClipboardView::Screen NyroClipboardView::screen() const
{
    // isHidden() tells what sync() asked for, even while the panel around this view is closed.
    // isVisible() would be false for all screens then.
    if (!m_off->isHidden())
        return Screen::off;
    return m_empty->isHidden() ? Screen::entries : Screen::empty;
}

// Includes the rows the filter hides; shownRows() leaves those out.
QList<NyroSurfaceButton *> NyroClipboardView::rows() const
{
    QList<NyroSurfaceButton *> rows;
    for (NyroClipboardRow *row : m_rows)
        rows.append(row);
    return rows;
}

QList<NyroClipboardRow *> NyroClipboardView::shownRows() const
{
    QList<NyroClipboardRow *> shown;
    for (NyroClipboardRow *row : m_rows) {
        if (!row->isHidden())
            shown.append(row);
    }
    return shown;
}

NyroClipboardRow *NyroClipboardView::currentRow() const
{
    // Looks the id up afresh on each call, so the answer stays right after rows were refilled or
    // deleted. A row hidden by the filter does not count as current, and the null id stands for no
    // selection.
    for (NyroClipboardRow *row : m_rows) {
        if (!m_current.isNull() && row->item().id == m_current && !row->isHidden())
            return row;
    }
    return nullptr;
}

bool NyroClipboardView::isAskingAboutPinned() const { return !m_confirm->isHidden(); }

// Both the items and the typed text must pass through here, or they would not compare. "Café"
// decomposes to "Cafe" plus a combining accent, the accent is dropped and the result is "cafe".
// The compatibility form also splits ligatures, so "ﬁ" is found by "fi".
QString NyroClipboardView::searchKey(const QString &text)
{
    // Decomposed, the accents are marks of their own and drop out; case folding does the rest.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (!c.isMark())
            key.append(c);
    }
    return key.toCaseFolded();
}

QWidget *NyroClipboardView::buildEmptyState(const QString &symbol, const QString &title, const QString &detail)
{
    return new NyroEmptyState(symbol, title, detail, this);
}

QWidget *NyroClipboardView::buildFilter()
{
    auto *surface = new NyroLiquidSurface(fieldRadius, false, this);
    m_filterBox = surface;
    auto *inside = new QHBoxLayout(surface);
    inside->setContentsMargins(fieldPadding + 2, fieldPadding, fieldPadding, fieldPadding);
    inside->setSpacing(fieldPadding);
    inside->addWidget(new NyroSymbolView(QStringLiteral("magnifyingglass"), fieldSymbolSize, Tone::muted, 1.0, surface));
    m_filter = new QLineEdit(surface);
    m_filter->setObjectName(QStringLiteral("clipboardFilter"));
    m_filter->setFrame(false);
    m_filter->setFont(NyroFonts::system(fieldTextSize));
    NyroClearButton::enable(m_filter, m_store->platform().workspace.get());
    // Lets eventFilter() take the arrow keys and Escape before the line edit handles them, so the
    // selection moves while the focus stays in the field.
    m_filter->installEventFilter(this);
    inside->addWidget(m_filter, 1);
    connect(m_filter, &QLineEdit::textChanged, this, &NyroClipboardView::applyFilter);
    // Enter copies the row reached with the arrows or, when none was, the first one the filter
    // lets through. With no match it does nothing.
    connect(m_filter, &QLineEdit::returnPressed, this, [this] {
        NyroClipboardRow *row = currentRow();
        if (!row && !shownRows().isEmpty())
            row = shownRows().constFirst();
        if (row)
            m_store->copyToClipboard(row->item());
    });
    refreshFilterField();
    return surface;
}

NyroSurfaceButton *NyroClipboardView::choiceButton(const QString &key, QWidget *parent)
{
    auto *button = new NyroSurfaceButton(NyroSurfaceButton::Surface::capsule, fieldRadius, parent);
    auto *label = new QHBoxLayout(button);
    label->setContentsMargins(fieldPadding + 4, fieldPadding - 2, fieldPadding + 4, fieldPadding - 2);
    auto *text = new NyroTextLabel(QString(), NyroFonts::system(11, QFont::Medium), Tone::ivory, 1.0, button);
    text->setKey(key);
    label->addWidget(text);
    return button;
}

QWidget *NyroClipboardView::buildConfirmation()
{
    auto *surface = new NyroLiquidSurface(fieldRadius, true, this);
    m_confirm = surface;
    auto *inside = new QHBoxLayout(surface);
    inside->setContentsMargins(fieldPadding + 4, fieldPadding, fieldPadding, fieldPadding);
    inside->setSpacing(fieldPadding);
    m_confirmText = new NyroTextLabel(QString(), NyroFonts::system(11), Tone::ivory, 1.0, surface);
    inside->addWidget(m_confirmText, 1);
    m_keepPinned = choiceButton(QStringLiteral("Keep pinned"), surface);
    // Keeping needs no call to the store, since clearHistory() has already removed the unpinned
    // items and left these in place.
    m_keepPinned->setAction([this] { m_confirm->hide(); });
    inside->addWidget(m_keepPinned);
    m_removePinned = choiceButton(QStringLiteral("Remove pinned"), surface);
    m_removePinned->setAction([this] {
        m_confirm->hide();
        m_store->removePinnedClipboardItems();
    });
    inside->addWidget(m_removePinned);
    // The explicit hide keeps the question from appearing together with the view when that is
    // first shown; clearHistory() brings it up.
    surface->hide();
    return surface;
}

void NyroClipboardView::clearHistory()
{
    // The unpinned items go at once, as before; pinned ones were kept on purpose, so ask first.
    m_store->resetClipboard();
    // Counted after the reset, from the store's own list. With five items of which two are pinned,
    // three go at once and the question names 2.
    const auto pinned = std::count_if(m_store->clipboardItems().cbegin(), m_store->clipboardItems().cend(),
                                      [](const NyroClipboardItem &item) { return item.pinned; });
    if (pinned == 0)
        return;
    m_confirmText->setText(NyroLanguage::counted(QStringLiteral("Remove the %lld pinned items too?"), pinned));
    m_confirm->show();
}

void NyroClipboardView::sync()
{
    const bool enabled = m_store->clipboardEnabled();
    const QList<NyroClipboardItem> &items = m_store->clipboardItems();
    m_capture->setChecked(enabled);
    m_off->setVisible(!enabled);
    m_empty->setVisible(enabled && items.isEmpty());
    const bool entries = enabled && !items.isEmpty();
    m_filterBox->setVisible(entries);
    m_scroll->setVisible(entries);
    // The question loses its subject once no pinned item is left, for example when the last one is
    // unpinned by its own button while the question is open.
    if (std::none_of(items.cbegin(), items.cend(), [](const NyroClipboardItem &item) { return item.pinned; }))
        m_confirm->hide();

    // Rows are identified by position: the first rows stay and take the new items.
    while (m_rows.size() > items.size())
        delete m_rows.takeLast();
    QWidget *canvas = m_scroll->widget();
    while (m_rows.size() < items.size()) {
        const int index = int(m_rows.size());
        auto *row = new NyroClipboardRow(canvas);
        // The item is read from the row at the click, not captured here, because a later sync()
        // may give this row a different item.
        row->setAction([this, row] { m_store->copyToClipboard(row->item()); });
        connect(row, &NyroClipboardRow::pinToggled, m_store, &NyroStore::setClipboardItemPinned);
        // Inserting at the row's own index keeps the layout in the same order as m_rows, ahead of
        // anything that follows in the column.
        m_stack->insertWidget(index, row);
        m_rows.append(row);
    }
    // Built anew on each pass, taking over known keys by id, so the keys of removed items go away
    // with the old table. An image is searched by its MIME type: "png" finds an "image/png" item.
    QHash<QUuid, QString> keys;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const NyroClipboardItem &item = items.at(i);
        m_rows.at(i)->setItem(item);
        // Folding a long text takes a while; it is done once per item, not per keystroke.
        keys.insert(item.id, m_searchKeys.contains(item.id) ? m_searchKeys.value(item.id)
                             : item.isImage()              ? searchKey(item.imageType)
                                                           : searchKey(item.text));
    }
    m_searchKeys = std::move(keys);
    // Refilled rows still carry the visibility of their former items, so the filter has to run
    // again after the items and keys are in place.
    applyFilter();
}

void NyroClipboardView::applyFilter()
{
    // Blanks around the typed text are ignored, and a filter of blanks alone lets all rows
    // through.
    const QString needle = searchKey(m_filter->text().trimmed());
    int shown = 0;
    for (NyroClipboardRow *row : std::as_const(m_rows)) {
        const bool match = needle.isEmpty() || m_searchKeys.value(row->item().id).contains(needle);
        row->setVisible(match);
        shown += match ? 1 : 0;
    }
    // With capture off or no items the list is hidden and the count is also 0; the first condition
    // keeps this message away from those screens.
    m_noMatch->setVisible(m_scroll->isVisible() && shown == 0);
    // If the filter has just hidden the current row, currentRow() gives null and the selection is
    // dropped, so Enter goes back to the first match.
    setCurrent(currentRow());
}

void NyroClipboardView::moveCurrent(int step)
{
    const QList<NyroClipboardRow *> shown = shownRows();
    if (shown.isEmpty())
        return;
    const qsizetype at = shown.indexOf(currentRow());
    // Without a current row, Down starts at the first shown row and Up at the last. Otherwise the
    // step is held within the ends and does not wrap: at index 2 of three rows, Down gives 3,
    // bounded to 2.
    const qsizetype next = at < 0 ? (step > 0 ? 0 : shown.size() - 1) : qBound<qsizetype>(0, at + step, shown.size() - 1);
    setCurrent(shown.at(next));
}

void NyroClipboardView::setCurrent(NyroClipboardRow *current)
{
    m_current = current ? current->item().id : QUuid();
    for (NyroClipboardRow *row : std::as_const(m_rows))
        row->setSelected(row == current);
    // The vertical margin of one row gap leaves a little space beside the row when it is scrolled
    // to an edge.
    if (current)
        m_scroll->ensureWidgetVisible(current, 0, rowSpacing);
}

bool NyroClipboardView::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps a handled key from the line edit. Clearing on Escape changes the text,
    // which runs applyFilter() and brings all rows back.
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Down: moveCurrent(1); return true;
        case Qt::Key_Up: moveCurrent(-1); return true;
        case Qt::Key_Escape:
            // An empty filter leaves Escape to the panel.
            if (m_filter->text().isEmpty())
                return false;
            m_filter->clear();
            return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Holds what the field does not renew by itself: the translated placeholder and colours that
// depend on the light or dark look. Called once when the field is built, then from changeEvent().
// The palette is set on the field alone, so the change it causes does not return to this view's
// changeEvent().
void NyroClipboardView::refreshFilterField()
{
    const bool light = NyroPalette::isLight(this);
    m_filter->setPlaceholderText(NyroLanguage::text(QStringLiteral("Filter copied items")));
    QPalette palette = m_filter->palette();
    palette.setColor(QPalette::Text, NyroPalette::colour(Tone::ivory, light));
    palette.setColor(QPalette::PlaceholderText, NyroPalette::colour(Tone::muted, light));
    palette.setColor(QPalette::Base, Qt::transparent);
    m_filter->setPalette(palette);
}

void NyroClipboardView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refreshFilterField();
    QWidget::changeEvent(event);
}
