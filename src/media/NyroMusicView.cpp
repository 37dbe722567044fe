#include "media/NyroMusicView.h"

#include "core/nowplaying/MediaService.h"
#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "media/NyroMusicCover.h"
#include "media/NyroMusicProgress.h"
#include "media/NyroPlayerPicker.h"
#include "media/NyroTransportButton.h"
#include "ui/NyroClampedText.h"
#include "ui/NyroDot.h"
#include "ui/NyroEqualizer.h"
#include "ui/NyroFonts.h"
#include "ui/NyroTextLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

using Tone = NyroPalette::Tone;

namespace {
const NyroTransportButton::Style mediaButtonStyle{17, 38, Tone::ivory, std::nullopt};
const NyroTransportButton::Style playButtonStyle{18, 49, Tone::base, Tone::paleGold};
} // namespace

NyroMusicView::NyroMusicView(NyroStore *store, QWidget *parent) : QWidget(parent), m_media(store->media())
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);

    m_cover = new NyroMusicCover(this);
    row->addWidget(m_cover, 0, Qt::AlignVCenter);

    // -- information column
    auto *info = new QWidget(this);
    m_info = info;
    info->setMaximumHeight(columnMaximumHeight);
    info->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    info->installEventFilter(this);
    auto *column = new QVBoxLayout(info);
    m_column = column;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(columnSpacing);

    auto *status = new QHBoxLayout;
    status->setSpacing(statusSpacing);
    m_dot = new NyroDot(5, Tone::muted, info);
    m_status = new NyroTextLabel(QString(), NyroFonts::system(10, QFont::Bold, 2), Tone::gold, 1.0, info);
    status->addWidget(m_dot, 0, Qt::AlignVCenter);
    status->addWidget(m_status, 1, Qt::AlignVCenter);
    column->addLayout(status);

    m_title = new NyroClampedText(2, NyroFonts::rounded(22, QFont::DemiBold), Tone::ivory, info);
    column->addWidget(m_title);
    m_artist = new NyroTextLabel(QString(), NyroFonts::system(13), Tone::muted, 1.0, info);
    column->addWidget(m_artist);
    m_album = new NyroTextLabel(QString(), NyroFonts::system(11), Tone::muted, 1.0, info);
    column->addWidget(m_album);
    column->addSpacerItem(new QSpacerItem(0, minimumGap, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_progress = new NyroMusicProgress(m_media, info);
    column->addWidget(m_progress);

    auto *transport = new QHBoxLayout;
    transport->setSpacing(transportSpacing);
    m_previous = mediaButton(QStringLiteral("backward.end.fill"), &MediaService::previous);
    m_playPause = new NyroTransportButton(QStringLiteral("play.fill"), playButtonStyle, [this] {
        if (m_media)
            m_media->playPause();
    }, info);
    m_next = mediaButton(QStringLiteral("forward.end.fill"), &MediaService::next);
    m_equalizer = new NyroEqualizer(info);
    m_equalizer->setFixedHeight(equalizerHeight);
    // Transport keys point along the tape, not the reading direction: they stay in this order in every language.
    auto *keys = new QWidget(info);
    keys->setLayoutDirection(Qt::LeftToRight);
    auto *keyRow = new QHBoxLayout(keys);
    keyRow->setContentsMargins(0, 0, 0, 0);
    keyRow->setSpacing(transportSpacing);
    keyRow->addWidget(m_previous, 0, Qt::AlignVCenter);
    keyRow->addWidget(m_playPause, 0, Qt::AlignVCenter);
    keyRow->addWidget(m_next, 0, Qt::AlignVCenter);
    transport->addWidget(keys, 0, Qt::AlignVCenter);
    transport->addStretch(1);
    transport->addWidget(m_equalizer, 0, Qt::AlignVCenter);
    column->addLayout(transport);

    m_source = new NyroTextLabel(QString(), NyroFonts::system(10), Tone::muted, 1.0, info);
    column->addWidget(m_source);
    m_picker = new NyroPlayerPicker(m_media, info);
    column->addWidget(m_picker, 0, Qt::AlignLeading);

    row->addWidget(info, 1, Qt::AlignVCenter);

    if (m_media)
        connect(m_media, &MediaService::changed, this, &NyroMusicView::sync);
    sync();
    const auto holdStill = [this, store] { m_equalizer->setStill(store->reduceMotion()); };
    holdStill();
    connect(store, &NyroStore::reduceMotionChanged, this, holdStill);
}

NyroTransportButton *NyroMusicView::mediaButton(const QString &symbol, void (MediaService::*action)())
{
    // The service, not `this`: GCC 12's vptr check misreads a captured `this` in a lambda that calls through
    // a member pointer.
    return new NyroTransportButton(symbol, mediaButtonStyle, [media = m_media, action] {
        if (media)
            (media->*action)();
    }, this);
}

void NyroMusicView::sync()
{
    if (!m_media)
        return;
    const MediaService &media = *m_media;
    const bool playing = media.isPlaying();

    m_cover->setArtwork(media.artwork());
    m_dot->setTone(playing ? Tone::paleGold : Tone::muted);
    m_status->setKey(playing ? QStringLiteral("NOW PLAYING") : QStringLiteral("MEDIA PLAYER"));

    // Track data is shown as it is; the service's own stand-in texts are keys, so they read in
    // the user's language.
    if (media.hasTrack())
        m_title->setText(media.title());
    else
        m_title->setKey(media.title());
    if (media.hasTrack() && media.artist() != MediaService::unknownArtist)
        m_artist->setText(media.artist());
    else
        m_artist->setKey(media.artist());
    m_album->setText(media.album());
    m_album->setVisible(!media.album().isEmpty());

    // The symbol and tooltip follow isPlaying, which playPause() flips at once.
    m_playPause->setSymbol(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    // With no track and no player to steer, the keys would do nothing: they rest, dimmed.
    const bool steerable = media.hasTrack() || !media.players().isEmpty();
    for (NyroTransportButton *button : {m_previous, m_playPause, m_next})
        button->setEnabled(steerable);
    m_playPause->setToolTip(NyroLanguage::text(playing ? QStringLiteral("Pause") : QStringLiteral("Play")));
    // Symbol-only buttons say what they do, to the pointer and to screen readers alike.
    m_previous->setToolTip(NyroLanguage::text(QStringLiteral("Previous track")));
    m_next->setToolTip(NyroLanguage::text(QStringLiteral("Next track")));
    for (NyroTransportButton *button : {m_playPause, m_previous, m_next})
        button->setAccessibleName(button->toolTip());
    m_equalizer->setPlaying(playing);

    const QString player = media.playerName();
    if (player.isEmpty())
        m_source->setKey(QStringLiteral("Works with macOS media playback"));
    else if (player == MediaService::systemPlayerName)
        m_source->setKey(player);
    else
        m_source->setText(player);
    const bool several = media.players().size() > 1;
    m_source->setVisible(!several);
    m_picker->setVisible(several);
    fitColumn();
}

void NyroMusicView::fitColumn()
{
    // The column keeps to its cap unless its lines need more: in the fonts here a two-line title
    // above an album line does not fit the cap, and squeezing it would cut the title's second line
    // through its middle.
    const int needed = m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(m_info->width())
                                                     : m_column->totalSizeHint().height();
    const int cap = qMax(columnMaximumHeight, needed);
    if (m_info->maximumHeight() != cap)
        m_info->setMaximumHeight(cap);
}

bool NyroMusicView::eventFilter(QObject *watched, QEvent *event)
{
    // A new width can change how many lines the title takes.
    if (watched == m_info && event->type() == QEvent::Resize)
        fitColumn();
    return QWidget::eventFilter(watched, event);
}

void NyroMusicView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        sync(); // the play/pause tooltip is a translated text
    QWidget::changeEvent(event);
}

QString NyroMusicView::shownStatus() const { return m_status->shownText(); }
QString NyroMusicView::shownTitle() const { return m_title->shownText(); }
QString NyroMusicView::shownArtist() const { return m_artist->shownText(); }
QString NyroMusicView::shownAlbum() const { return m_album->isHidden() ? QString() : m_album->shownText(); }
QString NyroMusicView::shownSource() const { return m_source->shownText(); }
QString NyroMusicView::playPauseSymbol() const { return m_playPause->symbol(); }
