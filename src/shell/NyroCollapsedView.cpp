/*
 * Draws the collapsed notch as a black shape with small status items at its sides, and opens the
 * preview when it is clicked. The constructor builds two rows, one with wings around a gap for the
 * camera housing and one for a screen without a notch. Each row has two slots made by makeSlot().
 * refresh() turns the store's state into a NyroCollapsedContent, picks the row to show and has
 * apply() fill its slots. Mouse handling and painting share one outline, so clicks in the cut-away
 * corners don't count.
 */
#include "shell/NyroCollapsedView.h"

#include "core/nowplaying/MediaService.h"
#include "core/NyroStore.h"
#include "ui/NyroArtworkView.h"
#include "ui/NyroEqualizer.h"
#include "ui/NyroFonts.h"
#include "ui/NyroSymbolView.h"
#include "ui/NyroTextLabel.h"
#include "ui/NyroSurfaceMorph.h"
#include "ui/NyroTopAttachedShape.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr double symbolSize = 10;
constexpr int artworkSide = 16;
} // namespace

NyroCollapsedView::NyroCollapsedView(NyroStore *store, QWidget *parent) : QWidget(parent), m_store(store)
{
    // Notched:  [stretch icon label |8]  [housing]  [8| icon-or-eq label stretch]
    m_notched = new QWidget(this);
    auto *row = new QHBoxLayout(m_notched);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *left = new QWidget(m_notched);
    auto *leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, wingPadding, 0);
    leftRow->setSpacing(wingSpacing);
    leftRow->addStretch(1);
    m_leftWing = makeSlot(left, leftRow, 9, QSize(16, 14));
    // Left without a size here; refresh() sets it from the store's native notch size.
    m_housing = new QWidget(m_notched);
    auto *right = new QWidget(m_notched);
    auto *rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(wingPadding, 0, 0, 0);
    rightRow->setSpacing(wingSpacing);
    m_rightWing = makeSlot(right, rightRow, 9, QSize(16, 14));
    rightRow->addStretch(1);
    // Both wings get the same fixed width, so a long title on one side can't push the housing gap
    // off centre.
    left->setFixedWidth(int(NyroStore::notchStatusWingWidth));
    right->setFixedWidth(int(NyroStore::notchStatusWingWidth));
    row->addWidget(left);
    row->addWidget(m_housing);
    row->addWidget(right);

    // Imitated:  |16 icon label ······ icon label / eq 16|
    m_imitated = new QWidget(this);
    auto *line = new QHBoxLayout(m_imitated);
    line->setContentsMargins(imitatedPadding, 0, imitatedPadding, 0);
    line->setSpacing(imitatedSpacing);
    m_leftItem = makeSlot(m_imitated, line, 10, QSize(17, 14));
    // The stretch takes the spare width and holds the two items at opposite ends.
    line->addStretch(1);
    m_rightItem = makeSlot(m_imitated, line, 10, QSize(17, 14));

    setAttribute(Qt::WA_Hover, false);
    // Has to come last, since it writes into all four slots.
    refresh();
}

// Puts a symbol, an artwork, an equaliser and a label side by side in the given layout. They are
// created once and apply() then shows or hides them, so a change of content builds no widgets.
NyroCollapsedView::Slot NyroCollapsedView::makeSlot(QWidget *parent, QBoxLayout *layout, double fontSize,
                                                    QSize equalizerSize)
{
    Slot s;
    s.box = parent;
    s.symbol = new NyroSymbolView(QString(), symbolSize, NyroPalette::Tone::paleGold, 1.0, parent);
    s.artwork = new NyroArtworkView(artworkSide, 4, symbolSize, false, parent);
    s.equalizer = new NyroEqualizer(parent);
    s.equalizer->setFixedSize(equalizerSize);
    s.equalizer->setBackdrop(Qt::black);
    s.label = new NyroTextLabel(QString(), NyroFonts::rounded(fontSize, QFont::Medium), NyroPalette::Tone::white, 0.95,
                                parent);
    for (QWidget *w : {static_cast<QWidget *>(s.symbol), static_cast<QWidget *>(s.artwork),
                       static_cast<QWidget *>(s.equalizer), static_cast<QWidget *>(s.label)}) {
        // Presses pass through to the view, which alone decides what counts as a click.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(w, 0, Qt::AlignVCenter);
    }
    // The label may shrink and truncate; the icons keep their size.
    s.label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return s;
}

