#pragma once

#include <QPointer>
#include <QWidget>

// The one window of Nyro: frameless, translucent, above every other window including desktop
// panels, and without a taskbar entry. It bypasses the window manager so that it sits exactly at
// the top edge and never takes the keyboard when the pointer merely passes over it; a click into
// one of its text fields asks for the keyboard by hand, since the window manager will not.
class NyroPanel : public QWidget {
    Q_OBJECT
public:
    explicit NyroPanel(QWidget *parent = nullptr);

    // Whether a press on this widget is meant to type into it (line edits, text editors, spin
    // boxes, editable combo boxes, or a viewport of one of them).
    static bool takesKeyboardOnClick(const QWidget *widget);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindowHandle();

    QPointer<QWindow> m_watchedWindow;
};
