/*
 * Lays out a cover, a title and artist that form one button, three transport keys and an
 * equaliser, and keeps them in step with the media service. The keys send their command to the
 * service and change nothing on the card; the service's changed signal brings the new state back
 * through refresh(). What a press on the title does is supplied by the owner as a callback, so the
 * card itself knows nothing of tabs.
 */
#include "shell/NyroPreviewMusicCard.h"

#include "core/nowplaying/MediaService.h"
#include "core/NyroLanguage.h"
#include "ui/NyroArtworkView.h"
#include "ui/NyroEqualizer.h"
#include "ui/NyroFonts.h"
#include "ui/NyroLiquidSurface.h"
#include "ui/NyroPalette.h"
#include "ui/NyroSurfaceButton.h"
#include "ui/NyroSymbolView.h"
#include "ui/NyroTextLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

// The service is not owned and must outlive the card, since the key actions hold the bare pointer.
// The open callback is moved into the title button, so it is not to be used after that.
NyroPreviewMusicCard::NyroPreviewMusicCard(MediaService *media, std::function<void()> open, QWidget *parent)
    : QWidget(parent), m_media(media)
{
    setFixedSize(cardWidth, cardHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(9);

    m_cover = new NyroArtworkView(55, 11, 21, true, this);
    row->addWidget(m_cover, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    m_titleButton = new NyroSurfaceButton(NyroSurfaceButton::Surface::none, 0, this);
    m_titleButton->setAction(std::move(open));
    // The layout is installed on the button itself, so the two labels sit inside it and share its
    // action.
    auto *texts = new QVBoxLayout(m_titleButton);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    m_title = new NyroTextLabel(QString(), NyroFonts::system(12, QFont::DemiBold), NyroPalette::Tone::ivory, 1,
                                m_titleButton);
    m_artist = new NyroTextLabel(QString(), NyroFonts::system(9), NyroPalette::Tone::muted, 1, m_titleButton);
    texts->addWidget(m_title);
    texts->addWidget(m_artist);
    // Expanding lets the button take the column's whole width, so the area beside a short title
    // can be pressed too; its height stays at what the texts ask for.
    m_titleButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_titleButton);

    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(0, 4, 0, 0);
    controls->setSpacing(8);
    // Transport keys point along the tape, not the reading direction: they stay in this order in every language.
    auto *keys = new QWidget(this);
    keys->setLayoutDirection(Qt::LeftToRight);
    auto *keyRow = new QHBoxLayout(keys);
    keyRow->setContentsMargins(0, 0, 0, 0);
    keyRow->setSpacing(8);
    m_previous = control(QStringLiteral("backward.end.fill"), [media] { media->previous(); });
    keyRow->addWidget(m_previous);
    m_playPause = control(QStringLiteral("play.fill"), [media] { media->playPause(); });
    keyRow->addWidget(m_playPause);
    m_next = control(QStringLiteral("forward.end.fill"), [media] { media->next(); });
    keyRow->addWidget(m_next);
    controls->addWidget(keys);
    // Just the box of keys is pinned left to right. This outer row still mirrors, so the stretch
    // pushes the equaliser to the right in a left-to-right language and to the left otherwise.
    controls->addStretch(1);
    m_equalizer = new NyroEqualizer(this);
    m_equalizer->setFixedSize(14, 15);
    controls->addWidget(m_equalizer, 0, Qt::AlignVCenter);
    column->addLayout(controls);

    row->addLayout(column, 1);
    row->setAlignment(column, Qt::AlignVCenter);

    connect(media, &MediaService::changed, this, &NyroPreviewMusicCard::refresh);
    // Fills the empty labels and names the keys. It uses the cover, the keys and the equaliser, so
    // it has to stay after their creation.
    refresh();
}

// Makes one 20 × 20 key around a symbol. The button starts as a child of the card and moves to the
// keys box when the row layout takes it in.
NyroSurfaceButton *NyroPreviewMusicCard::control(const QString &symbol, std::function<void()> action)
{
    auto *button = new NyroSurfaceButton(NyroSurfaceButton::Surface::none, 0, this);
    button->setFixedSize(20, 20);
    auto *box = new QHBoxLayout(button);
    box->setContentsMargins(0, 0, 0, 0);
    auto *glyph = new NyroSymbolView(symbol, 11, NyroPalette::Tone::ivory, 1, button);
    // refresh() and playPauseSymbol() find the symbol by this name and use the result without a
    // null check, so the name must change in all of these places together.
    glyph->setObjectName(QStringLiteral("glyph"));
    glyph->setBoxSize({20, 20});
    box->addWidget(glyph);
    button->setAction(std::move(action));
    return button;
}

QString NyroPreviewMusicCard::shownTitle() const { return m_title->shownText(); }
QString NyroPreviewMusicCard::shownArtist() const { return m_artist->shownText(); }

QString NyroPreviewMusicCard::playPauseSymbol() const
{
    return m_playPause->findChild<NyroSymbolView *>(QStringLiteral("glyph"))->symbol();
}

void NyroPreviewMusicCard::refresh()
{
    const bool track = m_media->hasTrack();
    if (track) {
        m_title->setText(m_media->title());
        m_artist->setText(m_media->artist());
    } else {
        m_title->setKey(QStringLiteral("Your music"));
        m_artist->setKey(QStringLiteral("Music & Spotify"));
    }
    m_cover->setArtwork(m_media->artwork());
    // The symbol shows what a press will do, not the present state: while music plays it is the
    // pause sign. The tooltip below follows the same rule.
    m_playPause->findChild<NyroSymbolView *>(QStringLiteral("glyph"))
        ->setSymbol(m_media->isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    m_equalizer->setPlaying(m_media->isPlaying());
    // Symbol-only buttons are named for screen readers.
    // A symbol alone says nothing to the pointer or to a screen reader: each says what it does.
    m_previous->setTooltipKey(QStringLiteral("Previous track"));
    m_playPause->setTooltipKey(m_media->isPlaying() ? QStringLiteral("Pause") : QStringLiteral("Play"));
    m_next->setTooltipKey(QStringLiteral("Next track"));
    // The names are copied from the tooltips, so this loop must come after the three
    // setTooltipKey() calls.
    for (NyroSurfaceButton *button : {m_previous, m_playPause, m_next})
        button->setAccessibleName(button->toolTip());
}

void NyroPreviewMusicCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    NyroLiquidSurface::paint(p, rect(), 16, false, NyroPalette::isLight(this));
}

void NyroPreviewMusicCard::changeEvent(QEvent *event)
{
    // The accessible names are plain copies of text, so they have to be copied again in the new
    // language.
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}
