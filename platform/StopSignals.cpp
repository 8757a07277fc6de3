/*
 * Turns SIGINT and SIGTERM into a callback on the event loop. The handler records the signal
 * number and writes one byte into a non-blocking pipe, and a socket notifier on the pipe's read
 * end runs the callback. CatchStopSignals must run before a StopSignalWatch is made, or the watch
 * finds no pipe and stays inert.
 */
#include "platform/StopSignals.h"

#include "platform/ChildProcess.h"

#include <QSocketNotifier>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// The handler only passes the signal on to the event loop through a pipe;
// everything it touches is safe in a signal handler.
int g_signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t g_signal = 0;

void OnSignal(int number)
{
    // g_signal is never cleared, so any later signal exits at once; a second SIGINT (2) exits with
    // 130.
    if (g_signal != 0) {
        KillAllChildGroups();
        ::_exit(128 + number);
    }
    g_signal = number;
    const char byte = char(number);
    // Because the pipe is non-blocking, a full pipe drops the byte instead of blocking inside the
    // handler.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

}  // namespace

void CatchStopSignals()
{
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume instead of failing.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

int StopSignalCaught() { return int(g_signal); }

StopSignalWatch::StopSignalWatch(std::function<void()> onSignal)
{
    if (g_signalPipe[0] < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [onSignal = std::move(onSignal)] {
        char byte = 0;
        // Draining every pending byte stops the notifier firing again for signals already handled;
        // several queued signals give one callback.
        while (::read(g_signalPipe[0], &byte, 1) > 0) {}
        onSignal();
    });
}

StopSignalWatch::~StopSignalWatch() = default;

}  // namespace platform
