#include "panel/NyroOpenHold.h"

#include <QEvent>
#include <QWidget>

#include <utility>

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
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    // The panel takes the keyboard when it is opened on purpose; losing it means the person turned to
    // another window.
    if (event->type() == QEvent::WindowActivate) {
        m_handBackPending = false;
    } else if (event->type() == QEvent::WindowDeactivate) {
        // Qt reports a hand-back of the keyboard late, on a loaded machine well after the panel was
        // opened again: that loss belongs to the close before, not to a click elsewhere.
        const bool handBack = std::exchange(m_handBackPending, false);
        if (m_keyboardLossEnds && !handBack && m_begun.msecsTo(m_now()) > lateDeactivationMs)
            m_holding = false;
    }
    return QObject::eventFilter(watched, event);
}
