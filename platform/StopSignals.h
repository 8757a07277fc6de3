#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// SIGINT and SIGTERM as a request to stop, taken up on the Qt event loop.
namespace platform {

// From here on SIGINT and SIGTERM are caught. The handler does no more than
// note the signal and wake the event loop (see StopSignalWatch); a second
// signal ends every child process group at once (KillAllChildGroups) and
// the program with 128 + the signal's number. Call it once, early.
void CatchStopSignals();

// The number of the first stop signal caught; 0 while none was.
int StopSignalCaught();

// While it lives, onSignal runs on the event loop of the thread that made
// it after each stop signal caught.
class StopSignalWatch {
public:
    explicit StopSignalWatch(std::function<void()> onSignal);
    ~StopSignalWatch();
    StopSignalWatch(const StopSignalWatch&) = delete;
    StopSignalWatch& operator=(const StopSignalWatch&) = delete;

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace platform
