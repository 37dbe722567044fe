/*
 * Stacks a symbol, a title and a subtitle between two equal stretches, which share the spare
 * height and so keep the group in the middle. The constructor only builds and lays out the views;
 * setContent fills them, both then and whenever the message changes later.
 */
#include "ui/NyroEmptyState.h"

#include "ui/NyroFonts.h"
#include "ui/NyroSymbolView.h"
#include "ui/NyroTextLabel.h"

#include <QVBoxLayout>

NyroEmptyState::NyroEmptyState(const QString &symbol, const QString &titleKey, const QString &subtitleKey,
                               QWidget *parent)
    : QWidget(parent)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    stack->addStretch(1);
    m_symbol = new NyroSymbolView(symbol, symbolSize, NyroPalette::Tone::gold, 1.0, this);
    stack->addWidget(m_symbol, 0, Qt::AlignHCenter);
    m_title = new NyroTextLabel(QString(), NyroFonts::system(titleSize, QFont::DemiBold), NyroPalette::Tone::ivory, 1.0, this);
    m_title->setAlignment(Qt::AlignHCenter);
    stack->addWidget(m_title);
    m_subtitle = new NyroTextLabel(QString(), NyroFonts::system(subtitleSize), NyroPalette::Tone::muted, 1.0, this);
    m_subtitle->setAlignment(Qt::AlignHCenter);
    stack->addWidget(m_subtitle);
    stack->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The labels were made with empty text, so this gives them their keys. It has to come after
    // all three views exist, because setContent uses the pointers unchecked.
    setContent(symbol, titleKey, subtitleKey);
}

void NyroEmptyState::setContent(const QString &symbol, const QString &titleKey, const QString &subtitleKey)
{
    m_symbol->setSymbol(symbol);
    m_title->setKey(titleKey);
    m_subtitle->setKey(subtitleKey);
}

// These getters ask the child views, so there is no second copy here to keep in step.
QString NyroEmptyState::symbol() const { return m_symbol->symbol(); }
QString NyroEmptyState::shownTitle() const { return m_title->shownText(); }
QString NyroEmptyState::shownSubtitle() const { return m_subtitle->shownText(); }
