/*
 * Lays out the mark, the name, the date and two buttons, and keeps the date and the pin's look
 * current. refresh does both jobs and, while the header is visible, also sets the one-shot timer
 * that calls it again, so the chain of timeouts keeps itself going. Hiding stops the chain and
 * showing restarts it with a fresh date.
 */
#include "shell/NyroPanelHeader.h"

#include "core/NyroStore.h"
#include "ui/NyroFonts.h"
#include "ui/NyroGlyphView.h"
#include "ui/NyroIconButton.h"
#include "ui/NyroTextLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

NyroPanelHeader::NyroPanelHeader(NyroStore *store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setFixedHeight(headerHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(padding, 0, padding, 0);
    row->setSpacing(spacing);

    row->addWidget(new NyroGlyphView(QStringLiteral("NyroGlyph"), 30, this), 0, Qt::AlignVCenter);

    auto *name = new QVBoxLayout;
    name->setSpacing(2);
    name->addStretch(1);
    auto *maker = new NyroTextLabel(QString(), NyroFonts::rounded(9, QFont::Bold, 2.3), NyroPalette::Tone::ivory, 1, this);
    maker->setKey(QStringLiteral("DALMEROT"));
    auto *product = new NyroTextLabel(QString(), NyroFonts::rounded(15, QFont::Medium, 2.1), NyroPalette::Tone::ivory, 1, this);
    product->setKey(QStringLiteral("NYRO"));
    name->addWidget(maker);
    name->addWidget(product);
    name->addStretch(1);
    row->addLayout(name);
    row->addStretch(1);

    m_date = new NyroTextLabel(QString(), NyroFonts::system(11), NyroPalette::Tone::muted, 1, this);
    row->addWidget(m_date, 0, Qt::AlignVCenter);

    m_pin = new NyroIconButton(QStringLiteral("pin"), false, QStringLiteral("Keep NYRO open"),
                               [store] { store->setPinned(!store->pinned()); }, this);
    m_minimize = new NyroIconButton(QStringLiteral("chevron.up"), false, QStringLiteral("Minimize"), [store] {
        // Minimising also gives up the pin, unlike the preview's close button, which just
        // dismisses the panel.
        store->setPinned(false);
        store->dismissPanel();
    }, this);
    row->addWidget(m_pin, 0, Qt::AlignVCenter);
    row->addWidget(m_minimize, 0, Qt::AlignVCenter);

    m_dayChange.setSingleShot(true);
    connect(&m_dayChange, &QTimer::timeout, this, &NyroPanelHeader::refresh);
    connect(store, &NyroStore::pinnedChanged, this, &NyroPanelHeader::refresh);
    // The header is not visible yet, so this fills in the texts without starting the timer;
    // showEvent does that later.
    refresh();
}

QString NyroPanelHeader::dateText(const QDate &date, const QLocale &locale)
{
    // Qt has no date skeletons; the short date pattern tells which of the three orders the locale
    // uses (month first, day first, or year first as in Chinese).
    const QString pattern = locale.dateFormat(QLocale::ShortFormat).trimmed();
    QString format;
    // A pattern such as "M/d/yy" gives "Tuesday, Mar 4", and "dd.MM.yy" gives "Tuesday 4 Mar".
    // Anything that starts with neither y nor M is treated as day first.
    if (pattern.startsWith(u'y'))
        format = locale.language() == QLocale::Chinese ? QStringLiteral("M月d日 dddd") : QStringLiteral("MMM d dddd");
    else if (pattern.startsWith(u'M'))
        format = QStringLiteral("dddd, MMM d");
    else
        format = QStringLiteral("dddd d MMM");
    return locale.toString(date, format);
}

void NyroPanelHeader::refresh()
{
    const bool pinned = m_store->pinned();
    m_pin->setSymbol(pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"));
    m_pin->setActive(pinned);
    const QDateTime now = m_store->now().toLocalTime();
    m_date->setText(dateText(now.date(), locale()));
    if (isVisible()) {
        // A little past midnight, and never a busy loop if the clock stands still just before it.
        const qint64 untilMidnight = now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0)));
        // At noon the 12 hours left are cut to one, so the date is checked at least hourly and a
        // changed clock is noticed. At 100 ms before midnight, 150 is raised to 200. The upper
        // limit also keeps the value within an int.
        m_dayChange.start(int(std::clamp<qint64>(untilMidnight + 50, 200, 3600 * 1000)));
    }
}

void NyroPanelHeader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt marks the widget visible before it sends this event, so refresh sees it as shown and
    // starts the timer.
    refresh();
}

void NyroPanelHeader::hideEvent(QHideEvent *event)
{
    m_dayChange.stop();
    QWidget::hideEvent(event);
}

void NyroPanelHeader::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange)
        refresh();
    QWidget::changeEvent(event);
}
