#pragma once

#include <QEasingCurve>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <functional>

class QVariantAnimation;

// How one of the panel's surfaces looks, for the morph between two of them: its own size, the
// material it lies on, the radius of its bottom corners, the stroke round its edge and a still
// picture of what it shows, taken without the material (see `picture`).
struct NyroSurfaceLook {
    enum class Material { notch, glass };
    Material material = Material::glass;
    QSize size;
    double cornerRadius = 16;
    QPixmap content;
    std::function<QBrush(const QRectF &rect)> stroke; // glass only; none: no stroke
    double strokeWidth = 0;
};

// The panel's growth and shrinking between two surfaces (notch, preview, expanded), drawn above
// the hidden real surfaces while the window's frame animates. Every frame draws the panel's outline
// in the window's current size, its bottom corners interpolated between the two surfaces' radii and
// filled with the glass — the same tint from the first frame to the last — while the black of the
// notch fades out as the panel grows (or in as it shrinks). The two pictures are scaled to fit the
// outline, so that content moves with the panel instead of being cut by it, and hand over from one
// to the other. At the end the caller shows the new surface, which looks as the last frame did.
//
// The geometry follows the panel's frame (the controller owns it: the window's own, or the part of a
// larger window it shows while the size changes, `setShownSize`); the fades follow it too,
// and a clock of the same duration and curve where the window does not move (less motion asked
// for): then the window already has its new size and the content fades in place.
//
//     morph->start(look(old), look(new), light, 280, NyroPanelMotion::timingCurve(), [=] { neu->show(); });
class NyroSurfaceMorph : public QWidget {
    Q_OBJECT
public:
    explicit NyroSurfaceMorph(QWidget *parent);

    void start(NyroSurfaceLook from, NyroSurfaceLook to, bool light, int durationMs, const QEasingCurve &curve,
               std::function<void()> done);
    // Ends a morph in flight at once, running its completion.
    void finish();
    bool isRunning() const;

    // The panel's size while the window is larger than the panel (top centre); invalid: the window's.
    void setShownSize(const QSize &size);
    QSize shownSize() const;

    // Replaces the new surface's picture while the morph runs (pictures of files that came meanwhile).
    void setTargetContent(const QPixmap &content);

    // What one frame draws, for a window of size `window` at clock progress `clock` (0…1).
    struct Frame {
        double geometry = 0;     // how far the window has gone from its size at the start to the new one
        double progress = 0;     // what the fades follow
        double cornerRadius = 0;
        double glassOpacity = 0; // glass under everything
        double notchOpacity = 0; // the notch's black over the glass
        double fromOpacity = 0, toOpacity = 0;
        double fromScale = 1, toScale = 1;
        double fromStroke = 0, toStroke = 0;
    };
    Frame frameAt(double clock, const QSizeF &window) const;
    double clock() const { return m_clock; }
    // Holds the morph at a clock progress, to step through its frames by hand.
    void holdAt(double clock);

    // A still picture of a surface's content, without its material and stroke and without the window
    // background Qt's grab() fills in first.
    static QPixmap picture(QWidget *surface);
    // True while `picture` draws: surfaces skip their material and stroke then.
    static bool drawingContentOnly();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    NyroSurfaceLook m_from;
    NyroSurfaceLook m_to;
    QSize m_startSize;
    QSize m_shown;
    bool m_light = false;
    double m_clock = 0;
    bool m_waiting = false;
    std::function<void()> m_done;
    QVariantAnimation *m_animation;
    QTimer m_lastWait;
};
