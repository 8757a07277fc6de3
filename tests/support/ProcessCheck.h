#pragma once

#include <QList>

// Which processes still run, found through /proc by their session, process
// group or parent rather than by their names: a job that the program ended
// must leave none of the processes it started.
namespace ProcessCheck {

// Processes (not zombies) whose session is sid.
QList<qint64> InSession(qint64 sid);
// Processes (not zombies) whose process group is pgid.
QList<qint64> InGroup(qint64 pgid);
// The children of pid it has not reaped yet, zombies included.
QList<qint64> Unreaped(qint64 pid);
// Processes (not zombies) whose parent is pid, and theirs, and so on.
QList<qint64> DescendantsOf(qint64 pid);
// Waits up to msecs until no process of the session is left.
bool SessionEmpties(qint64 sid, int msecs);
// Whether there is a process pid at all, a zombie included.
bool Exists(qint64 pid);
// Whether process pid runs (a zombie waiting for its parent does not).
bool Runs(qint64 pid);
// Waits up to msecs until process pid no longer runs.
bool Ends(qint64 pid, int msecs);

}  // namespace ProcessCheck
