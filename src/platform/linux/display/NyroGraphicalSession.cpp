/*
 * Opens a throwaway connection to the X server that DISPLAY names and words the reason when that
 * fails.
 */
#include "platform/linux/display/NyroGraphicalSession.h"

#include <xcb/xcb.h>

namespace NyroGraphicalSession {

QString x11Problem()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("DISPLAY is not set");
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    // xcb_connect() returns an object even on failure, so both outcomes must release it.
    xcb_disconnect(connection);
    if (failed)
        return QStringLiteral("the display %1 refuses the connection").arg(QString::fromLocal8Bit(display));
    return {};
}

} // namespace NyroGraphicalSession
