#pragma once

#include <QObject>

class QSocketNotifier;

// The end of the session as the system tells it: SIGTERM (logout, shutdown, systemd), SIGINT (Ctrl+C in
// a terminal) and SIGHUP (the terminal went away). The handler only writes the signal's number into a
// pipe; the event loop reads it and emits ending(), where the program can still do its work. A second
// signal while that runs ends the process at once, the way the signal would have without us.
class NyroSessionEnd : public QObject {
    Q_OBJECT
public:
    explicit NyroSessionEnd(QObject *parent = nullptr);
    ~NyroSessionEnd() override;

    // False when the pipe or the handlers could not be set up; the signals then act as they always do.
    bool isWatching() const { return m_notifier != nullptr; }

signals:
    // Once, on the main thread, with the signal's number.
    void ending(int signal);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
    bool m_emitted = false;
};
