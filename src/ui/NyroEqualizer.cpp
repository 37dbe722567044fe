/*
 * Animates the bars from one clock, m_since: barHeights() works out the heights from the elapsed
 * time alone, so a late frame does not slow the swing. Setters and show, hide, move and palette
 * events lead to updateTicking(), which tries startLiveArea() first, falls back to the m_frames
 * timer, or stops both. The timer path paints through draw(); the live path copies columns that
 * strips() prepared with the same draw(). The live callback holds copies, so a new look, clock or
 * position reaches it only through another updateTicking().
 */
#include "ui/NyroEqualizer.h"

#include "platform/NyroLiveArea.h"
#include "ui/NyroPalette.h"
#include "ui/NyroPanelMotion.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Not changed once strips() has filled it, so a live callback can go on reading its set while the
// widget builds another. The arrays are indexed by bar, not by place on screen; right-to-left
// order is already settled in left.
struct NyroEqualizer::Strips {
    static constexpr int stepsPerPixel = 4;

    Look look;
    uint backdropPixel = 0;
    QSize pixels;        // the whole equaliser, native pixels
    qreal ratio = 1;
    std::array<int, barCount> left{};                    // first native column of each bar
    std::array<std::vector<QImage>, barCount> columns;   // per bar, per step of height

    // Copies the bars at `heights` into `frame`; false when the frame is not the size drawn for.
    using Steps = std::array<int, barCount>;
    // Turns heights into picture numbers, one per quarter of a native pixel above rest. At ratio 1
    // a height of 5 gives (5 - 3) * 1 * 4 = 8. The bound keeps the number inside that bar's own
    // list, which is shorter for lower bars.
    Steps steps(const std::array<double, barCount> &heights) const
    {
        Steps k{};
        for (int b = 0; b < barCount; ++b)
            k[b] = qBound(0, qRound((heights[b] - restHeight) * ratio * stepsPerPixel), int(columns[b].size()) - 1);
        return k;
    }

    bool compose(QImage &frame, const Steps &k) const
    {
        // The copy below moves raw rows of four bytes per pixel, so it fits only this exact size
        // and format; on false the caller paints instead.
        if (frame.size() != pixels || frame.format() != QImage::Format_ARGB32_Premultiplied)
            return false;
        frame.fill(backdropPixel);
        uchar *bits = frame.bits();
        const qsizetype stride = frame.bytesPerLine();
        for (int b = 0; b < barCount; ++b) {
            const QImage &strip = columns[b][k[b]];
            const size_t bytes = size_t(strip.width()) * 4;
            const uchar *from = strip.constBits();
            for (int y = 0; y < pixels.height(); ++y)
                std::memcpy(bits + y * stride + left[b] * 4, from + y * strip.bytesPerLine(), bytes);
        }
        return true;
    }
};

