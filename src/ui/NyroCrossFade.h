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
//     fade->start(from->grab(), to->grab(), 280, curve, [=] { to->show(); });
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_from;
    QPixmap m_to;
    double m_progress = 0;
    std::function<void()> m_done;
    QVariantAnimation *m_animation;
};
