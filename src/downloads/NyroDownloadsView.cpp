/*
 * Shows the store's recent downloads as a column of clickable rows, or an empty state when there
 * are none. The store's downloadsChanged signal runs sync(), which keeps the rows whose entries
 * are unchanged, builds the others through makeRow() and deletes what is left over. refreshTimes()
 * then writes the line under each name; it also runs on showing, on a language change and from a
 * timer that ticks only while the widget is shown. Clicks go back to the store, which does the
 * refreshing and opening.
 */
#include "downloads/NyroDownloadsView.h"

#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "platform/NyroWorkspace.h"
#include "ui/NyroEmptyState.h"
#include "ui/NyroFonts.h"
#include "ui/NyroIconButton.h"
#include "ui/NyroPalette.h"
#include "ui/NyroScrollColumn.h"
#include "ui/NyroSectionHeading.h"
#include "ui/NyroSurfaceButton.h"
#include "ui/NyroSymbolView.h"
#include "ui/NyroTextLabel.h"

#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

using Tone = NyroPalette::Tone;

NyroDownloadsView::NyroDownloadsView(NyroStore *store, QWidget *parent) : QWidget(parent), m_store(store)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    auto *header = new QHBoxLayout;
    header->addWidget(new NyroSectionHeading(QStringLiteral("Downloads"),
                                             QStringLiteral("Recent files from your Downloads folder."), this));
    header->addStretch(1);
    header->addWidget(new NyroIconButton(QStringLiteral("arrow.clockwise"), false, QStringLiteral("Refresh"),
                                         [store] { store->refreshDownloads(); }, this));
    header->addWidget(new NyroIconButton(QStringLiteral("folder"), false, QStringLiteral("Open Downloads"),
                                         [store] { store->openDownloads(); }, this));
    column->addLayout(header);

    auto *scroll = new NyroScrollColumn(rowSpacing, this);
    // makeRow() parents its buttons to this area's widget and sync() fills the stack, so both must
    // be set before the first sync().
    m_scroll = scroll;
    m_stack = scroll->column();
    column->addWidget(m_scroll, 1);

    m_noFiles = new NyroEmptyState(QStringLiteral("arrow.down.circle"), QStringLiteral("No recent downloads"),
                                   QStringLiteral("No recent files. Your Downloads folder will appear here."), this);
    column->addWidget(m_noFiles, 1);

    m_timesTimer = new QTimer(this);
    m_timesTimer->setInterval(timesRefreshMs);
    connect(m_timesTimer, &QTimer::timeout, this, &NyroDownloadsView::refreshTimes);

    connect(m_store, &NyroStore::downloadsChanged, this, &NyroDownloadsView::sync);
    // Shows what the store already holds without waiting for a signal. It touches the scroll area,
    // the stack and the empty state, so it comes after they are built.
    sync();
}

// isHidden() reports only whether this widget was itself hidden, so the answer also holds while
// the whole tab is off screen.
bool NyroDownloadsView::showsNoFiles() const { return !m_noFiles->isHidden(); }

QString NyroDownloadsView::noFilesText() const { return m_noFiles->shownSubtitle(); }

QString NyroDownloadsView::sizeSoFar(qint64 bytes, const QLocale &locale)
{
    // The sentence is translated before the amount goes in, so a translation can place it
    // anywhere. SI units count in thousands: 12,400,000 bytes read as 12.4 MB in English. A
    // negative size counts as 0.
    return NyroLanguage::text(QStringLiteral("%@ so far"))
        .replace(QStringLiteral("%@"), locale.formattedDataSize(qMax<qint64>(0, bytes), 1, QLocale::DataSizeSIFormat));
}

QString NyroDownloadsView::relativeTime(const QDateTime &date, const QDateTime &now)
{
    // With no usable date the text is empty, and refreshTimes() then leaves out the separator too.
    if (!date.isValid() || date.toMSecsSinceEpoch() <= 0)
        return {};
    const qint64 seconds = date.secsTo(now);
    if (seconds < 60) // also a date a little ahead of the clock
        return NyroLanguage::text(QStringLiteral("Just now"));
    // The divisions round down: 3599 seconds give 59 minutes, and 3600 move on to 1 hour.
    if (seconds < 3600)
        return NyroLanguage::counted(QStringLiteral("%lld min ago"), seconds / 60);
    if (seconds < 86400)
        return NyroLanguage::counted(QStringLiteral("%lld hr ago"), seconds / 3600);
    // Whole spans of 24 hours, not calendar days: 172799 seconds still give 1, 172800 give 2.
    const qint64 days = seconds / 86400;
    if (days < 2)
        return NyroLanguage::text(QStringLiteral("Yesterday"));
    if (days < 7)
        return NyroLanguage::counted(QStringLiteral("%lld days ago"), days);
    // The scanner's dates are in UTC; the conversion makes the day the one on the user's calendar.
    return NyroLanguage::currentLocale().toString(date.toLocalTime().date(), QLocale::ShortFormat);
}

