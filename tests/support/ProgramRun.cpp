/*
 * Runs a program in a controlled environment and reports how it ended. The environment starts from
 * the system's, applies the options' changes, then forces HOME, the XDG folders and no display.
 * With ownSession the child calls setsid before it runs the program, so its pid is also its
 * session id, and ProcessCheck can find everything it starts. whileRunning is called once a second
 * process appears in that session, once the program ends, or after 60 seconds, whichever comes
 * first. The result's fields beyond the session are filled only when the program ends within the
 * timeout.
 */
#include "support/ProgramRun.h"

#include "support/ProcessCheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <unistd.h>

namespace ProgramRun {

Result Run(const QString& program, const QStringList& arguments, const QString& home, const QString& folder,
           const Options& options)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The option variables are applied first, so they cannot override HOME, the XDG folders or the
    // removed display variables set below.
    for (const QString& variable : options.environment) {
        if (variable.contains('='))
            env.insert(variable.section('=', 0, 0), variable.section('=', 1));
        else
            env.remove(variable);
    }
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral("share")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    if (options.ownSession)
        p.setChildProcessModifier([] { ::setsid(); });
    QElapsedTimer timer;
    timer.start();
    p.start(program, arguments);
    // With stdin closed, a program that reads input gets end of file instead of waiting.
    p.closeWriteChannel();
    Result r;
    // A program that did not start returns with ended false and exitCode -1.
    if (!p.waitForStarted(30000))
        return r;
    r.session = p.processId();
    if (options.ownSession && options.whileRunning) {
        QElapsedTimer waited;
        waited.start();
        // The program itself is one member of its session, so fewer than 2 means nothing it
        // started has appeared yet.
        while (p.state() == QProcess::Running && ProcessCheck::InSession(r.session).size() < 2
               && waited.elapsed() < 60000)
            QThread::msleep(20);
        options.whileRunning(p.processId());
    }
    // A program that outlives the timeout is killed and reaped; ended stays false and its output
    // is not read.
    if (!p.waitForFinished(options.timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.ended = true;
    // The time runs from just before start, so it includes starting up.
    r.elapsedMs = timer.elapsed();
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.exitCode = r.crashed ? -1 : p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

QString Show(const Result& result)
{
    return QStringLiteral("exit %1\nstdout: %2\nstderr: %3").arg(result.exitCode).arg(result.out, result.err);
}

}  // namespace ProgramRun
