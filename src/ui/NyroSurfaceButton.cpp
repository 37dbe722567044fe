/*
 * A clickable container whose content is child widgets in a layout. The button paints its surface
 * and pointer veil, the children draw above both, and their mouse events pass through so the whole
 * area acts as one button. A click runs the stored action, if there is one.
 */
#include "ui/NyroSurfaceButton.h"

#include "core/NyroLanguage.h"
#include "ui/NyroLiquidCapsule.h"
#include "ui/NyroLiquidSurface.h"
#include "ui/NyroPalette.h"
#include "ui/NyroPointerFeedback.h"

#include <QChildEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>

NyroSurfaceButton::NyroSurfaceButton(Surface surface, double radius, QWidget *parent)
    : QAbstractButton(parent), m_surface(surface), m_radius(radius)
{
    setFocusPolicy(Qt::NoFocus);
    NyroPointerFeedback::track(this);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

void NyroSurfaceButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void NyroSurfaceButton::setTooltipKey(const QString &key)
{
    // The key is kept so that changeEvent can look the text up again in a new language.
    m_tooltipKey = key;
    setToolTip(NyroLanguage::text(key));
}

void NyroSurfaceButton::setFixedTooltip(const QString &text)
{
    // Clearing the key stops a later language change from replacing this text.
    m_tooltipKey.clear();
    setToolTip(text);
}

// The size follows the layout's content; 20 by 20 applies only without a layout.
QSize NyroSurfaceButton::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(20, 20); }

QSize NyroSurfaceButton::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(0, 0); }

void NyroSurfaceButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool light = NyroPalette::isLight(this);
    const QRectF box = rect();
    QPainterPath shape;
    if (m_surface == Surface::capsule) {
        NyroLiquidCapsule::paint(p, box, m_selected, light);
        shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
    } else if (m_surface == Surface::card) {
        NyroLiquidSurface::paint(p, box, m_radius, m_selected, light);
        shape = NyroLiquidSurface::shape(box, m_radius);
    } else {
        // A bare label (a link): the veil alone, on a small rounding of its own.
        const double r = qMax(m_radius, 6.0);
        // A radius of 0 becomes 6 here, while 11 stays 11; the selected state is not drawn for
        // this kind.
        shape.addRoundedRect(box, r, r);
    }
    NyroPointerFeedback::paint(p, shape, this);
}

void NyroSurfaceButton::childEvent(QChildEvent *event)
{
    // Otherwise a label or icon would take the press itself. A child still under construction also
    // arrives here, so only plain QWidget calls are valid on it.
    if (event->added() && event->child()->isWidgetType())
        static_cast<QWidget *>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
    QAbstractButton::childEvent(event);
}

void NyroSurfaceButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && !m_tooltipKey.isEmpty())
        setToolTip(NyroLanguage::text(m_tooltipKey));
    QAbstractButton::changeEvent(event);
}
