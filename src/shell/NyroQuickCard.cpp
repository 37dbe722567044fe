/*
 * Builds a glass card whose symbols stay fixed after construction, while its three text labels
 * start empty and are filled, and read back, through the setters and getters.
 */
#include "shell/NyroQuickCard.h"

#include "ui/NyroFonts.h"
#include "ui/NyroSymbolView.h"
#include "ui/NyroTextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

NyroQuickCard::NyroQuickCard(const QString &symbol, int width, QWidget *parent)
    : NyroSurfaceButton(Surface::card, radius, parent)
{
    setFixedSize(width, cardHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(3);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new NyroSymbolView(symbol, 11, NyroPalette::Tone::gold, 1, this));
    top->addStretch(1);
    top->addWidget(new NyroSymbolView(QStringLiteral("arrow.up.right"), 8, NyroPalette::Tone::muted, 1, this));
    // This stretch and the equal one after the caption share the spare height, so the rows stay
    // centred as a block within the fixed card height.
    column->addStretch(1);
    column->addLayout(top);

    // The labels are children of the card and are deleted with it; until the setters run, the card
    // shows just its two symbols.
    m_heading = new NyroTextLabel(QString(), NyroFonts::system(9, QFont::Bold, 1), NyroPalette::Tone::muted, 1, this);
    m_value = new NyroTextLabel(QString(), NyroFonts::rounded(16, QFont::DemiBold), NyroPalette::Tone::ivory, 1, this);
    m_caption = new NyroTextLabel(QString(), NyroFonts::system(9), NyroPalette::Tone::muted, 1, this);
    column->addWidget(m_heading);
    column->addWidget(m_value);
    column->addWidget(m_caption);
    column->addStretch(1);
}

void NyroQuickCard::setHeadingKey(const QString &key) { m_heading->setKey(key); }
void NyroQuickCard::setValue(const QString &value) { m_value->setText(value); }
void NyroQuickCard::setCaption(const QString &caption) { m_caption->setText(caption); }

// Gives the text the label shows, which need not equal the key passed to setHeadingKey().
QString NyroQuickCard::heading() const { return m_heading->shownText(); }
QString NyroQuickCard::value() const { return m_value->shownText(); }
QString NyroQuickCard::caption() const { return m_caption->shownText(); }
