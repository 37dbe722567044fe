#pragma once

#include "ui/NyroLiquidSurface.h"

#include <QColor>

// A glass surface with a second, coloured outline drawn inside its edge on top of the surface's
// own hairline: the shelf's empty state and its drop zone.
class NyroOutlinedSurface : public NyroLiquidSurface {
    Q_OBJECT
public:
    NyroOutlinedSurface(double radius, bool selected, QColor outline, double outlineWidth,
                        QWidget *parent = nullptr);

    QColor outline() const { return m_outline; }
    double outlineWidth() const { return m_outlineWidth; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_outline;
    double m_outlineWidth;
};
