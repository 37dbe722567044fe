#include "ui/NyroSurfaceMorph.h"

#include "ui/NyroLiquidBackdrop.h"
#include "ui/NyroTopAttachedShape.h"

#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace {
bool contentOnly = false;

// 0 before `from`, 1 after `to`, a smooth S between.
double smooth(double from, double to, double x)
{
    const double t = std::clamp((x - from) / (to - from), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

double fit(const QSize &content, const QSizeF &window)
{
    if (content.isEmpty())
        return 1;
    return std::min({1.0, window.width() / content.width(), window.height() / content.height()});
}

// After the clock has run out, how long the morph waits for a window that is still on its way.
constexpr int lastWaitMs = 250;
} // namespace

NyroSurfaceMorph::NyroSurfaceMorph(QWidget *parent) : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_clock = v.toDouble();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_clock = 1;
        // The window's frame may start a moment after the content (a view asked for the change and
        // the controller follows at its next check): the last frames wait for it.
        if (shownSize() == m_to.size || m_startSize == m_to.size) {
            finish();
            return;
        }
        m_waiting = true;
        m_lastWait.start(lastWaitMs);
        update();
    });
    m_lastWait.setSingleShot(true);
    connect(&m_lastWait, &QTimer::timeout, this, &NyroSurfaceMorph::finish);
}

void NyroSurfaceMorph::start(NyroSurfaceLook from, NyroSurfaceLook to, bool light, int durationMs,
                             const QEasingCurve &curve, std::function<void()> done)
{
    finish();
    m_from = std::move(from);
    m_to = std::move(to);
    m_light = light;
    m_clock = 0;
    m_done = std::move(done);
    setGeometry(parentWidget()->rect());
    m_startSize = shownSize();
    raise();
    show();
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(curve);
    m_animation->start();
}

void NyroSurfaceMorph::finish()
{
    m_animation->stop();
    m_lastWait.stop();
    m_waiting = false;
    hide();
    m_from = {};
    m_to = {};
    if (auto done = std::exchange(m_done, nullptr))
        done();
}

bool NyroSurfaceMorph::isRunning() const { return m_animation->state() != QAbstractAnimation::Stopped || m_waiting; }

void NyroSurfaceMorph::holdAt(double clock)
{
    if (!isRunning())
        return;
    m_animation->pause();
    m_clock = clock;
    update();
}

void NyroSurfaceMorph::setTargetContent(const QPixmap &content)
{
    if (!isRunning())
        return;
    m_to.content = content;
    update();
}

NyroSurfaceMorph::Frame NyroSurfaceMorph::frameAt(double clock, const QSizeF &window) const
{
    using Material = NyroSurfaceLook::Material;
    Frame f;
    const QSizeF start(m_startSize), end(m_to.size);
    const double dw = end.width() - start.width(), dh = end.height() - start.height();
    if (std::abs(dw) < 0.5 && std::abs(dh) < 0.5)
        f.geometry = 1;
    else if (std::abs(dw) >= std::abs(dh))
        f.geometry = std::clamp((window.width() - start.width()) / dw, 0.0, 1.0);
    else
        f.geometry = std::clamp((window.height() - start.height()) / dh, 0.0, 1.0);
    // A window that has not moved yet holds the content back; one that jumped (less motion) leaves
    // the fade to the clock.
    f.progress = std::min(std::clamp(clock, 0.0, 1.0), f.geometry);
    const double p = f.progress;

    f.cornerRadius = m_from.cornerRadius + (m_to.cornerRadius - m_from.cornerRadius) * f.geometry;
    const bool fromGlass = m_from.material == Material::glass, toGlass = m_to.material == Material::glass;
    f.glassOpacity = fromGlass || toGlass ? 1 : 0;
    if (!fromGlass && !toGlass)
        f.notchOpacity = 1;
    else if (!fromGlass)
        f.notchOpacity = 1 - smooth(0, 0.3, p); // gone before the new content shows
    else if (!toGlass)
        f.notchOpacity = smooth(0.7, 1, p); // after the old content has gone
    // The old content leaves before the new one arrives, so that two sets of texts never overlap.
    f.fromOpacity = 1 - smooth(0, 0.5, p);
    f.toOpacity = smooth(0.35, 1, p);
    f.fromScale = fit(m_from.size, window);
    f.toScale = fit(m_to.size, window);
    if (fromGlass && toGlass) {
        f.fromStroke = 1 - p;
        f.toStroke = p;
    } else {
        f.fromStroke = fromGlass ? 1 - f.notchOpacity : 0;
        f.toStroke = toGlass ? 1 - f.notchOpacity : 0;
    }
    return f;
}

void NyroSurfaceMorph::paintEvent(QPaintEvent *)
{
    const QSizeF shown(shownSize());
    const QRectF area(QPointF((width() - shown.width()) / 2.0, 0), shown);
    const Frame f = frameAt(m_clock, area.size());
    const NyroTopAttachedShape shape{f.cornerRadius};
    const QPainterPath outline = shape.path(area);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (f.glassOpacity > 0)
        NyroLiquidBackdrop{shape, m_light}.paint(p, area);
    if (f.notchOpacity > 0) {
        p.setOpacity(f.notchOpacity);
        p.fillPath(outline, Qt::black);
    }

    // No clip: each picture is scaled to lie within the outline, and what it holds near the rounded
    // corners is already transparent (surfaces keep their content clear of them).
    const auto draw = [&](const NyroSurfaceLook &look, double opacity, double scale) {
        if (look.content.isNull() || opacity <= 0.004)
            return;
        const QSizeF size = QSizeF(look.size) * scale;
        p.setOpacity(opacity);
        p.drawPixmap(QRectF(QPointF(area.left() + (area.width() - size.width()) / 2.0, 0), size), look.content,
                     QRectF(QPointF(0, 0), QSizeF(look.content.size())));
    };
    draw(m_from, f.fromOpacity, f.fromScale);
    draw(m_to, f.toOpacity, f.toScale);

    const auto stroke = [&](const NyroSurfaceLook &look, double weight) {
        if (!look.stroke || weight <= 0.004)
            return;
        p.setOpacity(weight);
        p.setPen(QPen(look.stroke(area), look.strokeWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(outline);
    };
    stroke(m_from, f.fromStroke);
    stroke(m_to, f.toStroke);
}

void NyroSurfaceMorph::resizeEvent(QResizeEvent *)
{
    if (m_waiting && shownSize() == m_to.size)
        finish();
}

void NyroSurfaceMorph::setShownSize(const QSize &size)
{
    if (m_shown == size)
        return;
    m_shown = size;
    if (!isRunning())
        return;
    if (m_waiting && shownSize() == m_to.size)
        finish();
    else
        update();
}

QSize NyroSurfaceMorph::shownSize() const { return m_shown.isValid() ? m_shown.boundedTo(size()) : size(); }

QPixmap NyroSurfaceMorph::picture(QWidget *surface)
{
    const double dpr = surface->devicePixelRatioF();
    QPixmap pm(surface->size() * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    contentOnly = true;
    // Children only: DrawWindowBackground would first fill the picture with the palette's window colour.
    surface->render(&pm, QPoint(), QRegion(), QWidget::DrawChildren);
    contentOnly = false;
    return pm;
}

bool NyroSurfaceMorph::drawingContentOnly() { return contentOnly; }
