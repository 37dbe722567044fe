#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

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

    // A right click that no control of the panel claims: where a tray may be missing, the panel itself
    // offers the application's menu there.
    std::function<void(const QPoint &globalPosition)> menuRequested;
    // Asked when a click means to type into the panel and it has not the keyboard yet; the controller
    // takes it the way the desktop allows. Without it, the window asks for the keyboard itself.
    std::function<void()> keyboardWanted;
    // Escape pressed anywhere in the panel.
    std::function<void()> escapePressed;
    // The part of a window of the given size that takes the pointer; the rest lets clicks through.
    std::function<QRegion(QSize)> inputRegion;
    // Asks `inputRegion` again (what takes the pointer changed without a change of size).
    void refreshInputRegion() { applyInputRegion(); }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void watchWindowHandle();
    void applyInputRegion();

    QPointer<QWindow> m_watchedWindow;
};
