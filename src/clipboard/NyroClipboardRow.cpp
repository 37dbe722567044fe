/*
 * Shows one clipboard entry at a time and can be given another through setItem, which switches
 * between the text view and the thumbnail with its caption; both sets of widgets exist from the
 * start. The row keeps a copy of the entry, but whether it is unfolded lives solely in the text
 * view's line limit. The chevron depends on the text, that limit and the width, so refreshUnfold
 * has to follow a change to any of them. Pinning is merely announced by a signal, and the pin's
 * look changes with the next setItem.
 */
#include "clipboard/NyroClipboardRow.h"

#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "ui/NyroClampedText.h"
#include "ui/NyroFonts.h"
#include "ui/NyroIconButton.h"
#include "ui/NyroSymbolView.h"
#include "ui/NyroTextLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QMimeDatabase>

using Tone = NyroPalette::Tone;

namespace {
NyroIconButton *control(const QString &symbol, const QString &help, QWidget *row)
{
    auto *button = new NyroIconButton(symbol, false, help, {}, row);
    button->setFixedSize(NyroClipboardRow::controlWidth, NyroClipboardRow::controlHeight);
    // The row is one target except for its own controls.
    button->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    return button;
}
} // namespace

NyroClipboardRow::NyroClipboardRow(QWidget *parent) : NyroSurfaceButton(Surface::card, radius, parent)
{
    // As wide as the column, as tall as its lines.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Wrapped text needs more height in a narrower column, so the layout must ask for the height
    // at a given width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::NoFocus);

    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(padding, padding, padding, padding);
    line->setSpacing(padding);
    m_image = new QLabel(this);
    m_image->setFixedSize(NyroStore::clipboardThumbnailPoints, NyroStore::clipboardThumbnailPoints);
    m_image->setAlignment(Qt::AlignCenter);
    line->addWidget(m_image, 0, Qt::AlignVCenter);
    m_text = new NyroClampedText(collapsedLines, NyroFonts::system(textSize), Tone::ivory, this);
    // The first line of text sits on the middle of the controls beside it, so a one-line copy is
    // centred in its row and a longer one starts level with them.
    auto *textColumn = new QVBoxLayout;
    // With a line spacing of 14 the inset is (24 - 14) / 2 = 5. A font taller than the controls
    // would give a negative number, hence the floor at 0.
    const int inset = qMax(0, qRound((controlHeight - QFontMetricsF(m_text->font()).lineSpacing()) / 2));
    textColumn->setContentsMargins(0, inset, 0, 0);
    textColumn->addWidget(m_text);
    line->addLayout(textColumn, 1);
    m_caption = new NyroTextLabel(QString(), NyroFonts::system(textSize), Tone::ivory, 1.0, this);
    line->addWidget(m_caption, 1);
    m_unfold = control(QStringLiteral("chevron.down"), QStringLiteral("Show all"), this);
    m_unfold->setAction([this] { setUnfolded(!isUnfolded()); });
    line->addWidget(m_unfold, 0, Qt::AlignTop);
    m_pin = control(QStringLiteral("pin"), QStringLiteral("Pin"), this);
    // m_item is read at the click, so the signal names the entry shown at that time and asks for
    // the opposite of its present pin state.
    m_pin->setAction([this] { emit pinToggled(m_item.id, !m_item.pinned); });
    line->addWidget(m_pin, 0, Qt::AlignTop);
    m_symbol = new NyroSymbolView(QStringLiteral("doc.on.doc"), symbolSize, Tone::gold, 1.0, this);
    // As tall as the buttons, so that the symbol lines up with them under either alignment.
    m_symbol->setFixedHeight(controlHeight);
    line->addWidget(m_symbol, 0, Qt::AlignTop);
}

void NyroClipboardRow::setItem(const NyroClipboardItem &item)
{
    // Compared before m_item is overwritten; afterwards the two ids would always match.
    const bool sameEntry = item.id == m_item.id;
    m_item = item;
    const bool image = item.isImage();
    m_image->setVisible(image);
    m_caption->setVisible(image);
    m_text->setVisible(!image);
    if (image) {
        m_image->setPixmap(QPixmap::fromImage(item.thumbnail));
        // The view not in use is emptied, so nothing of an earlier entry stays behind in a row
        // that changes kind.
        m_text->setText(QString());
        refreshCaption();
    } else {
        m_image->clear();
        m_text->setText(item.text);
    }
    // The same entry set again, for example after its pin changed, stays unfolded; a different one
    // starts folded.
    if (!sameEntry)
        m_text->setMaxLines(collapsedLines);
    // Beside a text the controls keep to its first line; beside a thumbnail, to its middle.
    for (QWidget *control : std::initializer_list<QWidget *>{m_unfold, m_pin, m_symbol})
        layout()->setAlignment(control, image ? Qt::AlignVCenter : Qt::AlignTop);
    m_pin->setSymbol(item.pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"));
    m_pin->setActive(item.pinned);
    m_pin->setHelp(item.pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"));
    // Comes last because it needs the new item, its text and the line limit all in place.
    refreshUnfold();
}

QPixmap NyroClipboardRow::thumbnail() const { return m_image->pixmap(); }

// The limit is either 2 or 100000, so anything above collapsedLines means unfolded.
bool NyroClipboardRow::isUnfolded() const { return m_text->maxLines() > collapsedLines; }

void NyroClipboardRow::setUnfolded(bool unfolded)
{
    m_text->setMaxLines(unfolded ? unfoldedLines : collapsedLines);
    refreshUnfold();
}

void NyroClipboardRow::refreshUnfold()
{
    // Only a text with more than the row shows has anything to unfold.
    const bool unfolded = isUnfolded();
    // An unfolded text is no longer cut off, so isClamped alone would hide the chevron just when
    // it is needed to fold the text again.
    const bool folds = !m_item.isImage() && (unfolded || m_text->isClamped());
    m_unfold->setVisible(folds);
    m_unfold->setSymbol(unfolded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
    m_unfold->setHelp(unfolded ? QStringLiteral("Show less") : QStringLiteral("Show all"));
}

void NyroClipboardRow::refreshCaption()
{
    // The type's usual file suffix serves as its name: image/png gives "png" and then "PNG". A
    // type without a known suffix is shown as it is.
    QString kind = QMimeDatabase().mimeTypeForName(m_item.imageType).preferredSuffix().toUpper();
    if (kind.isEmpty())
        kind = m_item.imageType;
    // The numbers are put in first and localDigits runs over the finished sentence. In English, a
    // PNG of 1920 by 1080 reads "PNG image, 1920 × 1080 pixels".
    m_caption->setText(NyroLanguage::localDigits(NyroLanguage::text(QStringLiteral("%1 image, %2 × %3 pixels"))
                                                     .arg(kind)
                                                     .arg(m_item.imageSize.width())
                                                     .arg(m_item.imageSize.height())));
}

void NyroClipboardRow::changeEvent(QEvent *event)
{
    // The caption is stored as a finished sentence, so it has to be built again in the new
    // language; a copied text is shown as it is and needs nothing.
    if (event->type() == QEvent::LanguageChange && m_item.isImage())
        refreshCaption();
    NyroSurfaceButton::changeEvent(event);
}

void NyroClipboardRow::resizeEvent(QResizeEvent *event)
{
    NyroSurfaceButton::resizeEvent(event);
    // A new width wraps the text differently: two lines in a wide row can become three in a narrow
    // one, and the chevron must then appear.
    refreshUnfold();
}