NyroEqualizer::NyroEqualizer(QWidget *parent) : QWidget(parent)
{
    m_frames.setTimerType(Qt::PreciseTimer);
    m_frames.setInterval(frameIntervalMs);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Defined here because NyroLiveArea is a complete type here; the header only declares it, and
// unique_ptr needs the whole type to delete it.
NyroEqualizer::~NyroEqualizer() = default;

void NyroEqualizer::setPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    m_playing = playing;
    // Rise from rest rather than jump into the middle of a swing.
    if (playing && m_animating)
        m_since.start();
    // Must follow the clock restart: startLiveArea() copies m_since into its callback, and an
    // earlier copy would go on counting from the old start.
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

void NyroEqualizer::setBackdrop(const QColor &colour)
{
    m_backdrop = colour;
    // With this attribute Qt no longer paints what lies beneath first, so it is set only when the
    // fill in draw() hides everything behind the bars.
    setAttribute(Qt::WA_OpaquePaintEvent, colour.isValid() && colour.alpha() == 255);
    if (m_live)
        m_live->stop();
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

NyroEqualizer::Ticking NyroEqualizer::ticking() const
{
    if (m_live && m_live->isRunning())
        return Ticking::liveArea;
    return m_frames.isActive() ? Ticking::repaints : Ticking::none;
}

std::array<double, NyroEqualizer::barCount> NyroEqualizer::barHeights(bool playing, bool animating, double elapsed)
{
    // The curve sampled once: solving the Bézier for every bar of every frame costs more than the frame.
    static constexpr int samples = 1024;
    static const auto table = [] {
        const QEasingCurve curve = NyroPanelMotion::easeInOut();
        std::array<double, samples + 1> t{};
        for (int i = 0; i <= samples; ++i)
            t[i] = curve.valueForProgress(double(i) / samples);
        return t;
    }();
    const auto ease = [](double u) {
        const double at = std::clamp(u, 0.0, 1.0) * samples;
        // At u = 1 the position is 1024; holding i at 1023 keeps table[i + 1] inside the 1025
        // entries and still yields the last one.
        const int i = std::min(int(at), samples - 1);
        return table[i] + (table[i + 1] - table[i]) * (at - i);
    };
    std::array<double, barCount> h{};
    for (int i = 0; i < barCount; ++i) {
        const double t = elapsed - 0.1 * i;
        if (!playing || !animating || t <= 0) {
            h[i] = restHeight;
            continue;
        }
        const double leg = 0.32 + 0.06 * i;
        // A triangle wave: phase runs from 0 to 2 and its second half is mirrored, so one leg
        // rises and the next falls. For bar 1 at 0.67 s, t is 0.57, leg is 0.38 and phase is 1.5,
        // giving u = 0.5 on the way down.
        const double phase = std::fmod(t / leg, 2.0);
        const double u = phase <= 1.0 ? phase : 2.0 - phase;
        h[i] = restHeight + (peakHeights[i] - restHeight) * ease(u);
    }
    return h;
}

QSize NyroEqualizer::sizeHint() const
{
    return QSize(qCeil(barCount * barWidth + (barCount - 1) * barSpacing), int(peakHeights[1]));
}

NyroEqualizer::Look NyroEqualizer::look() const
{
    return {m_backdrop, NyroPalette::accentInk(NyroPalette::paleGold(), NyroPalette::isLight(this)),
            layoutDirection() == Qt::RightToLeft};
}

double NyroEqualizer::elapsedSeconds() const { return m_since.isValid() ? m_since.elapsed() / 1000.0 : 0; }

void NyroEqualizer::draw(QPainter &p, QSizeF size, const Look &look, const std::array<double, barCount> &heights)
{
    if (look.backdrop.isValid() && look.backdrop.alpha() > 0)
        p.fillRect(QRectF(QPointF(), size), look.backdrop);
    const double total = barCount * barWidth + (barCount - 1) * barSpacing;
    double x = (size.width() - total) / 2.0;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look.bar);
    for (int i = 0; i < barCount; ++i) {
        const double h = heights[look.rightToLeft ? barCount - 1 - i : i];
        p.drawRoundedRect(QRectF(x, (size.height() - h) / 2.0, barWidth, h), barWidth / 2, barWidth / 2);
        x += barWidth + barSpacing;
    }
}

void NyroEqualizer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    draw(p, size(), look(), m_still ? stillHeights(m_playing) : barHeights(m_playing, m_animating, elapsedSeconds()));
    // Anything that moved the equaliser within its window also repainted it.
    if (ticking() == Ticking::liveArea && rectInWindow() != m_liveRect)
        updateTicking();
}

void NyroEqualizer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show starts the clock here; an equaliser hidden and shown again continues its
    // swing instead of rising from rest.
    if (!m_animating) {
        m_animating = true;
        m_since.start();
    }
    watchAncestors();
    updateTicking();
}

void NyroEqualizer::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTicking();
}

void NyroEqualizer::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A live area draws with the colours and direction it was given.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        updateTicking();
}

bool NyroEqualizer::eventFilter(QObject *watched, QEvent *event)
{
    // Moves carry a live area along; they may also uncover an equaliser that had to repaint itself.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && isTicking())
        updateTicking();
    return QWidget::eventFilter(watched, event);
}

void NyroEqualizer::watchAncestors()
{
    // A live area draws at a fixed place in the window: follow every move of the equaliser and of
    // the widgets that carry it.
    for (const QPointer<QWidget> &w : std::as_const(m_watched))
        if (w)
            w->removeEventFilter(this);
    m_watched.clear();
    for (QWidget *w = this; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
        if (w->isWindow())
            break;
    }
}

// Position and size in native pixels: at ratio 1.5 a widget of 17 by 14 measures 26 by 21.
// strips() rounds the size in the same way, and compose() refuses a frame that differs from it.
QRect NyroEqualizer::rectInWindow() const
{
    const qreal ratio = devicePixelRatioF();
    const QPointF origin = QPointF(mapTo(window(), QPoint(0, 0))) * ratio;
    return QRect(QPoint(qRound(origin.x()), qRound(origin.y())),
                 QSize(qRound(width() * ratio), qRound(height() * ratio)));
}

