#pragma once

#include <QPointer>
#include <QWidget>

class MediaService;
class NyroClampedText;
class NyroDot;
class NyroEqualizer;
class NyroMusicCover;
class NyroMusicProgress;
class NyroPlayerPicker;
class NyroStore;
class NyroTextLabel;
class NyroTransportButton;
class QVBoxLayout;

// The Music tab: the cover on the left, on the right what is playing and the transport controls.
// It shows the store's now-playing service as it is and calls its operations; it keeps no state.
//
//     +--------+   (o) NOW PLAYING
//     |        |   Title, up to two lines
//     | cover  |   Artist
//     |  197   |   Album (only when there is one)
//     |        |   ...
//     +--------+   0:42 ━━━━━━━○──────── −2:31   (only when the player tells its length)
//                  |<  (>)  >|            ||||
//                  Source (or the followed player's name, a picker, when there are several)
class NyroMusicView : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 24;
    static constexpr int columnSpacing = 12;
    static constexpr int columnMaximumHeight = 202;
    static constexpr int minimumGap = 8;
    static constexpr int statusSpacing = 6;
    static constexpr int transportSpacing = 12;
    static constexpr int equalizerHeight = 20;

    explicit NyroMusicView(NyroStore *store, QWidget *parent = nullptr);

    // What the view shows, for tests and accessibility.
    QString shownStatus() const;
    QString shownTitle() const;
    QString shownArtist() const;
    QString shownAlbum() const; // empty while the album line is hidden
    QString shownSource() const;
    QString playPauseSymbol() const;
    // Shown instead of the source line while more than one player is on the bus.
    NyroPlayerPicker *playerPicker() const { return m_picker; }
    NyroTransportButton *previousButton() const { return m_previous; }
    NyroTransportButton *playPauseButton() const { return m_playPause; }
    NyroTransportButton *nextButton() const { return m_next; }
    NyroMusicProgress *progress() const { return m_progress; }

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    NyroTransportButton *mediaButton(const QString &symbol, void (MediaService::*action)());
    void sync();
    void fitColumn();

    QPointer<MediaService> m_media;
    NyroMusicCover *m_cover = nullptr;
    QWidget *m_info = nullptr;
    QVBoxLayout *m_column = nullptr;
    NyroDot *m_dot = nullptr;
    NyroTextLabel *m_status = nullptr;
    NyroClampedText *m_title = nullptr;
    NyroTextLabel *m_artist = nullptr;
    NyroTextLabel *m_album = nullptr;
    NyroMusicProgress *m_progress = nullptr;
    NyroTransportButton *m_previous = nullptr;
    NyroTransportButton *m_playPause = nullptr;
    NyroTransportButton *m_next = nullptr;
    NyroEqualizer *m_equalizer = nullptr;
    NyroTextLabel *m_source = nullptr;
    NyroPlayerPicker *m_picker = nullptr;
};
