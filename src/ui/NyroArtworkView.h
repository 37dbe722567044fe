#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

// A square cover: the artwork scaled to fill and clipped to a rounded square, or, without artwork,
// the "music.note" symbol in paleGold, optionally on a bronze placeholder fill.
//
//     auto *cover = new NyroArtworkView(55, 11, /*symbol*/ 21, /*placeholder fill*/ true, parent);
//     cover->setArtwork(media->artwork());
class NyroArtworkView : public QWidget {
    Q_OBJECT
public:
    NyroArtworkView(int side, double radius, double symbolSize, bool placeholderFill, QWidget *parent = nullptr);

    void setArtwork(const QImage &artwork);
    // The picture scaled to fill `pixels`: the aspect ratio kept, the overflowing edges cut around
    // the centre.
    static QImage filled(const QImage &picture, QSize pixels);
    bool hasArtwork() const { return !m_artwork.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
    double m_symbolSize;
    bool m_placeholderFill;
    QImage m_artwork;
    QPixmap m_scaled; // the artwork at this size, rebuilt only when the image changes
};