void NyroCollapsedView::apply(Slot &slot, const NyroWingItem &item, double labelOpacity)
{
    using Kind = NyroWingItem::Kind;
    const bool isActivity = item.kind == Kind::activity;
    const bool isMusic = isActivity && item.activity.kind == NotchActivity::Kind::music;
    // Stays null for anything but music, so the null test below also sends other activities to
    // their symbol. Music with a cover shows the artwork; music without one falls back to the
    // symbol.
    const QImage artwork = isMusic ? m_store->media()->artwork() : QImage();

    slot.artwork->setVisible(isMusic && !artwork.isNull());
    slot.artwork->setArtwork(artwork);
    slot.symbol->setVisible((isActivity && artwork.isNull()) || item.kind == Kind::brand);
    if (item.kind == Kind::brand) {
        slot.symbol->setSymbol(QStringLiteral("circle.hexagongrid"));
        slot.symbol->setColour(NyroPalette::alpha(Qt::white, 0.64));
    } else if (isActivity) {
        slot.symbol->setSymbol(NyroCollapsedContent::statusSymbol(item.activity.kind));
        slot.symbol->setTone(NyroPalette::Tone::paleGold);
    }
    slot.equalizer->setVisible(item.kind == Kind::equalizer || item.kind == Kind::equalizerTitle);
    slot.equalizer->setPlaying(m_store->media()->isPlaying());
    slot.equalizer->setStill(m_store->reduceMotion());
    slot.label->setVisible(item.kind != Kind::empty && item.kind != Kind::equalizer);
    if (item.kind == Kind::brand)
        slot.label->setKey(item.label);
    else
        slot.label->setText(item.label);
    slot.label->setColour(NyroPalette::alpha(Qt::white, labelOpacity));
}

void NyroCollapsedView::refresh()
{
    MediaService *media = m_store->media();
    const auto notch = m_store->nativeNotchSize();
    m_content = NyroCollapsedContent::make(notch.has_value(), m_store->notchActivities(), media->isPlaying(),
                                           media->title(), m_store->secondsRemaining());

    // Only the left item is tested: on a notched screen, a left item of any other kind hides the
    // whole row, right wing included.
    const bool anyActivity = m_content.left.kind == NyroWingItem::Kind::activity;
    m_notched->setVisible(m_content.notched && anyActivity);
    m_imitated->setVisible(!m_content.notched);
    if (m_content.notched) {
        // Reading the optional relies on make() handing back the notched flag it was given, which
        // is true only when the store reported a size.
        m_housing->setFixedSize(notch->toSize());
        apply(m_leftWing, m_content.left, 0.94);
        apply(m_rightWing, m_content.right,
              m_content.right.kind == NyroWingItem::Kind::equalizerTitle ? 0.95 : 0.94);
    } else {
        apply(m_leftItem, m_content.left, 0.95);
        apply(m_rightItem, m_content.right, 0.95);
    }
}

void NyroCollapsedView::resizeEvent(QResizeEvent *)
{
    // Both rows are sized, the hidden one too, so refresh() can switch between them without a
    // resize.
    m_notched->setGeometry(rect());
    m_imitated->setGeometry(rect());
}

void NyroCollapsedView::paintEvent(QPaintEvent *)
{
    if (NyroSurfaceMorph::drawingContentOnly())
        return; // a morph draws the notch's black itself
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(NyroTopAttachedShape{cornerRadius}.path(QRectF(rect())), Qt::black);
}

bool NyroCollapsedView::hits(const QPointF &pos) const
{
    return NyroTopAttachedShape{cornerRadius}.path(QRectF(rect())).contains(pos);
}

void NyroCollapsedView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton && hits(event->position());
    // A press outside the shape or with another button is ignored, and Qt then offers it to the
    // parent widget.
    event->setAccepted(m_pressed);
}

void NyroCollapsedView::mouseReleaseEvent(QMouseEvent *event)
{
    // Press and release must both land inside the shape; dragging off before letting go cancels
    // the click.
    const bool click = m_pressed && event->button() == Qt::LeftButton && hits(event->position());
    m_pressed = false;
    if (click)
        m_store->showPreview();
}

void NyroCollapsedView::changeEvent(QEvent *event)
{
    // Counts and the countdown are written in the language's words and digits.
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}
