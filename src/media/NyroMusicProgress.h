#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class MediaService;

// Where the track is: a thin line filled up to the position, the time played at its start and the
// time left at its end ("−1:23"). Shown only while the player reports a length; a click or a drag
// along the line moves the player there when it can be moved. It runs on by itself once a second while
// the track plays and is on screen, and sleeps otherwise.
//
//     0:42 ━━━━━━━━━━━━━━━━━━○─────────────── −2:31
class NyroMusicProgress : public QWidget {
    Q_OBJECT
public:
    static constexpr int lineHeight = 3;
    static constexpr int hoverLineHeight = 5;
    static constexpr int timeGap = 8;
    static constexpr double fontSize = 10;
    static constexpr int tickMs = 1000;

    explicit NyroMusicProgress(MediaService *media, QWidget *parent = nullptr);

    // Times as shown, in the panel's language's digits: "1:05", "1:02:09".
    static QString clock(double seconds, const QLocale &locale);
    QString shownElapsed() const;
    QString shownRemaining() const;
    // The line's span inside the widget, where a click lands on the track.
    QRectF lineRect() const;
    double secondsAt(double x) const;
    const QTimer &ticker() const { return m_ticker; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    void sync();
    double timeColumnWidth() const;

    QPointer<MediaService> m_media;
    QTimer m_ticker;
    // While dragging, the place under the pointer is shown; the player is moved on release.
    double m_dragSeconds = -1;
};
