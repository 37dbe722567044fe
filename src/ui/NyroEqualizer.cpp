#include "ui/NyroEqualizer.h"

#include "ui/NyroPalette.h"
#include "ui/NyroPanelMotion.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

NyroEqualizer::NyroEqualizer(QWidget *parent) : QWidget(parent), m_clock(new QVariantAnimation(this))
{
    // The clock only paces repaints; the bars are a function of the time since they appeared.
    m_clock->setStartValue(0.0);
    m_clock->setEndValue(1.0);
    m_clock->setDuration(1000);
    m_clock->setLoopCount(-1);
    connect(m_clock, &QVariantAnimation::valueChanged, this, [this] {
        if (m_lastFrame.isValid() && m_lastFrame.elapsed() < frameInterval)
            return;
        m_lastFrame.start();
        update();
    });
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NyroEqualizer::setPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    m_playing = playing;
    // Rise from rest rather than jump into the middle of a swing.
    if (playing && m_animating)
        m_since.start();
    updateTicking();
    update();
}

void NyroEqualizer::setStill(bool still)
{
    if (m_still == still)
        return;
    m_still = still;
    // Moving again, the bars rise from rest.
    if (!still && m_animating)
        m_since.start();
    updateTicking();
    update();
}

std::array<double, NyroEqualizer::barCount> NyroEqualizer::stillHeights(bool playing)
{
    std::array<double, barCount> h{};
    for (int i = 0; i < barCount; ++i)
        h[i] = playing ? restHeight + (peakHeights[i] - restHeight) * 2.0 / 3.0 : restHeight;
    return h;
}

bool NyroEqualizer::isTicking() const { return m_clock->state() == QAbstractAnimation::Running; }

std::array<double, NyroEqualizer::barCount> NyroEqualizer::barHeights(bool playing, bool animating, double elapsed)
{
    static const QEasingCurve curve = NyroPanelMotion::easeInOut();
    std::array<double, barCount> h{};
    for (int i = 0; i < barCount; ++i) {
        const double t = elapsed - 0.1 * i;
        if (!playing || !animating || t <= 0) {
            h[i] = restHeight;
            continue;
        }
        const double leg = 0.32 + 0.06 * i;
        const double phase = std::fmod(t / leg, 2.0);
        const double u = phase <= 1.0 ? phase : 2.0 - phase;
        h[i] = restHeight + (peakHeights[i] - restHeight) * curve.valueForProgress(u);
    }
    return h;
}

QSize NyroEqualizer::sizeHint() const
{
    return QSize(qCeil(barCount * barWidth + (barCount - 1) * barSpacing), int(peakHeights[1]));
}

void NyroEqualizer::paintEvent(QPaintEvent *)
{
    const auto heights = m_still ? stillHeights(m_playing)
                                 : barHeights(m_playing, m_animating, m_since.isValid() ? m_since.elapsed() / 1000.0 : 0);
    const double total = barCount * barWidth + (barCount - 1) * barSpacing;
    double x = (width() - total) / 2.0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(NyroPalette::accentInk(NyroPalette::paleGold(), NyroPalette::isLight(this)));
    for (int i = 0; i < barCount; ++i) {
        const double h = heights[rtl ? barCount - 1 - i : i];
        p.drawRoundedRect(QRectF(x, (height() - h) / 2.0, barWidth, h), barWidth / 2, barWidth / 2);
        x += barWidth + barSpacing;
    }
}

void NyroEqualizer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_animating) {
        m_animating = true;
        m_since.start();
    }
    updateTicking();
}

void NyroEqualizer::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTicking();
}

void NyroEqualizer::updateTicking()
{
    const bool tick = m_playing && m_animating && !m_still && isVisible();
    if (tick && !isTicking())
        m_clock->start();
    else if (!tick && isTicking())
        m_clock->stop();
}
