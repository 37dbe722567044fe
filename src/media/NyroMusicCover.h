#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

// The Music tab's cover tile, 197 × 197:
//
//     +-----------------------+   rounded 22, bronze 52 % -> panel -> gold 24 % from top-leading
//     |                       |   to bottom-trailing; the artwork scaled to fill on top, or the
//     |        ( (♪) )        |   placeholder: a 78 ring (paleGold 60 %, 1.5), a 50 ring (gold 30 %, 8)
//     |                       |   and "music.note" 24 in paleGold
//     +-----------------------+   hairline in contrast 8 %; bronze 25 % shadow, blur 18, 8 down
class NyroMusicCover : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 197;
    static constexpr double radius = 22;
    static constexpr double outerRing = 78;
    static constexpr double innerRing = 50;
    static constexpr double symbolSize = 24;
    static constexpr double shadowBlur = 18;
    static constexpr double shadowOffset = 8;

    explicit NyroMusicCover(QWidget *parent = nullptr);

    void setArtwork(const QImage &artwork);
    bool hasArtwork() const { return !m_artwork.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QPixmap &scaledArtwork();

    QImage m_artwork;
    QPixmap m_scaled; // the artwork cut to the square, rebuilt only when the image or scale changes
};
