#pragma once

#include "platform/NyroScreens.h"

#include <QTimer>

class QScreen;
struct xcb_connection_t;

// Screens and pointer as Qt sees them on X11. No screen here reports a camera housing, so the
// panel imitates a notch. Bursts of screen signals (a monitor plugged in moves, resizes and
// re-ranks screens at once) reach listeners as one changed().
class NyroQtScreens : public NyroScreens {
    Q_OBJECT
public:
    explicit NyroQtScreens(QObject *parent = nullptr);
    ~NyroQtScreens() override;

    std::optional<NyroScreenInfo> mainScreen() const override;
    QList<NyroScreenInfo> screens() const override;
    QPointF pointer() const override;

    static NyroScreenInfo info(const QScreen *screen);

private:
    void watch(QScreen *screen);
    xcb_connection_t *pointerConnection() const;

    QTimer m_coalesce;
    mutable xcb_connection_t *m_pointerConnection = nullptr;
    mutable quint32 m_pointerRoot = 0;
    mutable bool m_pointerConnectionTried = false;
};
