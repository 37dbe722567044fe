#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

class NyroLiveArea;

// Four gold bars that bounce while music plays and rest at 3 points otherwise. The bars start
// bouncing when the equaliser appears; nothing ticks while it is paused or hidden. Held still (the
// desktop asks for less motion), playing shows as bars standing at fixed, uneven heights.
//
// Over an opaque backdrop (the black notch) the bars are drawn by a live area of the platform, off the
// GUI thread and past the window's repaint, which costs a small fraction of a repaint per frame; elsewhere,
// or where the platform has none, a frame timer repaints the widget.
//
//     auto *eq = new NyroEqualizer(parent);
//     eq->setFixedSize(17, 14);
//     eq->setBackdrop(Qt::black);
//     connect(media, &MediaService::changed, eq, [eq, media] { eq->setPlaying(media->isPlaying()); });
class NyroEqualizer : public QWidget {
    Q_OBJECT
public:
    static constexpr int barCount = 4;
    static constexpr double barWidth = 2;
    static constexpr double barSpacing = 2.5;
    static constexpr double restHeight = 3;
    static constexpr std::array<double, barCount> peakHeights = {7, 14, 10, 6};
    // 25 frames a second, smooth for bars a few points tall; every frame costs a wake-up and a request
    // to the display, and at 30 the collapsed notch with music playing cost more than twice an idle window.
    static constexpr int frameIntervalMs = 40;

    enum class Ticking { none, repaints, liveArea };

    explicit NyroEqualizer(QWidget *parent = nullptr);
    ~NyroEqualizer() override;

    bool playing() const { return m_playing; }
    void setPlaying(bool playing);
    // The opaque colour behind the equaliser, which lets it draw without the widgets beneath it;
    // an invalid or translucent colour means it sits on something it cannot know.
    void setBackdrop(const QColor &colour);
    QColor backdrop() const { return m_backdrop; }

    bool isTicking() const { return ticking() != Ticking::none; }
    Ticking ticking() const;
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
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What a frame needs, copied, so that the live area's thread can draw it on its own.
    struct Look {
        QColor backdrop;
        QColor bar;
        bool rightToLeft = false;
    };
    static void draw(QPainter &painter, QSizeF size, const Look &look, const std::array<double, barCount> &heights);
    // The bars pre-drawn at every quarter pixel of height, so that a live frame is copied together.
    struct Strips;
    std::shared_ptr<const Strips> strips(const Look &look, qreal ratio);
    Look look() const;
    double elapsedSeconds() const;
    void updateTicking();
    bool startLiveArea();
    QRect rectInWindow() const;
    void watchAncestors();

    bool m_playing = false;
    bool m_animating = false;
    bool m_still = false;
    QColor m_backdrop;
    QElapsedTimer m_since;
    QTimer m_frames;
    std::unique_ptr<NyroLiveArea> m_live;
    bool m_liveTried = false;
    QRect m_liveRect;
    std::shared_ptr<const Strips> m_strips;
    QList<QPointer<QWidget>> m_watched;
};
