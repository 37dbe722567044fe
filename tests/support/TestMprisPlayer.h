#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

class PrivateSessionBus;

// Runs tests/tools/nyro_mpris_player on a private bus and steers it (see that program for commands).
class TestMprisPlayer {
public:
    // suffix names it "org.mpris.MediaPlayer2.<suffix>"; extra arguments go to the program.
    TestMprisPlayer(const PrivateSessionBus &bus, const QString &suffix, const QStringList &arguments = {});
    ~TestMprisPlayer();
    TestMprisPlayer(const TestMprisPlayer &) = delete;
    TestMprisPlayer &operator=(const TestMprisPlayer &) = delete;

    // True once the player owns its name.
    bool isReady() const { return m_ready; }
    // Sends one command and waits for its acknowledgement.
    bool send(const QString &command);
    // Lines "call <Method>" received so far.
    QStringList calls();
    void quit();
    qint64 processId() const { return m_process.processId(); }

private:
    void readOutput();

    QProcess m_process;
    QStringList m_lines;
    int m_acks = 0;
    bool m_ready = false;
};
