#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Runs a program of ours (kalvinora-cli) as a user would from a shell: in a
// work folder, with a home of the test's own and no display, and reads what
// it wrote and how it ended.
namespace ProgramRun {

struct Result {
    // Whether the program ended by itself within the time limit.
    bool ended = false;
    bool crashed = false;
    // The exit status; -1 when it did not end by itself or crashed.
    int exitCode = -1;
    QString out;
    QString err;
    // The program's process id, which is also its session with ownSession.
    qint64 session = -1;
    qint64 elapsedMs = 0;
};

struct Options {
    // Variables to set for this run ("LANG=..."); a name without a value is
    // removed.
    QStringList environment;
    // In a session of its own, so that every process it starts can be
    // found afterwards (ProcessCheck::InSession).
    bool ownSession = false;
    // Called once a process besides the program itself runs in its session
    // (with ownSession).
    std::function<void(qint64 pid)> whileRunning;
    // A program still running after this long is killed.
    int timeoutMs = 120000;
};

// Runs program with arguments in folder, with home as the user's home
// (HOME and the XDG folders below it) and without DISPLAY or
// WAYLAND_DISPLAY.
Result Run(const QString& program, const QStringList& arguments, const QString& home, const QString& folder,
           const Options& options = {});

// The exit status and both outputs, for a failure message.
QString Show(const Result& result);

}  // namespace ProgramRun
