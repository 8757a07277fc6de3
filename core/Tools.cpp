/*
 * Free helpers that pass shell, printer, disk and screen requests to the platform layer, plus text
 * helpers used across the program. FillPlaceholders fills every language-file text, including the
 * refusal and stop messages built here. ReadBoundedFile guards whole-file reads against special
 * files and files that are too large or keep growing. FormatVersion and LocaleTimestamp turn
 * numbers and dates into display text.
 */
#include "core/Tools.h"

#include "core/LanguageFile.h"
#include "core/Protocol.h"
#include "platform/FileSystem.h"
#include "platform/PrinterSystem.h"
#include "platform/Shell.h"
#include "platform/SystemInfo.h"
#include "platform/SystemPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

bool ShellDeleteFiles(QObject*, const QStringList& files, unsigned options)
{
    // With dfFilesOnly, folders are dropped before either path runs, so they are neither trashed
    // nor deleted and do not affect the result.
    QStringList targets;
    for (const QString& f : files) {
        if ((options & dfFilesOnly) && QFileInfo(f).isDir())
            continue;
        targets << f;
    }
    if (options & dfAllowUndo)
        return platform::MoveFilesToTrash(targets);
    // Each file is tried even after one fails; the result is true only if every remove succeeded,
    // and true for an empty list.
    bool all = true;
    for (const QString& f : targets) {
        if (!QFile::remove(f))
            all = false;
    }
    return all;
}

bool ShellExecuteFile(const QString& file, const QString& parameters, const QString&, int)
{
    // Without parameters the file is handed to its default program; otherwise it is started itself
    // with the parameters split like a command line, so -a "b c" gives the two arguments -a and b
    // c.
    if (parameters.isEmpty())
        return platform::OpenWithDefaultProgram(file);
    return platform::StartDetached(file, QProcess::splitCommand(parameters));
}

bool ShellExecuteAndWait(const QString& file, const QString& parameters, const QString&, int)
{
    return platform::RunAndWait(file, QProcess::splitCommand(parameters));
}

platform::ChildOutcome ShellExecuteAndWait(const QString& file, const QStringList& arguments,
                                           const platform::ChildLimits& limits)
{
    return platform::RunChild(file, arguments, limits);
}

QString JobStoppedMessage(const QString& file, bool timedOut, int timeoutSeconds)
{
    if (timedOut)
        return FillPlaceholders(
            LangString("Main", "JobTimedOut", "Die Umwandlung von %s dauerte länger als %s s und wurde beendet."),
            {file, QString::number(timeoutSeconds)});
    return FillPlaceholders(LangString("Main", "JobCancelled", "Die Umwandlung von %s wurde abgebrochen."), {file});
}

bool TryOpen(const QString& path)
{
    // A cleared owner write bit and a failed open for writing both count as failure and are logged
    // the same way.
    if (IsReadOnlyFile(path) || !platform::CanOpenForWriting(path)) {
        WriteProtocol(QStringLiteral("Error TryOpen: ") + path);
        return false;
    }
    return true;
}

bool ReadBoundedFile(const QString& path, qint64 maxSize, QByteArray& bytes, QString* refusal)
{
    bytes.clear();
    if (refusal)
        refusal->clear();
    auto refuse = [&](const QString& reason) {
        if (refusal)
            *refusal = reason;
        return false;
    };
    // An empty path counts as a missing file: false with an empty refusal.
    if (path.isEmpty())
        return false;
    platform::FileReader file;
    if (!file.Open(path)) {
        // A missing file is not an error, so refusal stays empty; any other open failure reports
        // its reason.
        if (file.NotFound())
            return false;
        return refuse(
            FillPlaceholders(LangString("Tools", "FileUnreadable", "Die Datei %s kann nicht gelesen werden: %s"),
                             {path, file.ErrorText()}));
    }
    if (!file.IsRegular())
        return refuse(FillPlaceholders(
            LangString(
                "Tools", "FileNotRegular",
                "Die Datei %s wird nicht gelesen, weil sie keine gewöhnliche Datei ist (sondern zum Beispiel ein Ordner, eine FIFO oder ein Gerät)."),
            {path}));
    // Clears what was read so far, so a refused file never leaves partial bytes in the caller's
    // buffer.
    auto tooLarge = [&] {
        bytes.clear();
        return refuse(FillPlaceholders(
            LangString("Tools", "FileTooLarge", "Die Datei %s wird nicht gelesen, weil sie größer als %s MB ist."),
            {path, QString::number(maxSize / (1024 * 1024))}));
    };
    if (file.Size() > maxSize)
        return tooLarge();
    // The size is checked again while reading: the file may grow meanwhile.
    bytes.resize(qsizetype(file.Size()) + 1);
    qsizetype filled = 0;
    // The buffer is one byte larger than the reported size, so a read that fills it shows the file
    // has grown. Example: reported size 10, buffer 11, reads of 10 and then 0 end with filled 10.
    for (;;) {
        // When the buffer is full, a file past maxSize is refused; otherwise the buffer doubles,
        // capped at maxSize + 1, so a file that keeps growing reaches maxSize + 1 bytes and is
        // refused on the next pass.
        if (filled == bytes.size()) {
            if (filled > maxSize)
                return tooLarge();
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, qsizetype(maxSize) + 1));
        }
        const qint64 n = file.Read(bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            bytes.clear();
            return refuse(
                FillPlaceholders(LangString("Tools", "FileUnreadable", "Die Datei %s kann nicht gelesen werden: %s"),
                                 {path, file.ErrorText()}));
        }
        if (n == 0)
            break;
        filled += n;
    }
    if (filled > maxSize)
        return tooLarge();
    bytes.truncate(filled);
    return true;
}

