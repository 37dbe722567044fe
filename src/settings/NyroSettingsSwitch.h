#pragma once

#include <QAbstractButton>

// A small switch: a capsule track, gold when on, with a white knob at the trailing end when on and
// at the leading end when off (so it reads the right way round in right-to-left layouts too).
class NyroSettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int trackWidth = 30;
    static constexpr int trackHeight = 17;
    static constexpr double knobInset = 2;

    explicit NyroSettingsSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
