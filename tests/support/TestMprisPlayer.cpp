/*
 * Starts the player program on the private bus and talks to it through pipes: commands go to its
 * input, and readOutput() sorts its lines into the ready flag, a count of acks and the rest. The
 * constructor and send() wait in slices of 100 ms and stop early if the program ends. After 10 s
 * the constructor returns even without "ready", so isReady() has to be checked.
 */
#include "TestMprisPlayer.h"

#include "PrivateSessionBus.h"

#include <QDeadlineTimer>

TestMprisPlayer::TestMprisPlayer(const PrivateSessionBus &bus, const QString &suffix, const QStringList &arguments)
{
    m_process.setProcessEnvironment(bus.environment());
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(NYRO_TEST_TOOLS_DIR "/nyro_mpris_player"),
                    QStringList{QStringLiteral("--name"), suffix} + arguments);
    QDeadlineTimer deadline(10000);
    while (!m_ready && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(100);
        readOutput();
    }
}

TestMprisPlayer::~TestMprisPlayer()
{
    quit();
}

void TestMprisPlayer::readOutput()
{
    while (m_process.canReadLine()) {
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        if (line == u"ready")
            m_ready = true;
        else if (line == u"ack")
            ++m_acks;
        else
            m_lines.append(line);
    }
}

bool TestMprisPlayer::send(const QString &command)
{
    // Acks do not say which command they answer, so they are counted: with 2 received so far, this
    // one is done at 3.
    const int wanted = m_acks + 1;
    m_process.write(command.toUtf8() + '\n');
    QDeadlineTimer deadline(10000);
    while (m_acks < wanted && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(100);
        readOutput();
    }
    return m_acks >= wanted;
}

QStringList TestMprisPlayer::calls()
{
    // Takes only what QProcess has buffered, without waiting.
    readOutput();
    QStringList calls;
    for (const QString &line : std::as_const(m_lines)) {
        if (line.startsWith(u"call "))
            calls.append(line.mid(5));
    }
    return calls;
}

void TestMprisPlayer::quit()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();  // the player quits when its input ends
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}