NyroDownloadsView::Row NyroDownloadsView::makeRow(const NyroDownload &download)
{
    Row row;
    row.download = download;
    // The button owns everything built below, so deleting it takes the whole row along, and the
    // other pointers in the Row die with it.
    row.button = new NyroSurfaceButton(NyroSurfaceButton::Surface::card, rowRadius, m_scroll->widget());
    row.button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // as wide as the column
    auto *content = new QHBoxLayout(row.button);
    content->setContentsMargins(rowPadding, rowPadding, rowPadding, rowPadding);
    content->setSpacing(rowContentSpacing);

    auto *icon = new QLabel(row.button);
    icon->setFixedSize(iconSize, iconSize);
    QIcon fileIcon;
    // The workspace is optional; without one, or when it has no icon for the file, the style's
    // generic icon stands in.
    if (const auto &workspace = m_store->platform().workspace)
        fileIcon = workspace->iconForFile(download.path);
    if (fileIcon.isNull())
        fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    // Asked for at the screen's pixel ratio so it stays sharp when scaled; the label then fits
    // whatever size comes back into its fixed square.
    icon->setPixmap(fileIcon.pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
    icon->setScaledContents(true);
    content->addWidget(icon);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(textSpacing);
    row.name = new NyroTextLabel(nyroVisibleName(download.name), NyroFonts::system(12, QFont::Medium), Tone::ivory, 1.0, row.button);
    row.time = new NyroTextLabel(QString(), NyroFonts::system(10), Tone::muted, 1.0, row.button);
    texts->addWidget(row.name);
    texts->addWidget(row.time);
    content->addLayout(texts, 1);

    row.partial = new NyroTextLabel(QString(), NyroFonts::system(9), Tone::paleGold, 1.0, row.button);
    row.partial->setKey(QStringLiteral("IN PROGRESS"));
    // Set once is enough: sync() reuses a row only for an equal entry, so a changed one gets a new
    // row.
    row.partial->setVisible(download.isPartial);
    content->addWidget(row.partial);
    content->addWidget(new NyroSymbolView(QStringLiteral("arrow.up.right"), 12, Tone::muted, 1.0, row.button));

    row.button->setFixedTooltip(nyroVisibleName(download.name));
    // Captures the store and a copy of the entry, not the Row, which is a local here and is copied
    // from list to list.
    row.button->setAction([store = m_store, download] { store->openDownload(download); });
    return row;
}

void NyroDownloadsView::sync()
{
    // Rows are kept by entry, so a rescan that finds the same files rebuilds nothing (icons included).
    QHash<QString, Row> pool;
    // Taking a button out of the layout neither hides nor deletes it, so a row that is reused
    // keeps its widget as it was.
    for (const Row &row : std::as_const(m_rows)) {
        m_stack->removeWidget(row.button);
        pool.insert(row.download.path, row);
    }
    QList<Row> rows;
    for (const NyroDownload &download : m_store->downloads()) {
        auto it = pool.find(download.path);
        // The same path with other data does not match: a new row is built, and the old one stays
        // in the pool to be deleted.
        if (it != pool.end() && it->download == download) {
            rows.append(*it);
            // Out of the pool, or the loop below would delete a button that is still in use.
            pool.erase(it);
        } else {
            rows.append(makeRow(download));
        }
    }
    for (const Row &leftover : std::as_const(pool))
        delete leftover.button;
    for (int i = 0; i < rows.size(); ++i) {
        // Inserting at the entry's own index gives the column the store's order, whether rows are
        // new or reused.
        m_stack->insertWidget(i, rows.at(i).button);
        // A child added to a parent that is already visible stays hidden until it is shown.
        rows.at(i).button->show();
    }
    // Must come before refreshTimes(), which walks m_rows and would otherwise reach deleted labels
    // and leave new rows without a time.
    m_rows = rows;
    refreshTimes();

    const bool empty = m_rows.isEmpty();
    m_scroll->setVisible(!empty);
    m_noFiles->setVisible(empty);
    // Chosen on every sync, since the store also signals when only the missing state has changed.
    if (m_store->downloadsFolderMissing())
        m_noFiles->setContent(QStringLiteral("folder"), QStringLiteral("Downloads folder not found"),
                              QStringLiteral("The Downloads folder is missing. Its files appear here again once it is back."));
    else
        m_noFiles->setContent(QStringLiteral("arrow.down.circle"), QStringLiteral("No recent downloads"),
                              QStringLiteral("No recent files. Your Downloads folder will appear here."));
}

void NyroDownloadsView::refreshTimes()
{
    // Read once, so rows with equal dates show equal times.
    const QDateTime now = m_store->now();
    for (const Row &row : std::as_const(m_rows)) {
        QString line = relativeTime(row.download.date, now);
        // A file still arriving says how much of it is here, as of the last look at the folder.
        if (row.download.isPartial && row.download.bytes >= 0) {
            const QString soFar = sizeSoFar(row.download.bytes, NyroLanguage::currentLocale());
            // Gives "2 min ago · 12.4 MB so far", or the size alone when there is no date.
            line = line.isEmpty() ? soFar : line + QStringLiteral(" \u00B7 ") + soFar;
        }
        row.time->setText(line);
    }
}

void NyroDownloadsView::showEvent(QShowEvent *event)
{
    // The timer was stopped while hidden, so the lines may be long out of date.
    refreshTimes();
    m_timesTimer->start();
    QWidget::showEvent(event);
}

void NyroDownloadsView::hideEvent(QHideEvent *event)
{
    m_timesTimer->stop();
    QWidget::hideEvent(event);
}

void NyroDownloadsView::changeEvent(QEvent *event)
{
    // These lines are composed here and set as finished text, so they have to be written again in
    // the new language.
    if (event->type() == QEvent::LanguageChange)
        refreshTimes();
    QWidget::changeEvent(event);
}
