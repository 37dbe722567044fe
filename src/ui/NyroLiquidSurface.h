#pragma once

#include <QWidget>

// A glass card: ultra-thin material in a rounded rectangle with a hairline border drawn inside
// its edge. Use it as a container (children sit on the glass) or paint it in your own widget:
//
//     auto *card = new NyroLiquidSurface(16, /*selected*/ false, parent);   // nyroLiquidSurface(radius:selected:)
//     card->setLayout(new QHBoxLayout);                                      // content on the glass
//
//     void MyTile::paintEvent(QPaintEvent *) {                               // or as a background
//         QPainter p(this);
//         NyroLiquidSurface::paint(p, rect(), 11, isDown(), NyroPalette::isLight(this));
//     }
//
// Border: paleGold at 45 % when selected, else white at 12 %, 0.7 wide. The surface never takes
// the pointer: clicks reach the children or fall through to the parent.
class NyroLiquidSurface : public QWidget {
    Q_OBJECT
public:
    static constexpr double defaultRadius = 16;
    static constexpr double borderWidth = 0.7;

    explicit NyroLiquidSurface(QWidget *parent = nullptr);
    NyroLiquidSurface(double radius, bool selected, QWidget *parent = nullptr);

    double radius() const { return m_radius; }
    void setRadius(double radius);
    bool selected() const { return m_selected; }
    void setSelected(bool selected);

    // The rounded rectangle of the surface (the design's continuous corners).
    static QPainterPath shape(const QRectF &rect, double radius);
    static QColor borderColour(bool selected);
    static void paint(QPainter &painter, const QRectF &rect, double radius, bool selected, bool light);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius = defaultRadius;
    bool m_selected = false;
};
