#pragma once

#include "platform/ChildProcess.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

class QObject;

// Shared free routines: the shell and system helpers, and a few small
// helpers the other units use.

// Options of ShellDeleteFiles.
enum DeleteFileOption : unsigned { dfSilent = 1, dfAllowUndo = 2, dfFilesOnly = 4 };

// Moves the files to the desktop trash (dfAllowUndo) or deletes them; no
// dialog is ever shown. True when every file went.
bool ShellDeleteFiles(QObject* owner, const QStringList& files, unsigned options);

// Opens file with its default program (or starts it with parameters).
// verb and show are accepted for the callers' sake; the desktop decides.
bool ShellExecuteFile(const QString& file, const QString& parameters = QString(), const QString& verb = QString(),
                      int show = 1);

// Starts file with parameters (split like a command line) and waits for it
// to end while the window keeps handling events. True when it started.
bool ShellExecuteAndWait(const QString& file, const QString& parameters, const QString& verb = QString(), int show = 0);
// The same with the arguments already split, under a time limit and a
// cancel question (platform/ChildProcess.h): how the program ended, its exit
// status and the end of its output.
platform::ChildOutcome ShellExecuteAndWait(const QString& file, const QStringList& arguments,
                                           const platform::ChildLimits& limits);

// The reason a job on file did not finish: the time limit of timeoutSeconds
// passed (timedOut), or the run was cancelled.
QString JobStoppedMessage(const QString& file, bool timedOut, int timeoutSeconds);

// True when the existing file can be opened for reading and writing;
// otherwise logs "Error TryOpen: " + path.
bool TryOpen(const QString& path);

// Reads a file that a user can edit and the program reads whole: at most
// maxSize bytes of a regular file. False when nothing was read: refusal then
// names the file and the reason (not a regular file, such as a FIFO or a
// device, or a link to one; larger than maxSize; not readable), or is empty
// when the file does not exist. Never blocks on a FIFO.
bool ReadBoundedFile(const QString& path, qint64 maxSize, QByteArray& bytes, QString* refusal);

// Appends the name of every printer, in the system's order.
void GetPrinterlist(QStringList& list);
// Index of the printer in the system list, ignoring case; -1 if absent.
int FindPrinterIndex(const QString& printerName);

// Free and total bytes of the file system holding path (0 and 0 on failure).
void GetDiskSpace(const QString& path, int64_t& freeBytes, int64_t& totalBytes);

int GetScreenDPI();

// The "new" branch of every system-generation test is taken here.
bool IsWindows2000OrLater();

// The program's version formatted with four integers: major, minor,
// release, build. Understands "%d" (in turn) and "%N:d" (argument N, 0-based).
QString GetFileVersionText(const QString& format);
// The same formatting for given numbers.
QString FormatVersion(const QString& format, int major, int minor, int release, int build);

// Local date and time in the user's short date and long time formats; the
// time is left out at midnight.
QString LocaleTimestamp(const QDateTime& when);

// A file that exists and whose owner may not write it counts as read-only,
// whoever runs the program.
bool IsReadOnlyFile(const QString& path);

// The text with its placeholders ("%s" for a text, "%d" for a number)
// filled by the values in turn, in one pass: a value that itself holds "%s"
// (a file name, a message) stays as it is. Placeholders beyond the values
// stay in the text. Every text of the language file is filled here.
QString FillPlaceholders(const QString& text, const QStringList& values);
