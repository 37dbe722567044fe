/*
 * Covers the parent widget with two pictures and fades from the first to the second. An animation
 * moves one progress value from 0 to 1, and both opacities are worked out from it at each repaint.
 * Running out, being cut short and being restarted all pass through finish, which hides the
 * overlay and hands control back through the callback.
 */
#include "ui/NyroCrossFade.h"

#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>

namespace {
double smooth(double from, double to, double x)
{
    // Needs from below to, since their difference is the divisor.
    const double t = std::clamp((x - from) / (to - from), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}
} // namespace

NyroCrossFade::NyroCrossFade(QWidget *parent) : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toDouble();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, &NyroCrossFade::finish);
}

void NyroCrossFade::start(const QPixmap &from, const QPixmap &to, int durationMs, const QEasingCurve &curve,
                          std::function<void()> done)
{
    // An earlier fade ends first, so its callback runs before being overwritten.
    finish();
    m_from = from;
    m_to = to;
    m_progress = 0;
    m_done = std::move(done);
    setGeometry(parentWidget()->rect());
    raise();
    show();
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(curve);
    m_animation->start();
}

void NyroCrossFade::finish()
{
    m_animation->stop();
    hide();
    m_from = QPixmap();
    m_to = QPixmap();
    // Emptied before the call, so a second finish runs nothing and the callback may start another
    // fade.
    if (auto done = std::exchange(m_done, nullptr))
        done();
}

bool NyroCrossFade::isRunning() const { return m_animation->state() == QAbstractAnimation::Running; }

void NyroCrossFade::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const auto draw = [&](const QPixmap &pm, double opacity) {
        if (pm.isNull() || opacity <= 0)
            return;
        // At pixel ratio 2, a picture 200 pixels across counts as 100 wide.
        const QSizeF size = pm.deviceIndependentSize();
        p.setOpacity(opacity);
        p.drawPixmap(QPointF((width() - size.width()) / 2.0, 0), pm);
    };
    draw(m_from, fromOpacity(m_progress));
    draw(m_to, toOpacity(m_progress));
}

// The old picture is nearly gone before the new one comes, so that two sets of texts never read
// over each other.
double NyroCrossFade::fromOpacity(double progress) { return 1 - smooth(0, 0.6, progress); }
// At progress 0.5 both opacities are about 0.07.
double NyroCrossFade::toOpacity(double progress) { return smooth(0.4, 1, progress); }
