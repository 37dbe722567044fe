/*
 * Paints one tab of the row and reports its clicks, without knowing which tab the store holds.
 * NyroTabBar passes in a selection amount from 0 to 1, step by step during a tab switch, and each
 * change repaints the button from that amount. Clicking changes no state here: the bar answers the
 * clicked signal by telling the store, and the new amount comes back through setSelection().
 */
#include "shell/NyroTabButton.h"

#include "core/NyroLanguage.h"
#include "ui/NyroFonts.h"
#include "ui/NyroLiquidSurface.h"
#include "ui/NyroPalette.h"
#include "ui/NyroSymbols.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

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

QColor NyroTabButton::labelColour() const
{
    return blend(NyroPalette::muted(NyroPalette::isLight(this)),
                 NyroPalette::accentInk(NyroPalette::paleGold(), NyroPalette::isLight(this)), m_selection);
}

QSize NyroTabButton::sizeHint() const
{
    const QFontMetricsF fm(titleFont());
    const double text = fm.horizontalAdvance(NyroLanguage::text(NyroTabs::rawValue(m_tab)));
    return QSize(qCeil(padding + symbolBox() + spacing + text + padding), height);
}

//  ┌─padding─[symbol]─spacing─Title─padding─┐   radius 10, selected border when selection > ½
void NyroTabButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The border flips at the halfway point while the label colour blends smoothly. The two tabs
    // of a switch hold t and 1 - t, so both never have the border at once.
    NyroLiquidSurface::paint(p, rect(), radius, m_selection > 0.5, NyroPalette::isLight(this));

    const QColor colour = labelColour();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int box = symbolBox();
    // Mirrored by hand for right-to-left: with width 100, padding 10 and box 14, the symbol starts
    // at 76 instead of 10.
    const QRectF symbolRect(rtl ? width() - padding - box : padding, (height - box) / 2.0, box, box);
    NyroSymbols::paint(p, symbolRect, NyroTabs::symbol(m_tab), symbolSize, colour);

    p.setFont(titleFont());
    p.setPen(colour);
    const double textStart = padding + box + spacing;
    const QRectF textRect(rtl ? padding : textStart, 0, width() - textStart - padding, height);
    p.drawText(textRect, int((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter),
               NyroLanguage::text(NyroTabs::rawValue(m_tab)));

    if (hasFocus()) {
        // Inside the button, so the scrolling row never clips it; in the accent's readable ink.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(NyroPalette::accentInk(NyroPalette::gold(), NyroPalette::isLight(this)), focusRingWidth));
        p.setBrush(Qt::NoBrush);
        // A pen stroke is centred on its path, so half its width of inset keeps the whole ring
        // inside the button.
        const double inset = focusRingWidth / 2;
        p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    }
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
        // The new title may differ in length; this makes the row's layout ask sizeHint() again.
        updateGeometry();
        update();
    }
    QAbstractButton::changeEvent(event);
}