void GetPrinterlist(QStringList& list)
{
    WriteProtocol(QStringLiteral("Start GetPrinterlist"));
    list << PrinterSystem::Instance().PrinterNames();
    WriteProtocol(QStringLiteral("Ende GetPrinterlist"));
}

int FindPrinterIndex(const QString& printerName) { return PrinterSystem::Instance().IndexOf(printerName); }

void GetDiskSpace(const QString& path, int64_t& freeBytes, int64_t& totalBytes)
{
    const platform::DiskSpace space = platform::QueryDiskSpace(path);
    freeBytes = space.freeBytes;
    totalBytes = space.totalBytes;
}

int GetScreenDPI() { return platform::ScreenDpi(); }

bool IsWindows2000OrLater() { return true; }

QString FormatVersion(const QString& format, int major, int minor, int release, int build)
{
    const int values[4] = {major, minor, release, build};
    QString out;
    int next = 0;
    static const QRegularExpression spec(QStringLiteral("%(?:(\\d+):)?d"));
    qsizetype pos = 0;
    auto it = spec.globalMatch(format);
    while (it.hasNext()) {
        const auto m = it.next();
        out += format.mid(pos, m.capturedStart() - pos);
        // A bare %d takes the value after the one used last; %N:d picks value N and moves that
        // position on. Example with 1, 2, 3, 4: "%d.%d.%3:d" gives 1.2.4, and "%1:d-%d" gives 2-3.
        int index = m.captured(1).isEmpty() ? next : m.captured(1).toInt();
        next = index + 1;
        // An index past build yields nothing, so "%7:d" vanishes from the text.
        out += (index >= 0 && index < 4) ? QString::number(values[index]) : QString();
        pos = m.capturedEnd();
    }
    out += format.mid(pos);
    return out;
}

QString GetFileVersionText(const QString& format)
{
    // Without the program file on disk the result is n.a. and the format is ignored.
    if (!QFileInfo::exists(platform::ProgramFilePath()))
        return QStringLiteral("n.a.");
    const platform::ProgramVersion v = platform::CompiledVersion();
    return FormatVersion(format, v.major, v.minor, v.release, v.build);
}

QString LocaleTimestamp(const QDateTime& when)
{
    const QLocale locale;
    // Example for the widening below: dd.MM.yy becomes dd.MM.yyyy, and a format that already holds
    // yyyy is kept as it is.
    QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    // The short date carries the full year, as the desktop's own short date does.
    if (!dateFormat.contains(QLatin1String("yyyy")))
        dateFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    QString text = locale.toString(when.date(), dateFormat);
    const QTime t = when.time();
    // The time is added unless hours, minutes and seconds are all zero; milliseconds are not
    // checked.
    if (t.hour() != 0 || t.minute() != 0 || t.second() != 0) {
        // The long time format without the time zone.
        QString timeFormat = locale.timeFormat(QLocale::LongFormat);
        // Removes each run of t together with the spaces around it, so HH:mm:ss t becomes
        // HH:mm:ss.
        timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
        text += ' ' + locale.toString(t, timeFormat.trimmed());
    }
    return text;
}

bool IsReadOnlyFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

QString FillPlaceholders(const QString& text, const QStringList& values)
{
    static const QRegularExpression marker(QStringLiteral("%[sd]"));
    QString out;
    qsizetype pos = 0;
    // Each value is matched against the original text, starting where the previous placeholder
    // ended, never against the output, so a value holding %s is not filled again. Example: "A %s B
    // %d" with the single value x%s gives A x%s B %d.
    for (const QString& v : values) {
        const QRegularExpressionMatch match = marker.match(text, pos);
        // Values beyond the last placeholder are dropped.
        if (!match.hasMatch())
            break;
        out += text.mid(pos, match.capturedStart() - pos) + v;
        pos = match.capturedEnd();
    }
    return out + text.mid(pos);
}
