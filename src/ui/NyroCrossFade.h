#pragma once

#include <QEasingCurve>
#include <QPixmap>
#include <QWidget>
#include <functional>

class QVariantAnimation;

// A cross-fade between two still pictures of widgets, drawn above them while the real widgets stay
// hidden; at the end the caller shows the new widget. Pictures instead of opacity effects: Qt cannot
// nest graphics effects (views inside may have their own, such as a cover's shadow), and two pixmap
// blits per frame cost less than rendering live widgets through offscreen buffers.
//
//     fade->start(NyroSurfaceMorph::picture(from), NyroSurfaceMorph::picture(to), 170, curve,
//                 [=] { to->show(); });
//
// The pictures are drawn over whatever lies behind the overlay (the panel's glass), so they are
// taken without a background of their own.
//
// Both pictures are drawn centred at the top of the overlay, where the panel's surfaces sit.
class NyroCrossFade : public QWidget {
    Q_OBJECT
public:
    explicit NyroCrossFade(QWidget *parent);

    void start(const QPixmap &from, const QPixmap &to, int durationMs, const QEasingCurve &curve,
               std::function<void()> done);
    // Ends a fade in flight at once, running its completion.
    void finish();
    bool isRunning() const;
    double progress() const { return m_progress; }
    // How opaque each picture is at a progress of the fade.
    static double fromOpacity(double progress);
    static double toOpacity(double progress);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_from;
    QPixmap m_to;
    double m_progress = 0;
    std::function<void()> m_done;
    QVariantAnimation *m_animation;
};
