/*
 * Starts and watches one headless office process for the program. ChooseProfile picks the kept
 * profile when its lock file can be taken, and a numbered temporary profile otherwise. Spawn forks
 * and execs soffice.bin with that profile, a generated pipe name and a log file as its output.
 * Running, WaitForExit and Kill reap the child through waitpid, and Reaped stores its status and
 * kills the process group it leads. m_pid is atomic so that SignalKill can read it from another
 * thread. Release ends the process and deletes a temporary profile together with its log.
 */
#include "platform/office/OfficeProcess.h"

#include "platform/ChildProcess.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef KALVINORA_OFFICE_PROGRAM_DIR
#define KALVINORA_OFFICE_PROGRAM_DIR "/usr/lib/libreoffice/program"
#endif

namespace {

// Gives each temporary profile made in this run its own suffix: 1, 2, and so on.
int& ProfileCounter()
{
    static int counter = 0;
    return counter;
}

}  // namespace

// Adds a missing trailing slash so that later paths can be built by plain concatenation; for
// example "/data/office" becomes "/data/office/".
OfficeProcess::OfficeProcess(const QString& officeFolder)
    : m_officeFolder(officeFolder.endsWith('/') ? officeFolder : officeFolder + '/')
{}

// Destruction goes through Release, so the child is killed and a temporary profile is removed even
// if the owner never called Release.
OfficeProcess::~OfficeProcess() { Release(); }

QString OfficeProcess::ProgramFolder() { return QStringLiteral(KALVINORA_OFFICE_PROGRAM_DIR); }

void OfficeProcess::ChooseProfile()
{
    const QString& folder = m_officeFolder;
    if (!QDir().mkpath(folder))
        throw platform::Failure(platform::FailureKind::CannotCreate, folder);
    // Temporary profiles of runs that were killed before they could clean up.
    platform::RemoveLeftoversOfEndedProcesses(folder, QStringLiteral("profile-"));

    auto lock = std::make_unique<QLockFile>(folder + QStringLiteral("profile.lock"));
    lock->setStaleLockTime(0);
    // tryLock(0) returns at once, so when another run holds the kept profile this object uses a
    // temporary one instead of waiting.
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        m_profile = folder + QStringLiteral("profile");
        m_temporary = false;
    } else {
        m_profile =
            folder + platform::ProcessNamePrefix(QStringLiteral("profile-")) + QString::number(++ProfileCounter());
        m_temporary = true;
    }
    // The log has the profile's name plus ".log", so Release can remove a temporary log together
    // with its profile.
    m_logFile = m_profile + QStringLiteral(".log");
}

void OfficeProcess::Spawn()
{
    // A call while the child still runs does nothing. Running also reaps a child that has ended,
    // and Spawn then restarts it with the same profile and pipe name.
    if (m_pid > 0 && Running())
        return;
    if (m_profile.isEmpty())
        ChooseProfile();

    const QString program = ProgramFolder() + QStringLiteral("/soffice.bin");
    if (!QFileInfo(program).isExecutable())
        throw platform::Failure(platform::FailureKind::NotInstalled, program);

    // The pipe name combines this process id with 64 random bits in hex, and it stays fixed across
    // restarts until Release clears it.
    if (m_pipeName.isEmpty())
        m_pipeName =
            QStringLiteral("kalvinora-%1-%2").arg(::getpid()).arg(QRandomGenerator::global()->generate64(), 0, 16);

    const QList<QByteArray> args{
        QFile::encodeName(program),
        "-env:UserInstallation=" + QUrl::fromLocalFile(m_profile).toString(QUrl::FullyEncoded).toUtf8(),
        "--headless",
        "--invisible",
        "--nocrashreport",
        "--nodefault",
        "--nofirststartwizard",
        "--nolockcheck",
        "--nologo",
        "--norestore",
        "--accept=pipe,name=" + m_pipeName.toUtf8() + ";urp;StarOffice.ComponentContext",
    };
    std::vector<char*> argv;
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);

    const QByteArray logName = QFile::encodeName(m_logFile);
    // Both descriptors are opened before fork because the child may only make async-signal-safe
    // calls. dup2 gives the child copies without O_CLOEXEC. A failed open leaves -1, and the child
    // then keeps the parent's descriptor.
    const int logFd = ::open(logName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // The child compares this with getppid to find out whether the parent ended before
    // PR_SET_PDEATHSIG took effect.
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on: the program has threads.
        // The office dies with the thread that started it, so a killed
        // program leaves no office behind.
        // A group of its own, so that ending it ends whatever it started,
        // and a Ctrl-C in the terminal reaches the program first.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent ended between fork and prctl, no death signal would ever come, so the
        // child exits instead of starting an orphaned office.
        if (::getppid() != parent)
            ::_exit(126);
        if (nullFd >= 0)
            ::dup2(nullFd, 0);
        if (logFd >= 0) {
            ::dup2(logFd, 1);
            ::dup2(logFd, 2);
        }
        ::syscall(SYS_close_range, 3U, ~0U, 0U);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // errno is saved at once because the close calls below may change it.
    const int forkErrno = errno;
    if (logFd >= 0)
        ::close(logFd);
    if (nullFd >= 0)
        ::close(nullFd);
    if (pid < 0)
        throw platform::Failure(platform::FailureKind::CannotStart, program,
                                QString::fromLocal8Bit(strerror(forkErrno)));
    ::setpgid(pid, pid);
    platform::RegisterChildGroup(pid);
    m_pid = pid;
    m_status = -1;
}

