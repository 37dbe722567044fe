#pragma once

#include "platform/NyroPasteboard.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <utility>

class QThread;

// The clipboard of a Wayland compositor that offers data-control (zwlr_data_control_manager_v1: sway and
// other wlroots compositors). Every copy, in a native or an X11 program, is told to it whether or not a
// window of ours has the keyboard, and it puts a copy on the clipboard without one. It speaks on a Wayland
// connection and thread of its own, so that an owner slow to answer holds up neither the panel nor Qt's
// connection. The protocol names no owner: copies cannot be told apart by the program that made them.
class NyroWaylandDataControl : public QObject {
    Q_OBJECT
public:
    // A piece of clipboard data: its MIME type and bytes.
    using Entry = std::pair<QByteArray, QByteArray>;

    // Same limits as the X11 reader: an owner that has not answered within this gives nothing.
    static constexpr int timeoutMs = 3000;
    // The MIME type by which macOS-minded password managers (KeePassXC among them) mark a copy not to keep.
    static inline const QByteArray concealedType = QByteArrayLiteral("application/x-nspasteboard-concealed-type");

    // None when WAYLAND_DISPLAY names no compositor, or it offers no data-control or no seat.
    static std::unique_ptr<NyroWaylandDataControl> connectToCompositor();
    ~NyroWaylandDataControl() override;

    // The object on the clipboard thread; work queued to it runs there, in order.
    QObject *thread() const { return m_host; }
    // Reads the current copy for the history: its text, else its image bytes undecoded; withheld, unread,
    // for a password manager's copy; nothing when the owner does not answer in time or the copy is larger
    // than the request keeps. Call it on the clipboard thread only.
    NyroClipboardContent read(const NyroClipboardRequest &request);
    // Bytes the last read took from the owner.
    qsizetype lastBytesRead() const { return m_lastBytesRead; }
    // Puts the entries on the clipboard (from any thread); Nyro answers for them until another copy.
    void setSelection(QList<Entry> entries);

    // The MIME types under which a text is offered, most specific first.
    static QList<QByteArray> textTypes();

signals:
    // The clipboard changed hands (emitted on the thread that made this object).
    void changed();

private:
    struct Link;
    NyroWaylandDataControl() = default;

    std::unique_ptr<Link> m_link;
    QThread *m_thread = nullptr;
    QObject *m_host = nullptr;
    std::atomic<qsizetype> m_lastBytesRead = 0;
};
