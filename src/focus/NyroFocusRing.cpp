#include "focus/NyroFocusRing.h"

#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "ui/NyroFonts.h"
#include "ui/NyroPalette.h"

#include <QConicalGradient>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace {

// The arc's round cap reaches a little before the top; the gradient's seam sits just behind it so
// the cap keeps the starting colour.

// Digits drawn in equal cells, so the clock does not shift as they change.
void drawTabularText(QPainter &p, const QRectF &box, const QString &text)
{
    const QFontMetricsF metrics(p.font());
    double cell = 0;
    for (char c = '0'; c <= '9'; ++c)
        cell = std::max(cell, metrics.horizontalAdvance(QLatin1Char(c)));
    double width = 0;
    for (QChar c : text)
        width += c.isDigit() ? cell : metrics.horizontalAdvance(c);
    double x = box.center().x() - width / 2;
    for (QChar c : text) {
        const double w = c.isDigit() ? cell : metrics.horizontalAdvance(c);
        p.drawText(QRectF(x, box.top(), w, box.height()), Qt::AlignCenter, QString(c));
        x += w;
    }
}

// Scripts whose letters join or hang from one line; spacing them apart breaks the words.
bool takesLetterSpacing(const QString &text)
{
    for (QChar c : text) {
        switch (c.script()) {
        case QChar::Script_Arabic:
        case QChar::Script_Devanagari:
        case QChar::Script_Bengali:
            return false;
        default:
            break;
        }
    }
    return true;
}

} // namespace

NyroFocusRing::NyroFocusRing(NyroStore *store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    m_frames.setInterval(frameIntervalMs);
    m_frames.setTimerType(Qt::PreciseTimer);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    for (auto signal : {&NyroStore::isTimerRunningChanged, &NyroStore::secondsRemainingChanged,
                        &NyroStore::sessionLengthChanged, &NyroStore::timerFinishedChanged,
                        &NyroStore::reduceMotionChanged})
        connect(store, signal, this, &NyroFocusRing::sync);
    sync();
}

QString NyroFocusRing::clockText(int secondsRemaining)
{
    return NyroLanguage::localDigits(QString::asprintf("%02d:%02d", secondsRemaining / 60, secondsRemaining % 60));
}

double NyroFocusRing::progress(double secondsRemaining, int sessionMinutes)
{
    const double whole = sessionMinutes * 60.0;
    return std::clamp(secondsRemaining / (whole < 1 ? 1 : whole), 0.0, 1.0);
}

NyroFocusRing::State NyroFocusRing::state() const
{
    State s;
    if (!m_store)
        return s;
    const NyroStore &store = *m_store;
    double remaining = store.secondsRemaining();
    // Between ticks the arc follows the wall clock; the clock text keeps the store's whole seconds.
    if (store.isTimerRunning() && store.timerEnd())
        remaining = std::min<double>(remaining, std::max(0.0, store.now().msecsTo(*store.timerEnd()) / 1000.0));
    s.progress = progress(remaining, store.sessionLength());
    s.clock = clockText(store.secondsRemaining());
    s.captionKey = store.timerFinished() ? QStringLiteral("SESSION COMPLETE")
        : store.isTimerRunning()         ? QStringLiteral("STAY FOCUSED")
                                         : QStringLiteral("READY");
    return s;
}

void NyroFocusRing::sync()
{
    // Frames only while a session runs and the ring can be seen: a closed panel costs nothing.
    // With less motion asked for, the arc steps with the countdown instead of gliding.
    const bool animate = m_store && m_store->isTimerRunning() && !m_store->reduceMotion() && isVisible();
    if (animate && !m_frames.isActive())
        m_frames.start();
    else if (!animate)
        m_frames.stop();
    update();
}

void NyroFocusRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    sync();
}

void NyroFocusRing::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    sync();
}

QColor NyroFocusRing::headColour(double progress)
{
    const QColor from = NyroPalette::bronze(), to = NyroPalette::paleGold();
    const double t = std::clamp(progress, 0.0, 1.0);
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}

void NyroFocusRing::paintEvent(QPaintEvent *)
{
    const State s = state();
    const bool light = NyroPalette::isLight(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);

    // Track.
    p.setPen(QPen(NyroPalette::colour(NyroPalette::Tone::contrast, light, trackOpacity), lineWidth, Qt::SolidLine,
                  Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);

    // Progress arc, clockwise from the top: bronze at the start, paleGold towards a full turn. The body
    // has flat ends so its gradient starts and ends exactly at the top; the round ends are drawn as
    // dots after it, the head last and in its own colour, so a full ring closes under a round paleGold
    // head instead of breaking into bronze a few degrees before the top.
    if (s.progress > 0) {
        QConicalGradient gradient(circle.center(), 90);
        gradient.setColorAt(0, NyroPalette::paleGold());
        gradient.setColorAt(1, NyroPalette::bronze());
        p.setPen(QPen(QBrush(gradient), lineWidth, Qt::SolidLine, Qt::FlatCap));
        p.drawArc(circle, 90 * 16, -qRound(s.progress * 360 * 16));
        const auto pointAt = [&circle](double degreesClockwiseFromTop) {
            const double a = qDegreesToRadians(90 - degreesClockwiseFromTop);
            return QPointF(circle.center().x() + circle.width() / 2 * std::cos(a),
                           circle.center().y() - circle.height() / 2 * std::sin(a));
        };
        p.setPen(Qt::NoPen);
        // Under a head that covers it whole, the start's dot would only leave a bronze fringe.
        if (s.progress < 1.0) {
            p.setBrush(NyroPalette::bronze());
            p.drawEllipse(pointAt(0), lineWidth / 2, lineWidth / 2);
        }
        p.setBrush(headColour(s.progress));
        p.drawEllipse(pointAt(s.progress * 360), lineWidth / 2, lineWidth / 2);
    }

    // Clock over caption, centred as one block.
    const QFont clockFont = NyroFonts::rounded(clockSize, QFont::Light);
    const QString caption = NyroLanguage::text(s.captionKey);
    const QFont captionFont =
        NyroFonts::system(captionSize, QFont::Bold, takesLetterSpacing(caption) ? captionSpacing : 0);
    const double clockHeight = QFontMetricsF(clockFont).height();
    const double captionHeight = QFontMetricsF(captionFont).height();
    const double top = height() / 2.0 - (clockHeight + textSpacing + captionHeight) / 2;
    p.setPen(NyroPalette::ivory(light));
    p.setFont(clockFont);
    drawTabularText(p, QRectF(0, top, width(), clockHeight), s.clock);
    p.setPen(NyroPalette::accentInk(NyroPalette::gold(), light));
    p.setFont(captionFont);
    p.drawText(QRectF(0, top + clockHeight + textSpacing, width(), captionHeight), Qt::AlignCenter, caption);
}

void NyroFocusRing::changeEvent(QEvent *event)
{
    // Counts and the countdown are written in the language's words and digits.
    if (event->type() == QEvent::LanguageChange)
        sync();
    QWidget::changeEvent(event);
}
