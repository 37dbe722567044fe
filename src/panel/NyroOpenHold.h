#pragma once

#include <QDateTime>

#include <functional>
#include <QObject>
#include <QPointer>

class QWidget;

// A panel opened on purpose (the menu, a later launch, a file manager's "Open With") stays open while
// the pointer is elsewhere: the command may come from anywhere on the screen. The hold ends when the
// person is done with it: the pointer comes over the panel (leaving it then closes it as hover does),
// the window loses the keyboard to a click elsewhere, or the panel closes by any other means.
class NyroOpenHold : public QObject {
    Q_OBJECT
public:
    // `now` is the controller's clock.
    NyroOpenHold(QWidget *window, std::function<QDateTime()> now, QObject *parent = nullptr);

    // Off where the desktop takes the keyboard from the panel by itself (see NyroScreens).
    void setKeyboardLossEnds(bool ends) { m_keyboardLossEnds = ends; }
    void begin();
    // The panel is giving the keyboard back as it closes: the loss Qt reports for that, however late,
    // is not the person turning elsewhere.
    void expectHandBack() { m_handBackPending = true; }
    void release() { m_holding = false; }
    bool holds() const { return m_holding; }

    // Once per hover check: whether the panel is open and whether the pointer is over it.
    void follow(bool open, bool pointerOver)
    {
        if (!open || pointerOver)
            m_holding = false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr qint64 lateDeactivationMs = 600;
    QPointer<QWidget> m_window;
    bool m_holding = false;
    bool m_keyboardLossEnds = true;
    bool m_handBackPending = false;
    std::function<QDateTime()> m_now;
    QDateTime m_begun;
};
