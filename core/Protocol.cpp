#include "core/Protocol.h"

#include "core/Settings.h"
#include "core/Tools.h"
#include "platform/Failure.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

#include <atomic>
#include <utility>

#include <stdexcept>

namespace {

std::atomic<bool> g_protocolEnabled = false;
// One writer at a time: a line may read and rewrite the whole file.
QMutex g_protocolLock;
thread_local ProtocolCapture* t_capture = nullptr;

constexpr int kMaxLines = 1000;
constexpr int kKeepLines = 899;

// The file as the last write of this program left it: as long as nobody
// else changed it since, the next line is added without reading it again.
struct WrittenLog {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    qsizetype lines = 0;
};
WrittenLog g_written;

void NoteWritten(const QString& path, qsizetype lines)
{
    const QFileInfo info(path);
    g_written = info.exists() ? WrittenLog{path, info.size(), info.lastModified(), lines} : WrittenLog{};
}

bool UnchangedSinceWritten(const QString& path)
{
    if (g_written.path != path || g_written.size < 0)
        return false;
    const QFileInfo info(path);
    return info.exists() && info.size() == g_written.size && info.lastModified() == g_written.modified;
}

// Adds the line with its CR LF; after a short write the next line reads the
// file again and mends it.
void AppendLine(const QString& path, const QByteArray& line, qsizetype linesAfter)
{
    const QByteArray ended = line + "\r\n";
    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(ended) == ended.size();
    file.close();
    if (written)
        NoteWritten(path, linesAfter);
    else
        g_written = {};
}

QList<QByteArray> SplitLines(const QByteArray& data)
{
    // Lines end with CR LF, a lone CR or a lone LF.
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            lines << data.mid(start, i - start);
            if (c == '\r' && i + 1 < n && data[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines << data.mid(start);
    return lines;
}

}  // namespace

static void AppendStampedLine(const QString& stamped);

bool ProtocolEnabled() { return g_protocolEnabled; }

void SetProtocolEnabled(bool enabled) { g_protocolEnabled = enabled; }

QString ProtocolFileName() { return GetDataFolder() + QStringLiteral("protokoll.txt"); }

static void AppendStampedLine(const QString& stamped)
{
    const QMutexLocker locker(&g_protocolLock);
    const QString path = ProtocolFileName();

    if (UnchangedSinceWritten(path) && g_written.lines <= kMaxLines) {
        if (IsReadOnlyFile(path))
            return;
        AppendLine(path, stamped.toUtf8(), g_written.lines + 1);
        return;
    }
    g_written = {};

    QList<QByteArray> lines;
    QByteArray data;
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            throw platform::Failure(platform::FailureKind::CannotRead, path, existing.errorString());
        data = existing.readAll();
        lines = SplitLines(data);
        existing.close();
    }

    const bool trim = lines.size() > kMaxLines;
    if (trim)
        lines.erase(lines.begin(), lines.end() - kKeepLines);
    const QByteArray line = stamped.toUtf8();
    lines << line;

    // A read-only log is left as it is, like any other failed write.
    if (IsReadOnlyFile(path))
        return;

    // Most lines only add to a file that already reads as the rewrite would
    // write it (every line ended by CR LF): appending gives the same bytes
    // without writing and syncing the whole file for each line.
    const qsizetype existingLines = lines.size() - 1;
    if (!trim && data.endsWith("\r\n") == (existingLines > 0) && data.count("\r\n") == existingLines
        && data.count('\r') == existingLines && data.count('\n') == existingLines) {
        AppendLine(path, line, lines.size());
        return;
    }
    QByteArray out;
    for (const QByteArray& l : lines) {
        out += l;
        out += "\r\n";
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (file.write(out) != out.size()) {
        file.cancelWriting();
        return;
    }
    if (file.commit())
        NoteWritten(path, lines.size());
}

void WriteProtocol(const QString& message)
{
    if (!g_protocolEnabled)
        return;
    const QString stamped = LocaleTimestamp(QDateTime::currentDateTime()) + QStringLiteral(" - ") + message;
    if (t_capture) {
        t_capture->Add(stamped);
        return;
    }
    AppendStampedLine(stamped);
}

ProtocolCapture::ProtocolCapture() : m_previous(t_capture) { t_capture = this; }

ProtocolCapture::~ProtocolCapture() { t_capture = m_previous; }

QStringList ProtocolCapture::Take() { return std::exchange(m_lines, QStringList()); }

void WriteCapturedProtocol(const QStringList& lines)
{
    if (!g_protocolEnabled)
        return;
    for (const QString& line : lines)
        AppendStampedLine(line);
}