// Keeps the latest set and rebuilds it when size, ratio or look differs; a running callback holds
// its own reference to the old one. The backdrop must be opaque, as startLiveArea() ensures,
// because one image serves all steps and only the fill in draw() wipes the step before.
std::shared_ptr<const NyroEqualizer::Strips> NyroEqualizer::strips(const Look &look, qreal ratio)
{
    const QSize pixels(qRound(width() * ratio), qRound(height() * ratio));
    if (m_strips && m_strips->pixels == pixels && m_strips->ratio == ratio && m_strips->look.backdrop == look.backdrop
        && m_strips->look.bar == look.bar && m_strips->look.rightToLeft == look.rightToLeft)
        return m_strips;

    // Each step draws every bar at the same height with the paint event's own routine and keeps each
    // bar's columns; the bars never share a column, so a frame is the backdrop plus four copies.
    auto s = std::make_shared<Strips>();
    s->look = look;
    s->backdropPixel = qPremultiply(look.backdrop.rgba());
    s->pixels = pixels;
    s->ratio = ratio;
    const double total = barCount * barWidth + (barCount - 1) * barSpacing;
    std::array<int, barCount> right{};
    for (int p = 0; p < barCount; ++p) {
        const int b = look.rightToLeft ? barCount - 1 - p : p;
        const double x = (width() - total) / 2.0 + p * (barWidth + barSpacing);
        // Rounded outwards to take in the antialiased edges. At width 17 and ratio 1 the first
        // place spans 0.75 to 2.75 and gets columns 0 to 2; the second spans 5.25 to 7.25 and gets
        // 5 to 7.
        s->left[b] = qBound(0, int(std::floor(x * ratio)), pixels.width());
        right[b] = qBound(s->left[b], int(std::ceil((x + barWidth) * ratio)), pixels.width());
    }
    const int maxSteps = qCeil((peakHeights[1] - restHeight) * ratio * Strips::stepsPerPixel);
    QImage whole(pixels, QImage::Format_ARGB32_Premultiplied);
    for (int k = 0; k <= maxSteps; ++k) {
        std::array<double, barCount> heights{};
        for (int b = 0; b < barCount; ++b)
            heights[b] = std::min(peakHeights[b], restHeight + k / (ratio * Strips::stepsPerPixel));
        whole.setDevicePixelRatio(ratio);
        {
            QPainter p(&whole);
            draw(p, QSizeF(pixels) / ratio, look, heights);
        }
        whole.setDevicePixelRatio(1);
        for (int b = 0; b < barCount; ++b) {
            if (k <= qCeil((peakHeights[b] - restHeight) * ratio * Strips::stepsPerPixel))
                s->columns[b].push_back(whole.copy(s->left[b], 0, right[b] - s->left[b], pixels.height()));
        }
    }
    m_strips = std::move(s);
    return m_strips;
}

bool NyroEqualizer::startLiveArea()
{
    // Only where the whole rectangle is the equaliser's own and its backdrop is known.
    const QWidget *top = window();
    // The window id is zero until a native window exists, and reading it this way does not create
    // one. A visible region smaller than the rectangle means that something clips or covers the
    // bars, so the timer path must serve.
    if (!m_backdrop.isValid() || m_backdrop.alpha() != 255 || !top->internalWinId()
        || visibleRegion() != QRegion(rect()))
        return false;
    if (!m_liveTried) {
        m_liveTried = true;
        m_live = NyroLiveArea::create();
    }
    if (!m_live)
        return false;
    m_liveRect = rectInWindow();
    const Look frameLook = look();
    const qreal ratio = devicePixelRatioF();
    const std::shared_ptr<const Strips> frameStrips = strips(frameLook, ratio);
    const QElapsedTimer since = m_since;
    return m_live->start(top->internalWinId(), m_liveRect, ratio, frameIntervalMs,
                         [frameLook, frameStrips, since, last = Strips::Steps{-1}](QImage &frame) mutable {
                             const auto heights = barHeights(true, true, since.elapsed() / 1000.0);
                             const Strips::Steps steps = frameStrips->steps(heights);
                             if (steps == last)
                                 return false;
                             last = steps;
                             if (!frameStrips->compose(frame, steps)) {
                                 QPainter p(&frame);
                                 draw(p, QSizeF(frame.size()) / frame.devicePixelRatio(), frameLook, heights);
                             }
                             return true;
                         });
}

// Works from the present state alone, so it can be called again after each change. A successful
// live start stops the timer, and a failed one stops the live area before the timer takes over.
void NyroEqualizer::updateTicking()
{
    const bool tick = m_playing && m_animating && !m_still && isVisible();
    if (tick && startLiveArea()) {
        m_frames.stop();
        return;
    }
    if (m_live)
        m_live->stop();
    // Starting a running timer would begin its interval afresh, and a stream of move events could
    // then keep putting off the next frame.
    if (tick && !m_frames.isActive())
        m_frames.start();
    else if (!tick)
        m_frames.stop();
}
