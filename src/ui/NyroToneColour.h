#pragma once

#include "ui/NyroPalette.h"

#include <QColor>

class QWidget;

// The colour of a text or symbol: a palette tone that follows the appearance, or a fixed colour.
// The setters answer whether anything changed, so the owner repaints only then.
struct NyroToneColour {
    NyroPalette::Tone tone = NyroPalette::Tone::ivory;
    double opacity = 1.0;
    QColor fixed;

    bool setTone(NyroPalette::Tone newTone, double newOpacity)
    {
        if (tone == newTone && opacity == newOpacity && !fixed.isValid())
            return false;
        tone = newTone;
        opacity = newOpacity;
        fixed = QColor();
        return true;
    }

    bool setFixed(const QColor &colour)
    {
        if (fixed == colour)
            return false;
        fixed = colour;
        return true;
    }

    QColor resolve(const QWidget *widget) const
    {
        return fixed.isValid() ? fixed : NyroPalette::colour(tone, NyroPalette::isLight(widget), opacity);
    }
};
