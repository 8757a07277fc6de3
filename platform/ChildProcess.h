#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// Runs an external program (Ghostscript, a helper tool) and waits for it
// while the window stays alive, so that it can be stopped at any moment.
//
// Each program runs in a process group of its own: cancelling or a time
// limit ends the program and everything it started at once, and a Ctrl-C
// in the terminal reaches the program that started it first, which then
// decides. The child dies with the program should the program be killed.
// Nothing here is shared between two waits: several programs may run and
// be waited for, cancelled and timed out each on its own.
namespace platform {

struct ChildLimits {
    // The program is ended after this many seconds; 0 means no limit.
    int timeoutSeconds = 0;
    // Asked whenever the wait has handled the pending events; true ends
    // the program.
    std::function<bool()> cancelled;
    // Only the end of what the program writes is kept (its last messages).
    qsizetype outputTail = 64 * 1024;
    // "NAME=value" entries the program gets on top of our own environment.
    QStringList environment;
};

enum class ChildEnd {
    Exited,  // ended by itself; exitCode holds its status
    Crashed,  // ended by a signal it was not sent by us
    NotStarted,  // could not be started at all
    Cancelled,  // ended because cancelled() said so
    TimedOut,  // ended because the time limit passed
};

struct ChildOutcome {
    ChildEnd end = ChildEnd::NotStarted;
    int exitCode = -1;
    // The last outputTail bytes of the output and error channels together.
    QByteArray output;
};

// Starts program with arguments (standard input empty) and waits until it
// ends. The wait sleeps until the program ends, an event arrives or the
// time limit passes; it handles the window's events meanwhile.
ChildOutcome RunChild(const QString& program, const QStringList& arguments, const ChildLimits& limits = {});

// The limits under which the current thread runs its jobs, for the parts
// that run jobs of their own without being handed limits (the office). Set
// by a conversion for its duration; each thread has its own.
class ScopedJobLimits {
public:
    explicit ScopedJobLimits(ChildLimits limits);
    ~ScopedJobLimits();
    ScopedJobLimits(const ScopedJobLimits&) = delete;
    ScopedJobLimits& operator=(const ScopedJobLimits&) = delete;

private:
    ChildLimits m_limits;
    const ChildLimits* m_previous;
};

// The innermost limits set on this thread, or nullptr.
const ChildLimits* CurrentJobLimits();

// Raised by a job that was ended because the run was cancelled or the job
// passed its time limit.
class JobStopped : public std::runtime_error {
public:
    explicit JobStopped(bool timedOut)
        : std::runtime_error(timedOut ? "The job took longer than its time limit." : "The job was cancelled."),
          m_timedOut(timedOut)
    {}
    bool TimedOut() const { return m_timedOut; }

private:
    bool m_timedOut;
};

// Ends every process group started through RunChild (or registered) that
// still runs. Safe to call from a signal handler.
void KillAllChildGroups();

// Process groups of children started elsewhere (the office) that
// KillAllChildGroups must end as well.
void RegisterChildGroup(qint64 pgid);
void UnregisterChildGroup(qint64 pgid);

}  // namespace platform
