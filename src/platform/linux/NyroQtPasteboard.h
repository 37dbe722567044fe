#pragma once

#include "platform/NyroPasteboard.h"

#include <QObject>
#include <atomic>
#include <memory>

class NyroX11SelectionReader;
class QThread;

// The X11 CLIPBOARD selection. Qt learns of other programs' copies through XFixes and reports
// them as dataChanged; each one bumps the change count. On X11 the text is read for the routine on
// a thread and connection of its own (see NyroX11SelectionReader).
class NyroQtPasteboard : public QObject, public NyroPasteboard {
    Q_OBJECT
public:
    explicit NyroQtPasteboard(QObject *parent = nullptr);
    ~NyroQtPasteboard() override;

    qint64 changeCount() const override { return m_changeCount; }
    std::optional<QString> text() const override;
    void setText(const QString &text) override;
    void readText(qsizetype longestCharacters, QObject *context, TextHandler done) override;

    // Bytes the last finished read took from the X server.
    qsizetype lastBytesRead() const { return m_lastBytesRead; }

private:
    qint64 m_changeCount = 0;
    QThread *m_readerThread = nullptr;
    QObject *m_readerHost = nullptr;
    std::shared_ptr<NyroX11SelectionReader> m_reader;
    std::atomic<qsizetype> m_lastBytesRead = 0;
};
