/*
 * Draws a clickable symbol tile and passes its clicks on to a stored callback. Painting reads the
 * symbol and the active state afresh each time, so their setters only store the value and ask for
 * a repaint. The help text is kept as a key and looked up again when the language changes.
 */
#include "ui/NyroIconButton.h"

#include "core/NyroLanguage.h"
#include "ui/NyroLiquidSurface.h"
#include "ui/NyroPalette.h"
#include "ui/NyroPointerFeedback.h"
#include "ui/NyroSymbols.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

NyroIconButton::NyroIconButton(const QString &symbol, bool active, const QString &help,
                               std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_active(active), m_help(help), m_action(std::move(action))
{
    setFixedSize(frameWidth, frameHeight);
    // A click leaves the keyboard focus where it was, and Tab passes the button by.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    refreshToolTip();
    // The lambda reads m_action at the moment of the click, so setAction needs no new connection.
    // The check matters because calling an empty std::function throws.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

void NyroIconButton::setSymbol(const QString &symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void NyroIconButton::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    update();
}

void NyroIconButton::setHelp(const QString &help)
{
    m_help = help;
    refreshToolTip();
}

QColor NyroIconButton::glyphColour() const
{
    const bool light = NyroPalette::isLight(this);
    return m_active ? NyroPalette::accentInk(NyroPalette::paleGold(), light)
                    : NyroPalette::alpha(NyroPalette::ivory(light), 0.8);
}

QSize NyroIconButton::sizeHint() const { return QSize(frameWidth, frameHeight); }

// The order of layers counts: the pressed shade goes over the surface but under the glyph, which
// keeps its full colour.
void NyroIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    NyroLiquidSurface::paint(p, rect(), radius, m_active, NyroPalette::isLight(this));
    // Held down it darkens as a plain button does; it has no hover look of its own.
    if (NyroPointerFeedback::state(this) == NyroPointerFeedback::State::pressed)
        NyroPointerFeedback::paint(p, NyroLiquidSurface::shape(rect(), radius), this);
    NyroSymbols::paint(p, rect(), m_symbol, glyphSize, glyphColour());
}

void NyroIconButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        refreshToolTip();
    QAbstractButton::changeEvent(event);
}

// Runs at construction, on new help and on a language change. Empty help skips the lookup and
// clears both strings.
void NyroIconButton::refreshToolTip()
{
    // Screen readers say what the tooltip says; a symbol alone has no name.
    const QString help = m_help.isEmpty() ? QString() : NyroLanguage::text(m_help);
    setToolTip(help);
    setAccessibleName(help);
}
