#pragma once

#include <QImage>
#include <QWidget>

// The camera box's picture: black, then the newest frame filling the whole box (cropped, never
// letter-boxed) and flipped left to right, as a mirror shows it, inside rounded corners.
class NyroCameraPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr double radius = 17;

    explicit NyroCameraPreview(QWidget *parent = nullptr);

    void showImage(const QImage &image);
    void clear();
    bool hasPicture() const { return !m_image.isNull(); }

    // The part of a picture of the given size that fills the box: centred, keeping its proportions.
    static QRectF filledPart(const QSizeF &picture, const QSizeF &box);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
