/*
 * Declares a fixed-size card that mirrors a media service and sends the transport commands back to
 * it. The caller supplies what a click on the title does, so the card needs no knowledge of tabs
 * or the store. The shown texts and symbol are read back from the widgets, not from the service.
 */
#pragma once

#include <QWidget>
#include <functional>

class MediaService;
class NyroArtworkView;
class NyroEqualizer;
class NyroSurfaceButton;
class NyroTextLabel;
class NyroSymbolView;

// The preview's music card: cover, title and artist (a button that opens the Music tab) and the
// transport controls with an equaliser.
//
//  ┌12 [cover 55] 9 Title ················· 12┐
//  │                Artist                     │
//  │                ⏮  ⏯  ⏭ ········· ▁▃▂▁   │
//  └───────────────── 280 × 86, radius 16 ─────┘
class NyroPreviewMusicCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 280;
    static constexpr int cardHeight = 86;

    NyroPreviewMusicCard(MediaService *media, std::function<void()> open, QWidget *parent = nullptr);

    void refresh();
    NyroEqualizer *equalizer() const { return m_equalizer; }
    QString shownTitle() const;
    QString shownArtist() const;
    QString playPauseSymbol() const;
    NyroSurfaceButton *titleButton() const { return m_titleButton; }
    NyroSurfaceButton *playPauseButton() const { return m_playPause; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    NyroSurfaceButton *control(const QString &symbol, std::function<void()> action);

    // Not owned. The transport keys hold this pointer too, so the service must outlive the card.
    MediaService *m_media;
    NyroArtworkView *m_cover;
    NyroSurfaceButton *m_titleButton;
    NyroTextLabel *m_title;
    NyroTextLabel *m_artist;
    // The one transport key whose symbol changes, between play and pause.
    NyroSurfaceButton *m_playPause;
    NyroSurfaceButton *m_previous;
    NyroSurfaceButton *m_next;
    NyroEqualizer *m_equalizer;
};
