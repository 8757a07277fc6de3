/*
 * Chooses which printer the settings dialog shows first, and runs and reports the printer test.
 * TestPrinter writes a one-pixel white BMP into the data folder, selects the named printer and
 * prints the picture through TGrafikPrint into test.ps. It then looks for a PostScript signature
 * in that file. Each step that succeeds adds a line to the result's report, and a thrown
 * std::exception leaves only its text in the result's error. ReportPrinterTest turns a finished
 * result into one message box.
 */
#include "engine/PrinterSetup.h"

#include "core/LanguageFile.h"
#include "core/MessageDlg.h"
#include "core/Protocol.h"
#include "core/Settings.h"
#include "core/Tools.h"
#include "core/UniCodeException.h"
#include "engine/UGraphicPrint.h"
#include "platform/Failure.h"
#include "platform/PrinterSystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>

namespace {

// One of the first 101 lines of the file begins with the PostScript
// signature; printers may put up to 100 lines of job commands before it.
bool HasPostScriptSignature(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (int line = 0; line < 101 && !file.atEnd(); ++line) {
        QByteArray text = file.readLine();
        if (text.startsWith("%!PS-Adobe"))
            return true;
    }
    return false;
}

void WriteTestPicture(const QString& bmpFile)
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::white);
    // A failed save stops the test here, before any printer is selected.
    if (!pixel.save(bmpFile, "BMP"))
        throw platform::Failure(platform::FailureKind::CannotWrite, bmpFile);
}

// The verdict texts mark their line breaks with "%s".
QString WithLineBreaks(const QString& text)
{
    // Each "%s" gets its own newline: the TestFail text has two markers, so it is filled from a
    // list of two newlines.
    return FillPlaceholders(text, QStringList(text.count(QLatin1String("%s")), QStringLiteral("\n")));
}

QString Verdict(bool success)
{
    if (success)
        return WithLineBreaks(LangString("Option", "TestSuccess",
                                         "Erzeugtes Dokument geprüft: Druckertreiber unterstützt%sdie Erstellung von "
                                         "Postscript-Dokumenten."));
    return WithLineBreaks(LangString("Option", "TestFail",
                                     "Erzeugtes Dokument geprüft: Druckertreiber erzeugt%sKEINE Postscript-Dokumente. "
                                     "Bitte versuchen Sie%seinen anderen Druckertreiber, z.B. \"HP Color Laserjet 5/5M "
                                     "PS\"."));
}

}  // namespace

int PrinterToOffer(const QStringList& printers, const QString& stored)
{
    // The first entry that matches, ignoring case, wins.
    for (qsizetype i = 0; i < printers.size(); ++i) {
        if (printers[i].compare(stored, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    PrinterSystem& system = PrinterSystem::Instance();
    int current = system.CurrentIndex();
    if (current < 0)
        current = system.IndexOf(system.DefaultPrinterName());
    // The system's index is used for printers as it stands and is returned only when it falls
    // inside the list: current 5 with 3 entries gives -1.
    return current >= 0 && current < printers.size() ? current : -1;
}

PrinterTestResult TestPrinter(const QString& printer)
{
    WriteProtocol(QStringLiteral("Start Test"));
    const QString bmpFile = GetDataFolder() + QStringLiteral("test.bmp");
    const QString psFile = GetDataFolder() + QStringLiteral("test.ps");
    PrinterTestResult result;
    try {
        WriteTestPicture(bmpFile);
        result.report << LangString("Option", "CreateTestBMP", "Testgrafik erstellt");

        // The printer must be current before printing, because TGrafikPrint::Print prints through
        // the current printer.
        PrinterSystem::Instance().SelectCurrent(FindPrinterIndex(printer));
        result.report << FillPlaceholders(LangString("Option", "PrinterOK", "Drucker \"%s\" erfolgreich eingestellt."),
                                          {printer});

        {
            TGrafikPrint print(bmpFile);
            print.Print(psFile);
        }
        result.report << LangString("Option", "PrintTestBMP", "Testgrafik gedruckt");

        QCoreApplication::processEvents();

        result.success = HasPostScriptSignature(psFile);
        // An empty line separates the steps from the verdict.
        result.report << QString() << Verdict(result.success);
    } catch (const std::exception& e) {
        // The report lines gathered so far stay in the result, but ReportPrinterTest shows only
        // the error.
        result.error = ExceptionText(e);
    }
    // This runs after the catch, so the work files are removed on success and on a caught error
    // alike.
    QFile::remove(psFile);
    QFile::remove(bmpFile);
    return result;
}

void ReportPrinterTest(const PrinterTestResult& result)
{
    // An error takes precedence over the report and is logged as well as shown.
    if (!result.error.isEmpty()) {
        WriteProtocol(QStringLiteral("Error Test: ") + result.error);
        MessageDlg(QString(), result.error, mtError, MsgButtons({mbOK}));
        return;
    }
    const QString heading =
        result.success
            ? LangString("Option", "OutputSuccess", "Der Vorgang wurde erfolgreich abgeschlossen:%s")
            : LangString("Option", "OutputError", "Der Vorgang schlug fehl. Bitte überprüfen Sie das Protokoll:%s");
    const QString body = result.report.join(QLatin1Char('\n'));
    // When the heading ends with its marker, the heading without those two characters goes as the
    // first argument and the report as the second. Otherwise the marker is filled with a blank
    // line followed by the report.
    if (heading.endsWith(QStringLiteral("%s")))
        MessageDlg(heading.chopped(2), body, mtInformation, MsgButtons({mbOK}));
    else
        MessageDlg(QString(), FillPlaceholders(heading, {QStringLiteral("\n\n") + body}), mtInformation,
                   MsgButtons({mbOK}));
}
