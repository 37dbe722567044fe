#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <array>

class QVariantAnimation;

// Four gold bars that bounce while music plays and rest at 3 points otherwise. The bars start
// bouncing when the equaliser appears; nothing ticks while it is paused or hidden. Held still (the
// desktop asks for less motion), playing shows as bars standing at fixed, uneven heights.
//
//     auto *eq = new NyroEqualizer(parent);
//     eq->setFixedSize(17, 14);
//     connect(media, &MediaService::changed, eq, [eq, media] { eq->setPlaying(media->isPlaying()); });
class NyroEqualizer : public QWidget {
    Q_OBJECT
public:
    static constexpr int barCount = 4;
    static constexpr double barWidth = 2;
    static constexpr double barSpacing = 2.5;
    static constexpr double restHeight = 3;
    static constexpr std::array<double, barCount> peakHeights = {7, 14, 10, 6};

    explicit NyroEqualizer(QWidget *parent = nullptr);

    bool playing() const { return m_playing; }
    void setPlaying(bool playing);
    bool isTicking() const;
    bool still() const { return m_still; }
    void setStill(bool still);

    // Bar i swings between rest and its peak with an ease-in-out of 0.32 + 0.06·i s each way,
    // starting 0.1·i s after the equaliser appeared.
    static std::array<double, barCount> barHeights(bool playing, bool animating, double elapsedSeconds);
    // Playing, held still: each bar at two thirds of its swing.
    static std::array<double, barCount> stillHeights(bool playing);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateTicking();

    bool m_playing = false;
    bool m_animating = false;
    bool m_still = false;
    QElapsedTimer m_since;
    QElapsedTimer m_lastFrame;
    static constexpr int frameInterval = 33; // ms
    QVariantAnimation *m_clock;
};
