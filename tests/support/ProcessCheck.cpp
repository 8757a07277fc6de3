#include "support/ProcessCheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace ProcessCheck {

namespace {

struct ProcessInfo {
    qint64 pid = 0;
    char state = '?';
    qint64 ppid = 0;
    qint64 pgid = 0;
    qint64 sid = 0;
};

// Every process of the system, read from /proc/<pid>/stat; the fields after
// the command name, which may hold blanks and brackets, are counted from
// its closing bracket.
QList<ProcessInfo> AllProcesses()
{
    QList<ProcessInfo> all;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() < 4)
            continue;
        ProcessInfo info;
        info.pid = pid;
        info.state = fields[0].isEmpty() ? '?' : fields[0][0];
        info.ppid = fields[1].toLongLong();
        info.pgid = fields[2].toLongLong();
        info.sid = fields[3].toLongLong();
        if (info.state != 'Z' && info.state != 'X')
            all << info;
    }
    return all;
}

}  // namespace

QList<qint64> InSession(qint64 sid)
{
    QList<qint64> found;
    for (const ProcessInfo& p : AllProcesses()) {
        if (p.sid == sid)
            found << p.pid;
    }
    return found;
}

QList<qint64> InGroup(qint64 pgid)
{
    QList<qint64> found;
    for (const ProcessInfo& p : AllProcesses()) {
        if (p.pgid == pgid)
            found << p.pid;
    }
    return found;
}

QList<qint64> DescendantsOf(qint64 pid)
{
    const QList<ProcessInfo> all = AllProcesses();
    QList<qint64> found;
    QList<qint64> parents{pid};
    while (!parents.isEmpty()) {
        const qint64 parent = parents.takeFirst();
        for (const ProcessInfo& p : all) {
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
    QElapsedTimer timer;
    timer.start();
    while (!InSession(sid).isEmpty()) {
        if (timer.elapsed() > msecs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

}  // namespace ProcessCheck
