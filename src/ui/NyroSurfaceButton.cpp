/*
 * Paints only a background and leaves the content to child widgets in a layout, whose size hints
 * become the button's own. A click runs the stored action, if there is one. The tooltip comes
 * either from a key, looked up again on a language change, or from fixed text that no language
 * change touches.
 */
#include "ui/NyroSurfaceButton.h"

#include "core/NyroLanguage.h"
#include "ui/NyroLiquidCapsule.h"
#include "ui/NyroLiquidSurface.h"
#include "ui/NyroPalette.h"

#include <QChildEvent>
#include <QLayout>
#include <QPainter>

NyroSurfaceButton::NyroSurfaceButton(Surface surface, double radius, QWidget *parent)
    : QAbstractButton(parent), m_surface(surface), m_radius(radius)
{
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a button without an action just emits clicked.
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
    m_tooltipKey = key;
    setToolTip(NyroLanguage::text(key));
}

void NyroSurfaceButton::setFixedTooltip(const QString &text)
{
    // With the old key left in place, the next language change would overwrite the fixed text.
    m_tooltipKey.clear();
    setToolTip(text);
}

QSize NyroSurfaceButton::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(20, 20); }

QSize NyroSurfaceButton::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(0, 0); }

void NyroSurfaceButton::paintEvent(QPaintEvent *)
{
    if (m_surface == Surface::none)
        return;
    QPainter p(this);
    const bool light = NyroPalette::isLight(this);
    if (m_surface == Surface::capsule)
        NyroLiquidCapsule::paint(p, rect(), m_selected, light);
    else
        NyroLiquidSurface::paint(p, rect(), m_radius, m_selected, light);
}

void NyroSurfaceButton::childEvent(QChildEvent *event)
{
    // The attribute also covers a widget's own descendants, so marking direct children is enough.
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
