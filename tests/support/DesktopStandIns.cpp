/*
 * Writes shell scripts named xdg-open, xdg-email and xdg-mime into a fakebin folder under the test
 * home and puts that folder first on PATH. The first two save their arguments into a "<name>.args"
 * file, which Started, Recorded and Forget check, read or delete.
 */
#include "support/DesktopStandIns.h"

#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>

namespace DesktopStandIns {

namespace {

QString Folder() { return TestEnvironment::Home() + QStringLiteral("/fakebin"); }

QString RecordFile(const QString& program) { return Folder() + "/" + program + ".args"; }

// Writes to a temporary file and then renames it, so a reader never sees a half-written record.
const QByteArray kRecording = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                              "mv \"$0.args.tmp\" \"$0.args\"\n";
const QByteArray kMime = "#!/bin/sh\nif [ \"$2\" = filetype ]; then echo text/plain; else echo editor.desktop; fi\n";

}  // namespace

void Install()
{
    const QString bin = Folder();
    // xdg-mime is written last, so its presence means Install already ran; returning here also
    // keeps PATH from getting the folder twice.
    if (QFile::exists(bin + QStringLiteral("/xdg-mime")))
        return;
    QDir().mkpath(bin);
    const bool written = TestFiles::WriteProgram(bin + QStringLiteral("/xdg-open"), kRecording)
                         && TestFiles::WriteProgram(bin + QStringLiteral("/xdg-email"), kRecording)
                         && TestFiles::WriteProgram(bin + QStringLiteral("/xdg-mime"), kMime);
    if (!written)
        QTest::qFail("the desktop stand-ins cannot be written", __FILE__, __LINE__);
    qputenv("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toLocal8Bit());
}

bool Started(const QString& program) { return QFile::exists(RecordFile(program)); }

QStringList Recorded(const QString& program)
{
    QFile f(RecordFile(program));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    // Drops the empty entry left by the final newline: "a\nb\n" gives ["a", "b"].
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void Forget(const QString& program) { QFile::remove(RecordFile(program)); }

}  // namespace DesktopStandIns
