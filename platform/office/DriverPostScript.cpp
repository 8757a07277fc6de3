#include "platform/office/DriverPostScript.h"

#include "platform/ChildProcess.h"
#include "platform/Failure.h"
#include "platform/office/GlyphUnicode.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

using platform::Failure;
using platform::FailureKind;

QString FindTool(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")});
    return path;
}

// The last lines a tool wrote, for the failure message.
QString ToolMessage(const QByteArray& output)
{
    QString text = QString::fromLocal8Bit(output);
    QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    while (lines.size() > 6)
        lines.removeFirst();
    return lines.join(QStringLiteral(" / ")).trimmed();
}

void RunTool(const QString& name, const QStringList& arguments, int timeoutMs)
{
    const QString program = FindTool(name);
    if (program.isEmpty())
        throw Failure(FailureKind::NotInstalled, name);
    // Within a conversion the tool runs under its limits: cancel ends it at
    // once, and the window goes on meanwhile.
    const platform::ChildLimits* job = platform::CurrentJobLimits();
    platform::ChildLimits limits;
    if (job)
        limits = *job;
    else
        limits.timeoutSeconds = std::max(1, timeoutMs / 1000);
    limits.outputTail = 4096;
    const platform::ChildOutcome outcome = platform::RunChild(program, arguments, limits);
    switch (outcome.end) {
    case platform::ChildEnd::NotStarted: throw Failure(FailureKind::CannotStart, program);
    case platform::ChildEnd::Cancelled: throw platform::JobStopped(false);
    case platform::ChildEnd::TimedOut:
        if (job)
            throw platform::JobStopped(true);
        throw Failure(FailureKind::TimedOut, name, QString::number(limits.timeoutSeconds));
    case platform::ChildEnd::Crashed:
    case platform::ChildEnd::Exited: break;
    }
    // qpdf exits with 3 for warnings after a complete output.
    const bool ok = outcome.end == platform::ChildEnd::Exited
                    && (outcome.exitCode == 0 || (name == QLatin1String("qpdf") && outcome.exitCode == 3));
    if (!ok) {
        const QString message = ToolMessage(outcome.output);
        throw Failure(FailureKind::ToolFailed, name,
                      QStringLiteral("exit status %1").arg(outcome.exitCode)
                          + (message.isEmpty() ? QString() : QStringLiteral(", ") + message));
    }
}

// A helper file next to the target, removed when the object goes.
std::unique_ptr<QTemporaryFile> HelperFile(const QString& targetPath, const QString& suffix)
{
    const QFileInfo target(targetPath);
    auto file = std::make_unique<QTemporaryFile>(target.absolutePath() + QStringLiteral("/.kalvinora-XXXXXX") + suffix);
    if (!file->open())
        throw Failure(FailureKind::CannotCreate, file->fileTemplate(), file->errorString());
    file->close();
    return file;
}

QByteArray CommentValue(const QString& value)
{
    QString v = value;
    for (QChar& c : v) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = ' ';
    }
    return v.toUtf8();
}

// The media policy of pdftops's setup, on a line of its own in its prolog.
constexpr const char* kPdftopsPolicies = "/Policies 1 dict dup begin /PageSize 6 def end def";

bool StartsWithNoCase(const QByteArray& line, const char* prefix)
{
    return line.left(qsizetype(qstrlen(prefix))).toUpper() == QByteArray(prefix).toUpper();
}

