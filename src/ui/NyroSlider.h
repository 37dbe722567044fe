#pragma once

#include <QSlider>

// The desktop's horizontal slider in the panel's look: a thin track, a gold fill up to the value and a round knob.
class NyroSlider : public QSlider {
    Q_OBJECT
public:
    static constexpr double trackHeight = 4;
    static constexpr double knobSize = 14;

    explicit NyroSlider(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int valueAt(double x) const;
    double knobCentre() const;
};
