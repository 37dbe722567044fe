#pragma once

#include <QWidget>

// A glass capsule (fully rounded ends): ultra-thin material and a hairline border 0.8 wide, gold
// at 50 % when selected, else white at 9 %. Like NyroLiquidSurface it is a container and a painter:
//
//     auto *pill = new NyroLiquidCapsule(/*selected*/ false, parent);   // nyroLiquidCapsule(selected:)
//     NyroLiquidCapsule::paint(painter, rect(), selected, NyroPalette::isLight(this));
class NyroLiquidCapsule : public QWidget {
    Q_OBJECT
public:
    static constexpr double borderWidth = 0.8;

    explicit NyroLiquidCapsule(bool selected = false, QWidget *parent = nullptr);

    bool selected() const { return m_selected; }
    void setSelected(bool selected);

    static QColor borderColour(bool selected);
    static void paint(QPainter &painter, const QRectF &rect, bool selected, bool light);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected = false;
};
