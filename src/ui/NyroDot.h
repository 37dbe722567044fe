#pragma once

#include "ui/NyroPalette.h"

#include <QWidget>

// A small filled circle in a palette tone: the status dots before a tab's caps captions.
//
//     auto *dot = new NyroDot(5, NyroPalette::Tone::muted, parent);
//     dot->setTone(playing ? NyroPalette::Tone::paleGold : NyroPalette::Tone::muted);
class NyroDot : public QWidget {
    Q_OBJECT
public:
    NyroDot(double diameter, NyroPalette::Tone tone, QWidget *parent = nullptr);

    NyroPalette::Tone tone() const { return m_tone; }
    void setTone(NyroPalette::Tone tone);
    QColor currentColour() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_diameter;
    NyroPalette::Tone m_tone;
};
