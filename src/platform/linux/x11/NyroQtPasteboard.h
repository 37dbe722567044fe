#pragma once

#include "platform/NyroPasteboard.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

class NyroWaylandDataControl;
class NyroX11SelectionReader;
class NyroX11SelectionWatcher;
class QThread;

// The X11 CLIPBOARD selection. Qt learns of other programs' copies through XFixes and reports
// them as dataChanged; each one bumps the change count. On X11 the copy is read for the routine on
// a thread and connection of its own (see NyroX11SelectionReader). As a native Wayland client, Nyro hears,
// reads and sets the clipboard through the compositor's data-control where it offers it
// (NyroWaylandDataControl), else through XWayland when there is one (see NyroX11SelectionWatcher).
class NyroQtPasteboard : public QObject, public NyroPasteboard {
    Q_OBJECT
public:
    explicit NyroQtPasteboard(QObject *parent = nullptr);
    ~NyroQtPasteboard() override;

    qint64 changeCount() const override { return m_changeCount; }
    bool seesOtherPrograms() const override { return m_seesOthers; }
    bool namesOwners() const override;
    std::optional<QString> text() const override;
    void setText(const QString &text) override;
    void setImage(const QByteArray &bytes, const QString &type) override;
    // The largest device pixel ratio of the screens, so thumbnails are sharp on any of them.
    double displayScale() const override;
    void read(const NyroClipboardRequest &request, QObject *context, ContentHandler done) override;

    // Bytes the last finished read took from the X server.
    qsizetype lastBytesRead() const { return m_lastBytesRead; }

private:
    void readInProcess(const NyroClipboardRequest &request, int thumbnailPixels, double scale, QObject *context,
                       ContentHandler done);
    void readOn(QObject *host, std::function<NyroClipboardContent()> readThere, int thumbnailPixels, double scale,
                QObject *context, ContentHandler done);

    qint64 m_changeCount = 0;
    bool m_readsX11 = false;
    bool m_seesOthers = true;
    std::unique_ptr<NyroWaylandDataControl> m_dataControl;
    NyroX11SelectionWatcher *m_watcher = nullptr;
    QThread *m_readerThread = nullptr;
    QObject *m_readerHost = nullptr;
    std::shared_ptr<NyroX11SelectionReader> m_reader;
    std::atomic<qsizetype> m_lastBytesRead = 0;
};