void OfficeProcess::Reaped(int status)
{
    const pid_t pid = pid_t(m_pid.load());
    // A normal exit gives its code, and death by signal gives 128 plus the signal, so SIGKILL
    // gives 137. Anything else gives -1.
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : (WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1);
    // Whatever the office started goes with it.
    ::kill(-pid, SIGKILL);
    platform::UnregisterChildGroup(pid);
    m_pid = -1;
}

bool OfficeProcess::Running(int* status)
{
    if (m_pid <= 0) {
        if (status)
            *status = m_status;
        return false;
    }
    int st = 0;
    // WNOHANG makes this a poll: 0 means the child still runs, and its pid means it ended and has
    // now been reaped.
    const pid_t r = ::waitpid(pid_t(m_pid), &st, WNOHANG);
    if (r == 0)
        return true;
    if (r == pid_t(m_pid)) {
        Reaped(st);
    } else {
        platform::UnregisterChildGroup(m_pid);
        m_pid = -1;
    }
    if (status)
        *status = m_status;
    return false;
}

bool OfficeProcess::WaitForExit(int msecs)
{
    QElapsedTimer timer;
    timer.start();
    // The deadline is checked before each 20 ms sleep, so an msecs of zero returns false at once
    // while the child runs.
    while (Running()) {
        if (timer.elapsed() >= msecs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

void OfficeProcess::SignalKill() const
{
    const pid_t pid = pid_t(m_pid.load());
    // Signals the whole group first, and falls back to the single pid if that fails.
    if (pid > 0 && ::kill(-pid, SIGKILL) != 0)
        ::kill(pid, SIGKILL);
}

void OfficeProcess::Kill()
{
    if (m_pid <= 0)
        return;
    SignalKill();
    int st = 0;
    if (::waitpid(pid_t(m_pid), &st, 0) == pid_t(m_pid)) {
        Reaped(st);
    } else {
        platform::UnregisterChildGroup(m_pid);
        m_pid = -1;
    }
}

QString OfficeProcess::OutputTail() const
{
    QFile log(m_logFile);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // Only the last 2000 bytes are read, so the first line may be cut off.
    if (log.size() > 2000)
        log.seek(log.size() - 2000);
    QStringList lines = QString::fromLocal8Bit(log.readAll()).split('\n', Qt::SkipEmptyParts);
    while (lines.size() > 5)
        lines.removeFirst();
    return lines.join(QStringLiteral(" / ")).trimmed();
}

void OfficeProcess::Release()
{
    Kill();
    // An empty profile means nothing was chosen since the last Release, so a second call stops
    // here.
    if (m_profile.isEmpty())
        return;
    if (m_temporary) {
        QDir(m_profile).removeRecursively();
        QFile::remove(m_logFile);
    }
    // Resetting the lock frees the kept profile for other runs. The cleared names make the next
    // Spawn choose a profile and pipe name afresh.
    m_lock.reset();
    m_profile.clear();
    m_logFile.clear();
    m_pipeName.clear();
}
