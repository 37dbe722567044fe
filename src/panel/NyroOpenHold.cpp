#include "panel/NyroOpenHold.h"

#include <QEvent>
#include <QWidget>

NyroOpenHold::NyroOpenHold(QWidget *window, std::function<QDateTime()> now, QObject *parent)
    : QObject(parent), m_window(window), m_now(std::move(now))
{
    if (window)
        window->installEventFilter(this);
}

void NyroOpenHold::begin()
{
    // Opened again while held, no hand-back is under way.
    if (!m_holding)
        m_begun = m_now();
    m_holding = true;
}

bool NyroOpenHold::eventFilter(QObject *watched, QEvent *event)
{
    // The panel takes the keyboard when it is opened on purpose; losing it means the person turned to
    // another window.
    // Qt reports a hand-back of the keyboard a moment late; one reported just after the panel was opened
    // again belongs to the close before, not to a click elsewhere.
    if (m_keyboardLossEnds && watched == m_window && event->type() == QEvent::WindowDeactivate
        && m_begun.msecsTo(m_now()) > lateDeactivationMs)
        m_holding = false;
    return QObject::eventFilter(watched, event);
}
