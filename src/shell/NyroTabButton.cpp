#include "shell/NyroTabButton.h"

#include "core/NyroLanguage.h"
#include "ui/NyroFonts.h"
#include "ui/NyroLiquidSurface.h"
#include "ui/NyroPalette.h"
#include "ui/NyroSymbols.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// Shared by sizeHint() and paintEvent(), so the title is measured in the font it is drawn in.
QFont titleFont() { return NyroFonts::system(NyroTabButton::titleSize, QFont::DemiBold); }
int symbolBox() { return qCeil(NyroTabButton::symbolSize * 1.25); }

QColor blend(const QColor &a, const QColor &b, double t)
{
    // Moves each channel linearly, alpha included: red from 0.2 to 0.6 at t = 0.25 gives 0.3. t
    // must stay within 0 to 1.
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}
} // namespace

NyroTabButton::NyroTabButton(NyroTab tab, QWidget *parent) : QAbstractButton(parent), m_tab(tab)
{
    // Reached by the keyboard only: a click selects the tab and leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover); // repainted as the pointer comes and goes
    setToolTip(NyroTabs::rawValue(tab)); // the English name in every language
    setAccessibleName(NyroLanguage::text(NyroTabs::rawValue(tab)));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void NyroTabButton::setSelection(double selection)
{
    // During a switch the bar sets 0 on every uninvolved tab at each step; this return spares them
    // the repaint.
    if (m_selection == selection)
        return;
    m_selection = selection;
    update();
}

void NyroTabButton::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    // Without its title on show, the tooltip names the tab in the words of the panel.
    setToolTip(compact ? NyroLanguage::text(NyroTabs::rawValue(m_tab)) : NyroTabs::rawValue(m_tab));
    updateGeometry();
    update();
}

QColor NyroTabButton::labelColour() const
{
    return blend(NyroPalette::muted(NyroPalette::isLight(this)),
                 NyroPalette::accentInk(NyroPalette::paleGold(), NyroPalette::isLight(this)), m_selection);
}

int NyroTabButton::labelledWidth() const
{
    const QFontMetricsF fm(titleFont());
    const double text = fm.horizontalAdvance(NyroLanguage::text(NyroTabs::rawValue(m_tab)));
    return qCeil(padding + symbolBox() + spacing + text + padding);
}

int NyroTabButton::compactWidth() { return compactPadding + symbolBox() + compactPadding; }

QSize NyroTabButton::sizeHint() const { return QSize(m_compact ? compactWidth() : labelledWidth(), height); }

//  ┌─padding─[symbol]─spacing─Title─padding─┐   radius 10; selected: accent fill and border
//  ┌─12─[symbol]─12─┐                          compact
void NyroTabButton::paintEvent(QPaintEvent *)
{
    using namespace NyroPalette;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool light = isLight(this);
    const bool selected = m_selection > 0.5;
    const QRectF r(rect());
    const QPainterPath shape = NyroLiquidSurface::shape(r, radius);
    NyroLiquidSurface::paint(p, r, radius, false, light);
    if (selected) {
        // A fill of its own: on the light glass a border alone hardly tells the chosen tab apart.
        p.fillPath(shape, alpha(light ? gold() : paleGold(), light ? 0.34 : 0.17));
        const double inset = selectedBorderWidth / 2;
        p.setPen(QPen(alpha(accentInk(paleGold(), light), light ? 0.5 : 0.55), selectedBorderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(NyroLiquidSurface::shape(r.adjusted(inset, inset, -inset, -inset), radius - inset));
    }
    // The pointer's feedback: a veil of the contrast colour, deeper while pressed.
    const double veil = isDown() ? (light ? 0.09 : 0.11) : underMouse() && isEnabled() ? (light ? 0.05 : 0.065) : 0;
    if (veil > 0)
        p.fillPath(shape, alpha(contrast(light), veil));

    const QColor colour = labelColour();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int box = symbolBox();
    if (m_compact) {
        NyroSymbols::paint(p, QRectF((width() - box) / 2.0, (height - box) / 2.0, box, box), NyroTabs::symbol(m_tab),
                           symbolSize, colour);
    } else {
        const QRectF symbolRect(rtl ? width() - padding - box : padding, (height - box) / 2.0, box, box);
        NyroSymbols::paint(p, symbolRect, NyroTabs::symbol(m_tab), symbolSize, colour);
        p.setFont(titleFont());
        p.setPen(colour);
        const double textStart = padding + box + spacing;
        const QRectF textRect(rtl ? padding : textStart, 0, width() - textStart - padding, height);
        p.drawText(textRect, int((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter),
                   NyroLanguage::text(NyroTabs::rawValue(m_tab)));
    }

    if (hasFocus()) {
        // Inside the button, so the scrolling row never clips it, and apart from its edge; in the
        // text's neutral ink, so that it reads as the keyboard's place and not as a second choice.
        p.setPen(QPen(alpha(ivory(light), 0.72), focusRingWidth));
        p.setBrush(Qt::NoBrush);
        const double inset = focusRingInset;
        p.drawPath(NyroLiquidSurface::shape(r.adjusted(inset, inset, -inset, -inset), radius - inset));
    }
}

bool NyroTabButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
        update();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void NyroTabButton::keyPressEvent(QKeyEvent *event)
{
    // Space is the button's own; Enter selects as well, as on any tab of a desktop program.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void NyroTabButton::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    update();
}

void NyroTabButton::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}

void NyroTabButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        setAccessibleName(NyroLanguage::text(NyroTabs::rawValue(m_tab)));
        if (m_compact)
            setToolTip(NyroLanguage::text(NyroTabs::rawValue(m_tab)));
        updateGeometry();
        update();
    }
    QAbstractButton::changeEvent(event);
}
