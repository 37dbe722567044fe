#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class NyroStore;

// The Focus tab's countdown: the progress ring with the clock and its caption inside, 190 × 190.
//
//         .-""""-.        track: contrast at 10 %, 11 wide, flat ends
//       /  25:00   \      arc:   bronze → paleGold clockwise from the top, 11 wide, round ends
//       \ STAY FOCUSED/   clock 37 light rounded, ivory; caption 9 bold, spacing 1.8, gold; 3 apart
//         '-....-'
//
// While a session runs the arc follows the clock at display rate, so it shrinks smoothly rather than
// in one-second steps; paused, idle or hidden, nothing drives it and it is painted only when the store
// changes.
class NyroFocusRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 190;
    static constexpr double lineWidth = 11;
    static constexpr double trackOpacity = 0.1;
    static constexpr double clockSize = 37;
    static constexpr double captionSize = 9;
    static constexpr double captionSpacing = 1.8;
    static constexpr int textSpacing = 3;
    static constexpr int frameIntervalMs = 16;

    // What one frame shows; computed from the store, then drawn.
    struct State {
        double progress = 1; // 0 (empty) .. 1 (full ring)
        QString clock;       // "25:00"
        QString captionKey;  // "READY", "STAY FOCUSED" or "SESSION COMPLETE"
    };

    explicit NyroFocusRing(NyroStore *store, QWidget *parent = nullptr);

    State state() const;
    bool isAnimating() const { return m_frames.isActive(); }

    static QString clockText(int secondsRemaining);
    // The colour of the arc where it ends, for a ring filled to `progress` (0 to 1).
    static QColor headColour(double progress);
    // secondsRemaining over the session's length, the divisor taken as 1 below 1.
    static double progress(double secondsRemaining, int sessionMinutes);

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void sync();

    QPointer<NyroStore> m_store;
    QTimer m_frames;
};
