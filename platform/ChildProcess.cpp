#include "platform/ChildProcess.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace platform {

namespace {

// The process groups that run now. A fixed table of atomics, so that a
// signal handler can walk it; a group that finds no free place still runs
// and is waited for, it only escapes KillAllChildGroups.
constexpr int kGroupSlots = 256;
std::atomic<pid_t> g_groups[kGroupSlots];

// Ends the whole group. The child may not have made its group yet when it is
// ended very early; the leader itself is then ended by its process id.
void KillGroup(pid_t pgid)
{
    if (pgid <= 0)
        return;
    if (::kill(-pgid, SIGKILL) != 0)
        ::kill(pgid, SIGKILL);
}

// Registers a group for the time of one wait.
class GroupEntry {
public:
    explicit GroupEntry(pid_t pgid) : m_pgid(pgid) { RegisterChildGroup(pgid); }
    ~GroupEntry() { UnregisterChildGroup(m_pgid); }
    GroupEntry(const GroupEntry&) = delete;
    GroupEntry& operator=(const GroupEntry&) = delete;

private:
    pid_t m_pgid;
};

// Keeps only the last limit bytes of what has been appended.
void AppendTail(QByteArray& tail, const QByteArray& more, qsizetype limit)
{
    if (limit <= 0)
        return;
    if (more.size() >= limit) {
        tail = more.right(limit);
        return;
    }
    tail += more;
    if (tail.size() > limit)
        tail.remove(0, tail.size() - limit);
}

thread_local const ChildLimits* t_limits = nullptr;

}  // namespace

ScopedJobLimits::ScopedJobLimits(ChildLimits limits) : m_limits(std::move(limits)), m_previous(t_limits)
{
    t_limits = &m_limits;
}

ScopedJobLimits::~ScopedJobLimits() { t_limits = m_previous; }

const ChildLimits* CurrentJobLimits() { return t_limits; }

void RegisterChildGroup(qint64 pgid)
{
    if (pgid <= 0)
        return;
    for (auto& slot : g_groups) {
        pid_t expected = 0;
        if (slot.compare_exchange_strong(expected, pid_t(pgid)))
            return;
    }
}

void UnregisterChildGroup(qint64 pgid)
{
    if (pgid <= 0)
        return;
    for (auto& slot : g_groups) {
        pid_t expected = pid_t(pgid);
        if (slot.compare_exchange_strong(expected, 0))
            return;
    }
}

void KillAllChildGroups()
{
    for (auto& slot : g_groups) {
        const pid_t pgid = slot.load();
        if (pgid > 0)
            KillGroup(pgid);
    }
}

ChildOutcome RunChild(const QString& program, const QStringList& arguments, const ChildLimits& limits)
{
    ChildOutcome outcome;
    const auto cancelled = [&limits] { return limits.cancelled && limits.cancelled(); };
    if (cancelled()) {
        outcome.end = ChildEnd::Cancelled;
        return outcome;
    }

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!limits.environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : limits.environment)
            env.insert(entry.section('=', 0, 0), entry.section('=', 1));
        process.setProcessEnvironment(env);
    }
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::MergedChannels);
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        // Only async-signal-safe calls here: the program has threads.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(126);
    });
    process.start();
    if (!process.waitForStarted(-1))
        return outcome;
    const pid_t pid = pid_t(process.processId());
    // Made here as well, so that the group exists before anything can end it
    // (the child may not have run its first instruction yet).
    ::setpgid(pid, pid);
    const GroupEntry entry(pid);

    outcome.end = ChildEnd::Exited;
    bool stopping = false;
    auto stop = [&](ChildEnd why) {
        if (stopping)
            return;
        stopping = true;
        outcome.end = why;
        KillGroup(pid);
    };
    auto readOutput = [&] { AppendTail(outcome.output, process.readAll(), limits.outputTail); };

    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    if (QCoreApplication::instance() && dispatcher) {
        QEventLoop loop;
        QObject::connect(&process, &QProcess::readyRead, &loop, readOutput);
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        // A click on cancel is handled among the events; the wait looks at
        // the answer each time it is about to sleep again.
        auto checkCancel = [&] {
            if (cancelled())
                stop(ChildEnd::Cancelled);
        };
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, checkCancel);
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &loop, checkCancel);
        // A worker thread has no window whose events would wake it: it looks
        // at the answer every tenth of a second as well.
        QTimer cancelCheck;
        if (limits.cancelled && QThread::currentThread() != QCoreApplication::instance()->thread()) {
            cancelCheck.setTimerType(Qt::CoarseTimer);
            QObject::connect(&cancelCheck, &QTimer::timeout, &loop, checkCancel);
            cancelCheck.start(std::chrono::milliseconds(100));
        }
        QTimer limit;
        if (limits.timeoutSeconds > 0) {
            limit.setSingleShot(true);
            limit.setTimerType(Qt::CoarseTimer);
            QObject::connect(&limit, &QTimer::timeout, &loop, [&] { stop(ChildEnd::TimedOut); });
            limit.start(std::chrono::seconds(limits.timeoutSeconds));
        }
        if (process.state() != QProcess::NotRunning)
            loop.exec(QEventLoop::AllEvents);
    } else {
        // No event loop to wait in (a program without an application
        // object): wait in slices.
        const qint64 limitMs = qint64(limits.timeoutSeconds) * 1000;
        qint64 waited = 0;
        while (!process.waitForFinished(100)) {
            if (process.state() == QProcess::NotRunning)
                break;
            readOutput();
            waited += 100;
            if (cancelled())
                stop(ChildEnd::Cancelled);
            else if (limitMs > 0 && waited >= limitMs)
                stop(ChildEnd::TimedOut);
        }
    }
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(-1);
    readOutput();
    // Whatever the program started and left running goes with it. Only the
    // group is named: the program's own process id is free again by now.
    ::kill(-pid, SIGKILL);
    if (outcome.end == ChildEnd::Exited) {
        if (process.exitStatus() == QProcess::NormalExit)
            outcome.exitCode = process.exitCode();
        else
            outcome.end = ChildEnd::Crashed;
    }
    return outcome;
}

}  // namespace platform
