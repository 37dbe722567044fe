#pragma once

#include <QObject>

class QSocketNotifier;

typedef struct xcb_connection_t xcb_connection_t;

// Hears every change of the X11 CLIPBOARD selection's owner through XFixes, on an X connection of its
// own. A native Wayland client is told of clipboard changes only while it has the keyboard; XWayland
// mirrors the Wayland clipboard into X11's, so its X server sees copies made in Wayland and X11 programs
// alike.
class NyroX11SelectionWatcher : public QObject {
    Q_OBJECT
public:
    explicit NyroX11SelectionWatcher(QObject *parent = nullptr);
    ~NyroX11SelectionWatcher() override;

    // Whether the X server of $DISPLAY answered and offers XFixes.
    bool isWatching() const { return m_notifier != nullptr; }

signals:
    void changed();

private:
    void readEvents();

    xcb_connection_t *m_connection = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    unsigned m_firstEvent = 0;
};
