/*
 * Finds processes by reading /proc directly. Each query reads a fresh snapshot of every process's
 * stat file and filters it by session, process group or parent. Zombies (state Z or X) are left
 * out unless a query asks for them. The waiting functions poll such queries every 50 ms until they
 * hold or the time runs out.
 */
#include "support/ProcessCheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <functional>

namespace ProcessCheck {

namespace {

// The fields of one /proc stat line that the queries filter on.
struct ProcessInfo {
    qint64 pid = 0;
    // Stays '?' when the state field is empty.
    char state = '?';
    qint64 ppid = 0;
    qint64 pgid = 0;
    qint64 sid = 0;
};

// The process pid as /proc/<pid>/stat describes it; the fields after the
// command name, which may hold blanks and brackets, are counted from its
// closing bracket. False when there is no such process.
bool ReadProcess(qint64 pid, ProcessInfo& info)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A pid of 0 or less is refused, and a process that does not exist, or has vanished, fails to
    // open.
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The last ')' is taken because the command name itself may contain ')'.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return false;
    // Skipping ") " puts the state first; for "123 (a b) S 1 123 123 ..." this gives state S,
    // parent 1, group 123 and session 123.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 4)
        return false;
    info.pid = pid;
    info.state = fields[0].isEmpty() ? '?' : fields[0][0];
    info.ppid = fields[1].toLongLong();
    info.pgid = fields[2].toLongLong();
    info.sid = fields[3].toLongLong();
    return true;
}

// 'Z' is a zombie and 'X' a process being removed; neither runs any more.
bool IsZombie(const ProcessInfo& info) { return info.state == 'Z' || info.state == 'X'; }

// Every process of the system; zombies only when asked for.
QList<ProcessInfo> AllProcesses(bool withZombies = false)
{
    QList<ProcessInfo> all;
    // Entries that are not numbers are skipped by the number check below, and a process that ends
    // between listing and reading drops out when ReadProcess fails.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        ProcessInfo info;
        if (number && ReadProcess(pid, info) && (withZombies || !IsZombie(info)))
            all << info;
    }
    return all;
}

// The processes for which test answers true.
QList<qint64> Matching(const std::function<bool(const ProcessInfo&)>& test, bool withZombies = false)
{
    QList<qint64> found;
    for (const ProcessInfo& p : AllProcesses(withZombies)) {
        if (test(p))
            found << p.pid;
    }
    return found;
}

// Waits up to msecs until done answers true.
bool WaitUntil(const std::function<bool()>& done, int msecs)
{
    QElapsedTimer timer;
    timer.start();
    // done is checked before any sleep, so a condition already true returns at once, and even
    // msecs 0 checks once.
    while (!done()) {
        if (timer.elapsed() > msecs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

}  // namespace

QList<qint64> InSession(qint64 sid)
{
    return Matching([sid](const ProcessInfo& p) { return p.sid == sid; });
}

QList<qint64> InGroup(qint64 pgid)
{
    return Matching([pgid](const ProcessInfo& p) { return p.pgid == pgid; });
}

QList<qint64> Unreaped(qint64 pid)
{
    // A child that has exited but has not been waited for remains a zombie whose parent is still
    // pid, which is why zombies are included here.
    return Matching([pid](const ProcessInfo& p) { return p.ppid == pid; }, true);
}

QList<qint64> DescendantsOf(qint64 pid)
{
    // One snapshot is walked breadth first; pid itself is not in the result. For 100 → 101 → 102,
    // the pass for parent 100 finds 101, and the pass for 101 finds 102.
    const QList<ProcessInfo> all = AllProcesses();
    QList<qint64> found;
    QList<qint64> parents{pid};
    while (!parents.isEmpty()) {
        const qint64 parent = parents.takeFirst();
        for (const ProcessInfo& p : all) {
            // The contains check keeps a process from being listed, and searched as a parent,
            // twice.
            if (p.ppid == parent && !found.contains(p.pid)) {
                found << p.pid;
                parents << p.pid;
            }
        }
    }
    return found;
}

bool SessionEmpties(qint64 sid, int msecs)
{
    return WaitUntil([sid] { return InSession(sid).isEmpty(); }, msecs);
}

bool Exists(qint64 pid)
{
    ProcessInfo info;
    // Any readable stat entry counts, a zombie included.
    return ReadProcess(pid, info);
}

bool Runs(qint64 pid)
{
    ProcessInfo info;
    return ReadProcess(pid, info) && !IsZombie(info);
}

bool Ends(qint64 pid, int msecs)
{
    return WaitUntil([pid] { return !Runs(pid); }, msecs);
}

}  // namespace ProcessCheck
