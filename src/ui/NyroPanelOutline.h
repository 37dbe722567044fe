#pragma once

#include <QBrush>
#include <QWidget>
#include <functional>

// The stroke around the panel's glass, drawn above everything inside it and never taking the
// pointer. Its brush is asked for at each paint so it can follow the appearance:
//
//     auto *outline = new NyroPanelOutline(28, 0.85, [this](const QRectF &r) { return gradient(r); }, this);
//     outline->setGeometry(rect()); outline->raise();
class NyroPanelOutline : public QWidget {
    Q_OBJECT
public:
    using BrushFor = std::function<QBrush(const QRectF &rect)>;
    NyroPanelOutline(double cornerRadius, double lineWidth, BrushFor brush, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
    double m_lineWidth;
    BrushFor m_brush;
};
