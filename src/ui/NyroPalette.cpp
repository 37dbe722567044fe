/*
 * Defines the panel's colours, resolves them by tone and appearance, and supplies the arithmetic
 * for judging their contrast. The appearance is not stored here: qtPalette() puts a light or dark
 * window colour into a palette, and isLight() recovers the appearance from that colour's
 * lightness. Texts and glyphs go through colour() or accentInk(), which deepen the gold accents on
 * light glass, while fill() leaves them alone.
 */
#include "ui/NyroPalette.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace NyroPalette {

namespace {
QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

// The panel's window colour in each appearance; isLight() reads it back, so the two must stay
// apart in lightness.
QColor windowColour(bool light) { return light ? rgb(0.92, 0.91, 0.89) : base(); }
} // namespace

QColor gold()
{
    static const QColor c = rgb(0.816, 0.682, 0.522);
    return c;
}
QColor paleGold()
{
    static const QColor c = rgb(0.937, 0.839, 0.698);
    return c;
}
QColor bronze()
{
    static const QColor c = rgb(0.651, 0.49, 0.318);
    return c;
}
QColor base()
{
    static const QColor c = rgb(0.055, 0.055, 0.065);
    return c;
}

QColor deepBronze()
{
    // One factor on all three channels darkens bronze without shifting its hue, to about 0.404,
    // 0.304, 0.197.
    static const QColor c = rgb(0.651 * 0.62, 0.49 * 0.62, 0.318 * 0.62);
    return c;
}

QColor accentInk(const QColor &accent, bool light)
{
    // rgb() leaves out the alpha, so a half-transparent gold matches too; its opacity is then
    // carried over to the replacement. Other accents come back unchanged.
    if (light && (accent.rgb() == gold().rgb() || accent.rgb() == paleGold().rgb()))
        return alpha(deepBronze(), accent.alphaF());
    return accent;
}

QColor ivory(bool light) { return light ? rgb(0.18, 0.15, 0.13) : rgb(0.973, 0.955, 0.929); }
// The light tone is as deep as 4.5:1 needs where the light glass lies over a black desktop.
QColor muted(bool light) { return light ? rgb(0.387, 0.361, 0.334) : rgb(0.68, 0.66, 0.65); }
QColor panel(bool light) { return light ? rgb(0.91, 0.89, 0.86) : rgb(0.11, 0.105, 0.11); }
QColor contrast(bool light) { return light ? QColor(Qt::black) : QColor(Qt::white); }

QColor colour(Tone tone, bool light, double opacity)
{
    // Only the two pale accents are swapped; bronze and the remaining tones resolve just as they
    // do in fill().
    if (light && (tone == Tone::gold || tone == Tone::paleGold))
        return alpha(deepBronze(), opacity);
    return fill(tone, light, opacity);
}

QColor fill(Tone tone, bool light, double opacity)
{
    QColor c;
    switch (tone) {
    case Tone::ivory: c = ivory(light); break;
    case Tone::muted: c = muted(light); break;
    case Tone::panel: c = panel(light); break;
    case Tone::contrast: c = contrast(light); break;
    case Tone::gold: c = gold(); break;
    case Tone::paleGold: c = paleGold(); break;
    case Tone::bronze: c = bronze(); break;
    case Tone::base: c = base(); break;
    case Tone::white: c = Qt::white; break;
    case Tone::black: c = Qt::black; break;
    }
    return alpha(c, opacity);
}

QColor alpha(QColor color, double opacity)
{
    // Multiplies the opacity the colour already has instead of replacing it: 0.5 applied to a
    // colour at 0.5 gives 0.25. Values outside 0 to 1 are clamped first.
    color.setAlphaF(float(color.alphaF() * qBound(0.0, opacity, 1.0)));
    return color;
}

namespace {
// Undoes the sRGB encoding, since luminance has to be summed from linear light; near black the
// curve is a straight line.
double channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. The 0.05
    // keeps the divisor above zero: white against black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(const QColor &top, const QColor &background)
{
    const double a = top.alphaF();
    // Assumes an opaque background, as its alpha is ignored and the result is opaque: black at
    // 0.25 over white gives 0.75 in each channel.
    return QColor::fromRgbF(float(top.redF() * a + background.redF() * (1 - a)),
                            float(top.greenF() * a + background.greenF() * (1 - a)),
                            float(top.blueF() * a + background.blueF() * (1 - a)));
}

QColor glassColour(bool light) { return windowColour(light); }

bool lightMode()
{
    // QGuiApplication::palette() is only asked once an application object exists.
    if (!qGuiApp)
        return false;
    return QGuiApplication::palette().color(QPalette::Window).lightness() > 127;
}

bool isLight(const QWidget *widget)
{
    if (!widget)
        return lightMode();
    // Lightness runs from 0 to 255. The panel's window colours land near 231 and 15, far on either
    // side of the threshold; a new window colour must keep to its own side.
    return widget->palette().color(QPalette::Window).lightness() > 127;
}

QPalette qtPalette(bool light)
{
    const QColor text = ivory(light);
    const QColor dim = muted(light);
    QPalette p;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // isLight() reads this entry, so it has to be set in every group, or a disabled or
        // inactive widget could report the wrong appearance.
        p.setColor(group, QPalette::Window, windowColour(light));
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, paleGold());
        p.setColor(group, QPalette::Base, light ? rgb(0.97, 0.96, 0.94) : rgb(0.09, 0.088, 0.095));
        p.setColor(group, QPalette::AlternateBase, panel(light));
        p.setColor(group, QPalette::Button, panel(light));
        // The inverted argument is intended to give white on the light panel and black on the dark
        // one.
        p.setColor(group, QPalette::Light, alpha(contrast(!light), 0.6));
        p.setColor(group, QPalette::Midlight, panel(light));
        p.setColor(group, QPalette::Mid, dim);
        p.setColor(group, QPalette::Dark, dim);
        p.setColor(group, QPalette::Shadow, Qt::black);
        p.setColor(group, QPalette::Highlight, alpha(gold(), 0.55));
        p.setColor(group, QPalette::HighlightedText, light ? ivory(true) : ivory(false));
        p.setColor(group, QPalette::PlaceholderText, alpha(dim, 0.8));
        p.setColor(group, QPalette::Link, gold());
        p.setColor(group, QPalette::ToolTipBase, panel(light));
        p.setColor(group, QPalette::ToolTipText, text);
    }
    // These follow the loop because it also writes the disabled group and would overwrite them
    // with the full-strength text colour.
    p.setColor(QPalette::Disabled, QPalette::WindowText, alpha(dim, 0.6));
    p.setColor(QPalette::Disabled, QPalette::Text, alpha(dim, 0.6));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, alpha(dim, 0.6));
    return p;
}

} // namespace NyroPalette
