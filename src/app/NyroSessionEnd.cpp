/*
 * Turns process signals into one Qt signal through a pipe: the handler writes a byte, a socket
 * notifier wakes the event loop, and the loop drains the pipe and emits. The pipe and the seen
 * flag are file-wide because a signal handler is given no object. So only one instance at a time
 * can own them, and its destructor resets them for the next.
 */
#include "app/NyroSessionEnd.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int watchedSignals[] = {SIGTERM, SIGINT, SIGHUP};
int pipeEnds[2] = {-1, -1};
volatile sig_atomic_t signalsSeen = 0;

// Only async-signal-safe calls here.
void onSignal(int number)
{
    if (signalsSeen > 0) {
        // Asked again while the first ending runs: end now, as the signal's default would.
        ::signal(number, SIG_DFL);
        ::raise(number);
        // The raised signal stays blocked while its own handler runs, so it takes effect on this
        // return.
        return;
    }
    signalsSeen = 1;
    // write() may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}
} // namespace

NyroSessionEnd::NyroSessionEnd(QObject *parent) : QObject(parent)
{
    // A pipe that is already open belongs to another instance; this one then has no notifier, and
    // its destructor leaves the shared state alone.
    if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : watchedSignals)
        ::sigaction(number, &action, nullptr);
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &NyroSessionEnd::readPipe);
}

NyroSessionEnd::~NyroSessionEnd()
{
    if (!m_notifier)
        return;
    // Default actions come back before the pipe closes, so a later signal does not write to a
    // closed descriptor.
    for (const int number : watchedSignals)
        ::signal(number, SIG_DFL);
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
    signalsSeen = 0;
}

void NyroSessionEnd::readPipe()
{
    char byte = 0;
    while (::read(pipeEnds[0], &byte, 1) == 1) {
        if (!m_emitted) {
            m_emitted = true;
            emit ending(int(byte));
        }
    }
}