void CopyWithHeader(const QString& source, const QString& targetPath, const QString& title, const QString& user,
                    GlyphUnicodeWriter& glyphs)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw Failure(FailureKind::CannotRead, source, in.errorString());

    // The header comments: the lines that start with "%", up to and
    // including "%%EndComments".
    QByteArray header;
    for (int n = 0; n < 1000 && !in.atEnd(); ++n) {
        const qint64 pos = in.pos();
        const QByteArray line = in.readLine(65536);
        if (!line.startsWith('%')) {
            in.seek(pos);
            break;
        }
        header += line;
        if (line.startsWith("%%EndComments"))
            break;
    }
    if (!header.startsWith("%!PS"))
        throw Failure(FailureKind::NoOutput, QStringLiteral("pdftops"));

    // Written in place (not replaced), so that a target reached through a
    // link writes the file the link names.
    QFile out(targetPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Failure(FailureKind::CannotWrite, targetPath, out.errorString());
    bool ok = out.write(TagDriverHeader(header, title, DriverCreatorName(), user)) >= 0;
    QByteArray buffer;
    // pdftops's setup asks the device to fit each page's size by a media
    // policy of its own. A printer driver asks for the page size and leaves
    // the policy to the device: with a paper chosen, Ghostscript's policy is
    // the one that scales every page onto that paper, and pdftops's would
    // keep the office's size and cut the page off. Its request goes; the
    // rest of the prolog stays as it is.
    while (ok && !in.atEnd()) {
        const QByteArray line = in.readLine();
        if (line.trimmed() == kPdftopsPolicies)
            continue;
        buffer = glyphs.Active() ? glyphs.Line(line) : line;
        ok = out.write(buffer) == buffer.size();
        if (line.startsWith("%%EndProlog"))
            break;
    }
    while (ok && !in.atEnd()) {
        buffer = glyphs.Active() ? glyphs.Line(in.readLine()) : in.read(1 << 20);
        if (buffer.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        ok = out.write(buffer) == buffer.size();
    }
    const QString error = out.errorString();
    if (!ok || in.error() != QFileDevice::NoError || !out.flush()) {
        out.resize(0);
        throw Failure(FailureKind::CannotWrite, targetPath, ok ? in.errorString() : error);
    }
}

}  // namespace

QString DriverCreatorName() { return QStringLiteral("Kalvinora Office PostScript (LibreOffice, pdftops)"); }

QByteArray TagDriverHeader(const QByteArray& header, const QString& title, const QString& creator, const QString& user)
{
    QList<QByteArray> lines = header.split('\n');
    const bool endsWithBreak = header.endsWith('\n');
    if (endsWithBreak)
        lines.removeLast();
    QByteArray result;
    if (lines.isEmpty())
        return result;
    result += lines.first() + '\n';
    result += "%%Title: " + CommentValue(title) + '\n';
    result += "%%Creator: " + CommentValue(creator) + '\n';
    result += "%%For: " + CommentValue(user) + '\n';
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (StartsWithNoCase(line, "%%Title:") || StartsWithNoCase(line, "%%Creator:")
            || StartsWithNoCase(line, "%%For:"))
            continue;
        result += line + '\n';
    }
    if (!endsWithBreak)
        result.chop(1);
    return result;
}

void WriteDriverPostScript(const DriverJob& job)
{
    try {
        QString pdf = job.pdfPath;
        std::unique_ptr<QTemporaryFile> reversed;
        if (job.reversePages) {
            reversed = HelperFile(job.targetPath, QStringLiteral(".pdf"));
            RunTool(QStringLiteral("qpdf"),
                    {QStringLiteral("--empty"), QStringLiteral("--pages"), pdf, QStringLiteral("z-1"),
                     QStringLiteral("--"), reversed->fileName()},
                    job.timeoutMs);
            pdf = reversed->fileName();
        }

        // poppler's pdftops, not Ghostscript's ps2write: ps2write reads its
        // embedded objects by byte count, so the header rewrite before the
        // PDF is made (which writes every line with CR LF) would break the
        // file. pdftops writes 7-bit text whose data ends at markers, and
        // keeps JPEG pictures as they are.
        // By default pdftops turns every page that holds any transparency
        // (a logo with a soft edge is enough) into one bitmap: no fonts, no
        // searchable text, a blurry print once Ghostscript downsamples it.
        // Never rasterizing keeps text, fonts and vector drawings; what
        // PostScript cannot express is drawn opaque, which on the office's
        // pictures over white paper looks the same as the office's own PDF.
        const auto postScript = HelperFile(job.targetPath, QStringLiteral(".ps"));
        RunTool(QStringLiteral("pdftops"),
                {QStringLiteral("-level3"), QStringLiteral("-origpagesizes"), QStringLiteral("-rasterize"),
                 QStringLiteral("never"), pdf, postScript->fileName()},
                job.timeoutMs);
        if (QFileInfo(postScript->fileName()).size() == 0)
            throw Failure(FailureKind::NoOutput, QStringLiteral("pdftops"));
        const FontUnicodeMaps maps = ReadFontUnicodeMaps(pdf);
        GlyphUnicodeWriter glyphs(maps);
        CopyWithHeader(postScript->fileName(), job.targetPath, job.title, job.user, glyphs);
    } catch (...) {
        // A failed print leaves no half file behind that could pass for output.
        QFile target(job.targetPath);
        if (target.exists() && target.open(QIODevice::WriteOnly | QIODevice::Truncate))
            target.close();
        throw;
    }
}
