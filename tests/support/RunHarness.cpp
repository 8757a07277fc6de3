/*
 * Builds what the conversion-run tests need. StateFor gives a program state with its own
 * Ghostscript pool, the default installation and the built-in printer. StampOf takes a snapshot of
 * a file, so a test can compare the snapshots from before and after a run. The Write functions
 * produce small real inputs on disk: pictures through Qt, or ImageMagick for GIF, and PostScript
 * pages built as text.
 */
#include "support/RunHarness.h"

#include "core/Protocol.h"
#include "ghostscript/UGhostscript.h"
#include "platform/PrinterSystem.h"
#include "support/PdfCheck.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace RunHarness {

ProgramState StateFor(const QStringList& files)
{
    ProgramState s;
    // Each state gets a new pool of its own.
    s.GhostscriptPool = std::make_shared<TGhostscriptPool>();
    s.ChosenGhostscript = s.GhostscriptPool->DefaultInstallation();
    s.Printer = PrinterSystem::BuiltInPrinterName();
    // The hook holds a copy of the list, so later changes to the caller's list do not reach it.
    s.SelectedFilesHook = [files] { return files; };
    s.SelectionOrder = files;
    return s;
}

void ClearLog() { QFile::remove(ProtocolFileName()); }

Stamp StampOf(const QString& path)
{
    Stamp s;
    const QFileInfo info(path);
    s.exists = info.exists();
    // For a missing file the other fields keep their defaults, so two stamps of a missing file
    // compare equal.
    if (!s.exists)
        return s;
    s.modified = info.lastModified();
    s.permissions = info.permissions();
    QFile f(path);
    // Root reads a file without read permission; others get what they can.
    if (f.open(QIODevice::ReadOnly))
        s.bytes = f.readAll();
    return s;
}

bool WritePicture(const QString& path, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("gif")) {
        // The temporary PNG sits beside the target and is removed whether or not the conversion
        // succeeds.
        const QString png = path + QStringLiteral(".tmp.png");
        if (!image.save(png, "PNG"))
            return false;
        // The "gif:" prefix tells convert the output format, whatever the name's extension.
        const PdfCheck::ToolResult r = PdfCheck::Run(QStringLiteral("convert"), {png, QStringLiteral("gif:") + path});
        QFile::remove(png);
        return r.exitCode == 0;
    }
    // Any other extension, or none, is written as PNG; the quality of 95 is used by the JPEG
    // writer.
    const char* format = suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpg") ? "JPEG"
                         : suffix == QLatin1String("bmp")                                  ? "BMP"
                                                                                           : "PNG";
    return image.save(path, format, 95);
}

bool WritePostScript(const QString& path, const QStringList& pageTexts, const QString& title)
{
    // The header names the page count, so a reader of the comments knows how many pages follow.
    QByteArray ps = "%!PS-Adobe-3.0\n%%Title: " + title.toUtf8()
                    + "\n%%Creator: test\n%%Pages: " + QByteArray::number(pageTexts.size()) + "\n%%EndComments\n";
    int n = 0;
    for (const QString& text : pageTexts) {
        ++n;
        // Each page's label and ordinal are both its number, counted from 1.
        ps += "%%Page: " + QByteArray::number(n) + ' ' + QByteArray::number(n) + '\n';
        // The text starts 72 points (one inch) from the left and 500 points up, in 24-point
        // Helvetica.
        ps += "/Helvetica findfont 24 scalefont setfont 72 500 moveto (" + text.toLatin1() + ") show showpage\n";
    }
    ps += "%%EOF\n";
    return TestFiles::WriteFile(path, ps);
}

}  // namespace RunHarness
