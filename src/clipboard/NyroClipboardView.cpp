#include "clipboard/NyroClipboardView.h"

#include "core/NyroStore.h"
#include "ui/NyroClampedText.h"
#include "ui/NyroFonts.h"
#include "ui/NyroIconButton.h"
#include "ui/NyroPalette.h"
#include "ui/NyroScrollColumn.h"
#include "ui/NyroSectionHeading.h"
#include "ui/NyroSurfaceButton.h"
#include "ui/NyroSwitch.h"
#include "ui/NyroSymbolView.h"
#include "ui/NyroTextLabel.h"

#include <QScrollArea>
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
    m_capture = new NyroSwitch(QStringLiteral("Capture"), Tone::ivory, this);
    connect(m_capture, &NyroSwitch::clicked, m_store, &NyroStore::setClipboardEnabled);
    header->addWidget(m_capture);
    header->addWidget(new NyroIconButton(QStringLiteral("trash"), false, QStringLiteral("Clear history"),
                                         [store = m_store] { store->resetClipboard(); }, this));
    column->addLayout(header);

    m_off = buildEmptyState(QStringLiteral("hand.raised"), QStringLiteral("Clipboard capture is off"),
                            QStringLiteral("Enable it here when you want to save copied text."));
    m_empty = buildEmptyState(QStringLiteral("doc.on.clipboard"), QStringLiteral("No copied text yet"),
                              QStringLiteral("Copy text in any app to see it here."));
    column->addWidget(m_off, 1);
    column->addWidget(m_empty, 1);
    column->addWidget(buildEntries(), 1);

    connect(m_store, &NyroStore::clipboardItemsChanged, this, &NyroClipboardView::sync);
    connect(m_store, &NyroStore::clipboardEnabledChanged, this, &NyroClipboardView::sync);
    sync();
}

NyroClipboardView::Screen NyroClipboardView::screen() const
{
    if (!m_off->isHidden())
        return Screen::off;
    return m_empty->isHidden() ? Screen::entries : Screen::empty;
}

QWidget *NyroClipboardView::buildEmptyState(const QString &symbol, const QString &title, const QString &detail)
{
    auto *state = new QWidget(this);
    auto *stack = new QVBoxLayout(state);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(emptySpacing);
    stack->addStretch(1);
    stack->addWidget(new NyroSymbolView(symbol, emptySymbolSize, Tone::gold, 1.0, state), 0, Qt::AlignHCenter);
    auto *heading = new NyroTextLabel(QString(), NyroFonts::system(13, QFont::DemiBold), Tone::ivory, 1.0, state);
    heading->setKey(title);
    heading->setAlignment(Qt::AlignHCenter);
    stack->addWidget(heading);
    auto *line = new NyroTextLabel(QString(), NyroFonts::system(11), Tone::muted, 1.0, state);
    line->setKey(detail);
    line->setAlignment(Qt::AlignHCenter);
    stack->addWidget(line);
    stack->addStretch(1);
    return state;
}

QWidget *NyroClipboardView::buildEntries()
{
    auto *scroll = new NyroScrollColumn(rowSpacing, this);
    m_scroll = scroll;
    m_stack = scroll->column();
    return m_scroll;
}

void NyroClipboardView::sync()
{
    const bool enabled = m_store->clipboardEnabled();
    const QStringList items = m_store->clipboardItems();
    m_capture->setChecked(enabled);
    m_off->setVisible(!enabled);
    m_empty->setVisible(enabled && items.isEmpty());
    m_scroll->setVisible(enabled && !items.isEmpty());

    // Rows are identified by position: the first rows stay and take the new texts.
    while (m_rows.size() > items.size())
        delete m_rows.takeLast();
    QWidget *canvas = m_scroll->widget();
    while (m_rows.size() < items.size()) {
        const int index = int(m_rows.size());
        auto *row = new NyroSurfaceButton(NyroSurfaceButton::Surface::card, rowRadius, canvas);
        // As wide as the column, as tall as its (at most two) lines.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        row->setSizePolicy(policy);
        auto *label = new QHBoxLayout(row);
        label->setContentsMargins(rowPadding, rowPadding, rowPadding, rowPadding);
        label->setSpacing(rowPadding);
        label->addWidget(new NyroClampedText(2, NyroFonts::system(rowTextSize), Tone::ivory, row), 1);
        label->addWidget(new NyroSymbolView(QStringLiteral("doc.on.doc"), rowSymbolSize, Tone::gold, 1.0, row));
        row->setAction([this, index] {
            const QStringList current = m_store->clipboardItems();
            if (index < current.size())
                m_store->copyToClipboard(current.at(index));
        });
        m_stack->insertWidget(index, row);
        m_rows.append(row);
    }
    for (qsizetype i = 0; i < items.size(); ++i)
        m_rows.at(i)->findChild<NyroClampedText *>()->setText(items.at(i));
}
