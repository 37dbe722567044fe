/*
 * Lays out one agenda row from a finished event record: colour bar, name with an optional location
 * below it, and the time at the far end. Everything is read in the constructor, so a changed event
 * or language needs a new row.
 */
#include "calendar/NyroEventRow.h"

#include "calendar/NyroCalendarControls.h"
#include "calendar/NyroCalendarDates.h"
#include "core/NyroLanguage.h"
#include "ui/NyroFonts.h"
#include "ui/NyroSymbolView.h"
#include "ui/NyroTextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using Tone = NyroPalette::Tone;

NyroEventRow::NyroEventRow(const NyroEvent &event, QWidget *parent) : NyroLiquidSurface(radius, false, parent)
{
    setMinimumHeight(minimumHeight);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(padding, 0, padding, 0);
    line->setSpacing(spacing);
    // The colour is empty when the store found no calendar for the event, and fromString then
    // gives an invalid QColor.
    line->addWidget(new NyroEventBar(QColor::fromString(event.colour), this));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(textSpacing);
    texts->setContentsMargins(0, 6, 0, 6);
    // One line: a title written elsewhere with line breaks reads as one.
    const QString name = QString(event.name).replace(QLatin1Char('\n'), QLatin1Char(' '));
    texts->addWidget(new NyroTextLabel(name, NyroFonts::system(11, QFont::DemiBold), Tone::ivory, 1.0, this));
    if (!event.location.isEmpty()) {
        auto *place = new QHBoxLayout;
        place->setSpacing(4);
        place->addWidget(new NyroSymbolView(QStringLiteral("mappin"), 9, Tone::muted, 1.0, this));
        place->addWidget(new NyroTextLabel(event.location, NyroFonts::system(9), Tone::muted, 1.0, this), 1);
        texts->addLayout(place);
    }
    // The stretch hands spare width to the texts and keeps the time at the row's end.
    line->addLayout(texts, 1);
    line->addSpacing(minimumGap);

    // An all-day event shows a fixed word set by key; other events get their range formatted once,
    // in the language current now.
    auto *time = new NyroTextLabel(QString(), NyroFonts::system(10, QFont::Medium), Tone::paleGold, 1.0, this);
    if (event.isAllDay)
        time->setKey(QStringLiteral("All day"));
    else
        time->setText(NyroCalendarDates::timeRange(event.start, event.end, NyroLanguage::currentLocale()));
    line->addWidget(time);
}
