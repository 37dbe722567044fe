/*
 * Turns XFixes selection events into a bare changed() signal that carries neither owner nor
 * content. The constructor does the whole setup and creates the notifier last, so a non-null
 * notifier means every earlier check passed. From then on the Qt event loop calls readEvents()
 * whenever the connection's socket has data.
 */
#include "platform/linux/x11/NyroX11SelectionWatcher.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>

NyroX11SelectionWatcher::NyroX11SelectionWatcher(QObject *parent) : QObject(parent)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    // xcb_connect returns an object even on failure, so the destructor has one to release after
    // any later early return.
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection))
        return;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_connection, &xcb_xfixes_id);
    if (!extension || !extension->present)
        return;
    // The server assigns extension event numbers at run time, so readEvents() matches against this
    // base.
    m_firstEvent = extension->first_event;
    // XFixes answers nothing to a client that has not said which version it speaks.
    std::free(xcb_xfixes_query_version_reply(m_connection, xcb_xfixes_query_version(m_connection, 5, 0), nullptr));
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    xcb_intern_atom_reply_t *clipboard =
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, 9, "CLIPBOARD"), nullptr);
    if (!screen || !clipboard) {
        std::free(clipboard);
        return;
    }
    // Never mapped; it exists only to have selection events addressed to it.
    const xcb_window_t window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // An owner that closes its window or its connection counts as a change too.
    xcb_xfixes_select_selection_input(m_connection, window, clipboard->atom,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    std::free(clipboard);
    xcb_flush(m_connection);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &NyroX11SelectionWatcher::readEvents);
}

NyroX11SelectionWatcher::~NyroX11SelectionWatcher()
{
    // The notifier must go before xcb_disconnect closes the descriptor it watches.
    delete m_notifier;
    if (m_connection)
        xcb_disconnect(m_connection);
}

void NyroX11SelectionWatcher::readEvents()
{
    bool owned = false;
    // Drains the queue, since events xcb has already taken off the socket would not wake the
    // notifier again.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The mask drops the bit that marks events sent by another client: 0xd7 becomes 0x57.
        owned |= (event->response_type & 0x7f) == m_firstEvent + XCB_XFIXES_SELECTION_NOTIFY;
        std::free(event);
    }
    if (xcb_connection_has_error(m_connection)) {
        // The X server went away: nothing more to hear.
        m_notifier->setEnabled(false);
        return;
    }
    // Several owner changes in one pass give a single signal.
    if (owned)
        emit changed();
}
