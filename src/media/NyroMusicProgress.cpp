/*
 * Draws the track position and turns clicks and drags on it into seeks. The position is not
 * stored: each paint asks the media service for the time now, and the ticker only asks for
 * repaints, so a late tick causes no drift. One field, m_dragSeconds, says whether a drag is on:
 * at zero or above it replaces the player's time in the texts and the line, and below zero it is
 * idle. sync decides visibility, cursor and ticker together and runs again whenever the player,
 * the language or the visibility changes.
 */
#include "media/NyroMusicProgress.h"

#include "core/nowplaying/MediaService.h"
#include "core/NyroLanguage.h"
#include "ui/NyroFonts.h"
#include "ui/NyroPalette.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>
#include <cmath>

NyroMusicProgress::NyroMusicProgress(MediaService *media, QWidget *parent) : QWidget(parent), m_media(media)
{
    setFont(NyroFonts::system(fontSize));
    setAttribute(Qt::WA_Hover);
    // The tape runs one way in every language, like the transport keys beside it.
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_ticker.setInterval(tickMs);
    connect(&m_ticker, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    if (m_media) {
        connect(m_media, &MediaService::progressChanged, this, &NyroMusicProgress::sync);
        connect(m_media, &MediaService::isPlayingChanged, this, &NyroMusicProgress::sync);
    }
    sync();
}

QString NyroMusicProgress::clock(double seconds, const QLocale &locale)
{
    // Whole seconds, rounded down: 65.9 gives 1:05 and 3729 gives 1:02:09. Negative, infinite and
    // NaN values become 0:00, as converting the last two to an integer is undefined.
    const qint64 whole = std::isfinite(seconds) ? qint64(std::floor(qMax(0.0, seconds))) : 0;
    const qint64 h = whole / 3600, m = (whole / 60) % 60, s = whole % 60;
    // Pads with the locale's own zero, so digits of two scripts are not mixed.
    const auto two = [&locale](qint64 n) { return locale.toString(n).rightJustified(2, locale.zeroDigit().at(0)); };
    if (h > 0)
        return locale.toString(h) + u':' + two(m) + u':' + two(s);
    return locale.toString(m) + u':' + two(s);
}

QString NyroMusicProgress::shownElapsed() const
{
    const double at = m_dragSeconds >= 0 ? m_dragSeconds : (m_media ? m_media->elapsedNow() : 0);
    return clock(at, NyroLanguage::currentLocale());
}

QString NyroMusicProgress::shownRemaining() const
{
    if (!m_media)
        return {};
    const double at = m_dragSeconds >= 0 ? m_dragSeconds : m_media->elapsedNow();
    // Rounded up, so the two times add up to the length on screen.
    const double left = std::ceil(m_media->duration()) - std::floor(at);
    return QStringLiteral("\u2212") + clock(left, NyroLanguage::currentLocale());
}

// Depends on the track's length and not on the current time, so the line does not shift as the
// seconds count. Both sides use this width, which keeps the line centred.
double NyroMusicProgress::timeColumnWidth() const
{
    const QFontMetricsF fm(font());
    const double longest = m_media && m_media->duration() >= 3600 ? fm.horizontalAdvance(QStringLiteral("\u22120:00:00"))
                                                                  : fm.horizontalAdvance(QStringLiteral("\u221200:00"));
    return std::ceil(longest) + 2;
}

// With a width of 300 and columns of 40, the line runs from 48 to 252. A widget too narrow for
// both columns gets an empty line, which secondsAt answers with 0.
QRectF NyroMusicProgress::lineRect() const
{
    const double column = timeColumnWidth();
    const double left = column + timeGap, right = width() - column - timeGap;
    return QRectF(left, (height() - hoverLineHeight) / 2.0, qMax(0.0, right - left), hoverLineHeight);
}

double NyroMusicProgress::secondsAt(double x) const
{
    const QRectF line = lineRect();
    if (!m_media || line.width() <= 0)
        return 0;
    // On a line from 48 to 252, x = 99 is a quarter of the way, so 60 seconds into a track of 240.
    // The clamp keeps a drag past either end within the track.
    return std::clamp((x - line.left()) / line.width(), 0.0, 1.0) * m_media->duration();
}

QSize NyroMusicProgress::sizeHint() const
{
    return QSize(200, qCeil(QFontMetricsF(font()).height()) + 4);
}

void NyroMusicProgress::sync()
{
    const bool shown = m_media && m_media->hasProgress();
    // Showing can call showEvent and so enter sync again; the inner pass finds the same state and
    // goes no deeper.
    setVisible(shown);
    setCursor(shown && m_media->canSeek() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setToolTip(shown && m_media->canSeek() ? NyroLanguage::text(QStringLiteral("Click to jump to a place in the track"))
                                           : QString());
    // isVisible is also false while a parent is hidden; showEvent then starts the ticker once the
    // line is really on screen.
    const bool runs = shown && m_media->isPlaying() && isVisible();
    // Starting a running timer begins its interval anew, so frequent progress signals would keep
    // putting off the tick.
    if (runs && !m_ticker.isActive())
        m_ticker.start();
    else if (!runs)
        m_ticker.stop();
    update();
}

void NyroMusicProgress::paintEvent(QPaintEvent *)
{
    if (!m_media || !m_media->hasProgress())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool light = NyroPalette::isLight(this);
    const double column = timeColumnWidth();

    p.setFont(font());
    p.setPen(NyroPalette::muted(light));
    p.drawText(QRectF(0, 0, column, height()), Qt::AlignVCenter | Qt::AlignLeft, shownElapsed());
    p.drawText(QRectF(width() - column, 0, column, height()), Qt::AlignVCenter | Qt::AlignRight, shownRemaining());

    // A drag keeps the line lit even when the pointer leaves the widget.
    const bool lit = m_media->canSeek() && (underMouse() || m_dragSeconds >= 0);
    const double thickness = lit ? hoverLineHeight : lineHeight;
    const QRectF span = lineRect();
    const QRectF line(span.left(), height() / 2.0 - thickness / 2.0, span.width(), thickness);
    const double at = m_dragSeconds >= 0 ? m_dragSeconds : m_media->elapsedNow();
    const double fraction = m_media->duration() > 0 ? std::clamp(at / m_media->duration(), 0.0, 1.0) : 0;

    p.setPen(Qt::NoPen);
    p.setBrush(NyroPalette::alpha(NyroPalette::contrast(light), light ? 0.13 : 0.16));
    p.drawRoundedRect(line, thickness / 2, thickness / 2);
    QRectF played = line;
    played.setWidth(line.width() * fraction);
    p.setBrush(NyroPalette::colour(NyroPalette::Tone::gold, light));
    if (played.width() > 0)
        p.drawRoundedRect(played, thickness / 2, thickness / 2);
    if (lit) {
        const double knob = 9;
        p.setBrush(NyroPalette::colour(NyroPalette::Tone::gold, light));
        p.drawEllipse(QPointF(played.right(), line.center().y()), knob / 2, knob / 2);
    }
}

void NyroMusicProgress::mousePressEvent(QMouseEvent *event)
{
    if (!m_media || !m_media->canSeek() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Marks the drag as begun. Nothing is sent to the player yet; a plain click seeks on release,
    // like a drag.
    m_dragSeconds = secondsAt(event->position().x());
    update();
}

void NyroMusicProgress::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragSeconds < 0) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    m_dragSeconds = secondsAt(event->position().x());
    update();
}

void NyroMusicProgress::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragSeconds < 0 || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const double to = secondsAt(event->position().x());
    // The drag ends before the seek, so repaints that follow show the player's own time again.
    m_dragSeconds = -1;
    if (m_media)
        m_media->seek(to);
    update();
}

void NyroMusicProgress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    sync();
}

void NyroMusicProgress::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Needed here because hiding a parent brings this event without a call to sync.
    m_ticker.stop();
}

bool NyroMusicProgress::event(QEvent *event)
{
    // The tooltip is stored already translated; the times take the current locale at each paint.
    if (event->type() == QEvent::LanguageChange)
        sync();
    return QWidget::event(event);
}
