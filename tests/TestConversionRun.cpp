/*
 * Runs the conversion behind ButtonStartClick end to end and checks what it leaves behind: the
 * returned ConversionReport, the dialogs recorded by a RecordingDialogHost, the log lines, and the
 * files in a temporary folder. Every test follows the same order: write its inputs with the
 * Document, Picture or PostScript helpers, build a ProgramState with StateFor, adjust its fields,
 * and start the run against a TestRunWindow. init puts a fresh scripted document application,
 * dialog host, printer system and log in place before each test, and cleanup removes them and the
 * folder afterwards. The helpers in the anonymous namespace filter log lines, compare where ink
 * lands on a rendered page, and snapshot folders so that tests can prove files were left
 * unchanged.
 */
#include "support/TestEnvironment.h"

#include "core/DialogHost.h"
#include "core/Protocol.h"
#include "core/Tools.h"
#include "engine/ConversionRun.h"
#include "engine/WordAutomation.h"
#include "ghostscript/UGhostscript.h"
#include "platform/PrinterDriver.h"
#include "platform/PrinterSystem.h"
#include "support/PdfCheck.h"
#include "support/RecordingDialogHost.h"
#include "support/RunHarness.h"
#include "support/ScriptedOfficeApplication.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// The conversion run with real Ghostscript, real pictures and PostScript
// files, and a scripted document application for the Word documents.
using namespace RunHarness;

namespace {

// The fixed start of the one error message a failed document section produces; the tests compare
// the message to this prefix followed by the section's own reason, so the reason begins after the
// two line breaks.
const QString kConvertError = QStringLiteral("Beim Konvertieren der Dokumente trat ein Fehler auf:\n\n");
// The body of the warning about refused files. Only the title changes with the number of files, so
// the tests compare this text exactly and the title separately.
const QString kRefusedEnd = QStringLiteral(
    "Entweder haben Sie PDF-Dateien oder Grafikdateien (TIFF/PCX) gewählt, diese Dateien können aber nicht direkt in ein anderes Format konvertiert werden! Um Grafiken zu konvertieren, fügen Sie diese bitte in ein Worddokument ein und konvertieren Sie dieses dann.");

// Builds the exact final information message for a count of converted files; EndsWithSuccess
// compares against it literally, so a run that converted 3 files must end with this text carrying
// 3.
QString SuccessText(int count)
{
    return QStringLiteral("Es wurde(n) %1 Dokument(e) erfolgreich konvertiert.").arg(count);
}

// Lines written by the steps the run calls (paths, Ghostscript, header
// tagging); the run's own lines are what is left.
QStringList RunOwnLines(const QStringList& lines, const QString& gsExe)
{
    // A log line counts as written by another step when it equals the Ghostscript executable path
    // or starts with one of these prefixes. If those steps log anything new, it must be added
    // here, because logOfASmallRun compares the remaining lines exactly.
    static const QStringList others{"CheckPSPath",       "CheckOutPath", "Start PS to PDF",     "Begin SetPSFileTags",
                                    "End SetPSFileTags", "Param: ",      "Create Outfile to: ", "Create PDF from ",
                                    "paramfile: ",       "Ghost OK"};
    QStringList own;
    for (const QString& line : lines) {
        // The executable path is matched as a whole line because it differs from machine to
        // machine and cannot be listed as a prefix.
        bool other = line == gsExe;
        // The flag is ORed across all prefixes, so one matching prefix is enough and later
        // prefixes cannot clear it.
        for (const QString& prefix : others)
            other = other || line.startsWith(prefix);
        if (!other)
            own << line;
    }
    return own;
}

// The rendered ink of page 1 against the place the page printer puts the
// picture (device pixels at 600 dpi); one rendered pixel at 50 dpi is 12.
QString PlacementProblem(const QString& pdf, const QRect& target)
{
    // Rendering at 50 dpi keeps the check fast; each rendered pixel covers 12 of the printer's 600
    // dpi device pixels.
    const QImage page = PdfCheck::RenderPage(pdf, 50);
    if (page.isNull())
        return QStringLiteral("no page rendered");
    const QRect ink = PdfCheck::InkBox(page);
    // Converts the device-pixel target into rendered pixels. For example, x 472 becomes 39.33 and
    // width 6307 becomes 525.58.
    const QRectF expected(target.x() / 12.0, target.y() / 12.0, target.width() / 12.0, target.height() / 12.0);
    // Each edge may be off by 1.5 rendered pixels, which is 18 device pixels. Right and bottom get
    // +1 because a QRect's right() and bottom() name the last pixel inside, while a QRectF's edges
    // lie past it.
    const bool ok = std::abs(ink.left() - expected.left()) <= 1.5 && std::abs(ink.top() - expected.top()) <= 1.5
                    && std::abs(ink.right() + 1 - expected.right()) <= 1.5
                    && std::abs(ink.bottom() + 1 - expected.bottom()) <= 1.5;
    if (ok)
        return {};
    // An empty string means the ink fits; anything else describes the mismatch, so callers test
    // isEmpty and print the text on failure.
    return PdfCheck::InkAgainst(ink, expected);
}

// A printer driver that takes the job and writes nothing, or fails at its
// end with a message, or writes what is no PostScript at all.
class SilentPrinter : public PrinterDriver {
public:
    // With both arguments empty, the job runs and EndDoc writes nothing to the port, so the run
    // finds no PostScript output. A failure text makes EndDoc throw, and garbage bytes make it
    // write a file that is not PostScript.
    explicit SilentPrinter(QString failure = {}, QByteArray garbage = {})
        : m_failure(std::move(failure)), m_garbage(std::move(garbage))
    {}
    QString Name() const override { return QStringLiteral("Silent printer"); }
    // The run chooses the output file through the port; EndDoc writes the garbage bytes to exactly
    // this path.
    void SetPort(const QString& filePath) override { m_port = filePath; }
    QString Port() const override { return m_port; }
    void SetLandscape(bool value) override { m_landscape = value; }
    bool Landscape() const override { return m_landscape; }
    void BeginDoc(const QString&) override { m_printing = true; }
    bool Printing() const override { return m_printing; }
    int DpiX() const override { return 600; }
    int DpiY() const override { return 600; }
    // A4 at 600 dpi: 210 mm is 4961 pixels and 297 mm is 7016 pixels; landscape swaps the two.
    QSize PageSize() const override { return m_landscape ? QSize(7016, 4961) : QSize(4961, 7016); }
    // Drawing is ignored, so nothing the run draws ever reaches the port file.
    void DrawPicture(const QRect&, const PrintPicture&) override {}
    // Printing is cleared first, so Printing() is false even when EndDoc throws. The garbage is
    // written before the throw, so a printer set up with both leaves the file behind and still
    // fails.
    void EndDoc() override
    {
        m_printing = false;
        if (!m_garbage.isEmpty())
            TestFiles::WriteFile(m_port, m_garbage);
        if (!m_failure.isEmpty())
            throw std::runtime_error(m_failure.toStdString());
    }

private:
    // Empty means EndDoc does not throw.
    QString m_failure;
    // Empty means EndDoc writes no file.
    QByteArray m_garbage;
    QString m_port;
    bool m_landscape = false;
    bool m_printing = false;
};

// Every file below folder (links as links), by path.
QMap<QString, Stamp> FilesBelow(const QString& folder)
{
    // A QMap keyed by path keeps the entries sorted, so two snapshots can be compared with == or
    // QCOMPARE, and keys() comes out in name order.
    QMap<QString, Stamp> files;
    // System is included so that dangling links are listed too, and Hidden so that dot files are
    // listed. Subdirectories makes the snapshot cover the whole tree.
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A link is recorded by its target text rather than read through, so a link into another
        // folder is neither followed nor mistaken for the file it points to.
        files.insert(path, QFileInfo(path).isSymLink() ? Stamp{true, QFile::symLinkTarget(path).toUtf8(), {}, {}}
                                                       : StampOf(path));
    }
    return files;
}

// Octal mode and owner of a file, without following a link.
QString ModeOf(const QString& path)
{
    // lstat rather than stat, so a link reports its own mode and owner instead of its target's.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    // 07777 keeps only the permission bits and drops the file type. The result is four octal
    // digits padded with zeros, such as "0600 uid 1000"; tests compare its left(4) or search for
    // the whole " 0600 uid N".
    return QStringLiteral("%1 uid %2").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')).arg(st.st_uid);
}

}  // namespace

// A Qt Test class: each private slot is a test, the slots ending in _data supply its rows, and
// init and cleanup run around every test. The members hold the fixtures that init creates anew
// each time.
class TestConversionRun : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // init hands this application's Connector to SetOfficeApplicationFactory, so the run's
    // document section talks to it; tests then read its calls and state.
    std::shared_ptr<ScriptedOfficeApplication> m_app;
    // Collects every message and password request the run makes, plus the queued passwordAnswers
    // the run receives.
    std::unique_ptr<RecordingDialogHost> m_dialogs;
    // Installs m_dialogs as the dialog host while it exists. It must be destroyed before m_dialogs
    // is replaced, which is why init and cleanup reset it first.
    std::unique_ptr<ScopedDialogHost> m_dialogScope;

    // The folder's name contains blanks, so every path built here contains them too.
    QString Path(const QString& name) const { return m_dir->filePath(name); }

    // Empty files stand for Word documents: the scripted application
    // prints any file.
    QString Document(const QString& name)
    {
        const QString path = Path(name);
        TestFiles::WriteFile(path, "a document\n");
        return path;
    }
    // The default 400 by 200 picture is twice as wide as it is tall;
    // picturesOfEveryKindBecomeOnePage relies on that for its landscape page and placement
    // figures.
    QString Picture(const QString& name, QSize size = QSize(400, 200))
    {
        const QString path = Path(name);
        WritePicture(path, size);
        return path;
    }
    // The title is written into the PostScript file; combinedOutputFollowsTheSelectionOrder reads
    // it back from the combined PDF.
    QString PostScript(const QString& name, const QStringList& pages, const QString& title = QStringLiteral("input"))
    {
        const QString path = Path(name);
        WritePostScript(path, pages, title);
        return path;
    }

    // Only error messages are kept, so a test expecting exactly one error still allows the
    // refused-files warning or the success message beside it.
    QList<RecordingDialogHost::Message> Errors() const
    {
        QList<RecordingDialogHost::Message> errors;
        for (const auto& m : m_dialogs->messages) {
            if (m.type == mtError)
                errors << m;
        }
        return errors;
    }

    // One line per message in the form "title | message". It serves as the failure text of
    // QVERIFY2 and for checking that a file name was never shown.
    QString AllMessages() const
    {
        QStringList texts;
        for (const auto& m : m_dialogs->messages)
            texts << m.title + QStringLiteral(" | ") + m.message;
        return texts.join(QStringLiteral("\n"));
    }

    // The last message is the success message with count.
    bool EndsWithSuccess(int count) const
    {
        // With no message at all, the run cannot have ended with success.
        if (m_dialogs->messages.isEmpty())
            return false;
        const auto& last = m_dialogs->messages.last();
        // Only the last message is checked, and it must be an information message with an empty
        // title and exactly SuccessText(count), so a wrong count fails as well.
        return last.type == mtInformation && last.title.isEmpty() && last.message == SuccessText(count);
    }

    // Matches the success message by its opening words anywhere in the list, whatever the count;
    // used where success must be absent or depends on the row.
    bool HasSuccessMessage() const
    {
        for (const auto& m : m_dialogs->messages) {
            if (m.message.startsWith(QLatin1String("Es wurde(n)")))
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        // Turns the log on once for the whole suite, so runs write lines that LogMessages can
        // return.
        SetProtocolEnabled(true);
        // Stops the whole suite when the pool finds no Ghostscript, because every test converts
        // through it.
        QVERIFY2(TGhostscriptPool().Count() > 0, "Ghostscript is needed");
    }

    void init()
    {
        // Blanks in the folder's name: every run must cope with them.
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/conversion run XXXXXX"));
        QVERIFY(m_dir->isValid());
        m_app = std::make_shared<ScriptedOfficeApplication>();
        // A new scripted application per test, so calls, open documents and printer settings never
        // carry over from the previous test.
        SetOfficeApplicationFactory(m_app->Connector());
        // The old scope is dropped before its host is replaced, so the scope never refers to a
        // host that has been destroyed.
        m_dialogScope.reset();
        m_dialogs = std::make_unique<RecordingDialogHost>();
        m_dialogScope = std::make_unique<ScopedDialogHost>(m_dialogs.get());
        // The printer system is a single instance that some tests add printers to, so it is reset
        // before each test.
        PrinterSystem::Instance().Reset();
        // After this, LogMessages holds only what the current test causes.
        ClearLog();
    }

    void cleanup()
    {
        // An empty factory leaves the run with no scripted application once this test is over.
        SetOfficeApplicationFactory({});
        m_dialogScope.reset();
        // Whatever a test left read-only goes with its folder.
        for (const QFileInfo& f : QDir(m_dir->path()).entryInfoList(QDir::Files))
            QFile::setPermissions(f.absoluteFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Destroying the QTemporaryDir removes the folder and everything below it.
        m_dir.reset();
    }

    void preconditionsStopTheRunQuietly_data()
    {
        // false: StateFor gets an empty selection.
        QTest::addColumn<bool>("selection");
        // false: the state's chosen Ghostscript is set to null.
        QTest::addColumn<bool>("ghostscript");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing selected")
            << false << true << QStringLiteral("Es waren keine Dokumente für die Konvertierung ausgewählt.");
        QTest::newRow("no Ghostscript")
            << true << false
            << QStringLiteral(
                   "Ghostscript (gs) wurde nicht gefunden. Bitte überprüfen Sie, ob Ghostscript installiert ist und ob Ghostscript in den Einstellungen korrekt eingetragen ist.");
    }

    // Each row breaks one precondition. The run must refuse to start, show only that error, and
    // touch nothing, not even the cancel flag that is set beforehand.
    void preconditionsStopTheRunQuietly()
    {
        QFETCH(bool, selection);
        QFETCH(bool, ghostscript);
        QFETCH(QString, message);
        const QString ps = PostScript(QStringLiteral("a.ps"), {QStringLiteral("A")});
        ProgramState s = StateFor(selection ? QStringList{ps} : QStringList{});
        if (!ghostscript)
            s.ChosenGhostscript = nullptr;
        // Set before the start so the test can show the early return leaves it as it was.
        s.CancelRequested = true;
        int refreshed = 0;
        s.RefreshFileListHook = [&] { ++refreshed; };
        // Cleared after the input was written, so an empty log proves the run wrote nothing.
        ClearLog();

        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        QVERIFY(!r.Started);
        // One message and nothing else: no warning, no success message.
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages[0].type, mtError);
        QVERIFY(m_dialogs->messages[0].title.isEmpty());
        QCOMPARE(m_dialogs->messages[0].message, message);
        // Nothing changed: buttons, cursor, progress, flag, log, files.
        QVERIFY(w.calls.isEmpty());
        // The progress maximum was never set, so it is expected to stay at -1.
        QCOMPARE(w.maximum, -1);
        QVERIFY(s.CancelRequested);
        // The file list is not refreshed when the run never starts.
        QCOMPARE(refreshed, 0);
        QVERIFY(TestFiles::LogMessages().isEmpty());
        QVERIFY(!QFileInfo::exists(Path("a.pdf")));
    }

    void refusedFilesGetOneWarning_data()
    {
        QTest::addColumn<QStringList>("refused");  // a trailing "/" makes a folder
        QTest::addColumn<QString>("title");
        QTest::newRow("one file") << QStringList{"d.tif"}
                                  << QStringLiteral("Eine ausgewählte Datei wird nicht konvertiert.");
        QTest::newRow("two files") << QStringList{"d.tif", "e.pdf"}
                                   << QStringLiteral("2 ausgewählte Dateien werden nicht konvertiert.");
        // A folder is never converted, whatever its name looks like.
        QTest::newRow("folders") << QStringList{"folder/", "looks like.ps/", "pictures.png/"}
                                 << QStringLiteral("3 ausgewählte Dateien werden nicht konvertiert.");
    }

    // Three convertible files of different kinds are selected beside the refused ones. The run
    // must warn once about all the refused files and still convert the others.
    void refusedFilesGetOneWarning()
    {
        QFETCH(QStringList, refused);
        QFETCH(QString, title);
        // A document, a picture with an upper-case extension, and a PostScript file with the .prn
        // extension; all three are expected to convert.
        QStringList files{Document("a.docx"), Picture("b.JPEG"), PostScript("c.prn", {"C"})};
        for (const QString& name : refused) {
            const QString path = Path(name);
            // A name ending in "/" is created as a folder and selected without the slash, so the
            // selection names the folder itself.
            if (name.endsWith('/'))
                QDir().mkpath(path);
            else
                TestFiles::WriteFile(path, "not for conversion");
            files << (name.endsWith('/') ? path.chopped(1) : path);
        }
        ProgramState s = StateFor(files);

        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        // Every refused path is counted, folders included.
        QCOMPARE(r.Refused, refused.size());
        // Exactly the warning and the success message, and no error dialog for the refused files.
        QCOMPARE(m_dialogs->messages.size(), 2);
        QCOMPARE(m_dialogs->messages[0].type, mtWarning);
        QCOMPARE(m_dialogs->messages[0].title, title);
        QCOMPARE(m_dialogs->messages[0].message, kRefusedEnd);
        // The count covers only the three converted files, however many were refused.
        QVERIFY2(EndsWithSuccess(3), qPrintable(AllMessages()));
        for (const char* out : {"a.pdf", "b.pdf", "c.pdf"})
            QVERIFY2(QFileInfo::exists(Path(out)), out);
        // In the folder row no d file exists at all, so this check matters only for the rows that
        // select d.tif.
        QVERIFY(!QFileInfo::exists(Path("d.pdf")));
    }

    void onlyRefusedFilesEndWithoutSuccessMessage()
    {
        const QString tif = Path("scan.tif");
        const QString pdf = Path("report.pdf");
        // The TIFF and PDF files get short contents only; the run refuses them without converting
        // them.
        TestFiles::WriteFile(tif, "II*");
        TestFiles::WriteFile(pdf, "%PDF-1.4");
        // Snapshot of the selected PDF, to prove the run neither converts nor rewrites it.
        const Stamp before = StampOf(pdf);
        ProgramState s = StateFor({tif, pdf});
        int refreshed = 0;
        s.RefreshFileListHook = [&] { ++refreshed; };

        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        // Unlike a failed precondition, refused files are sorted out after the run has started, so
        // Started is true although nothing is converted.
        QVERIFY(r.Started);
        QCOMPARE(r.SuccessCount, 0);
        // Only the warning about both files; without a converted file there is no success message.
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages[0].title, QStringLiteral("2 ausgewählte Dateien werden nicht konvertiert."));
        // The window goes through the same running, busy, idle and default sequence as a run that
        // converts files.
        QCOMPARE(w.calls, QStringList({"running", "busy", "idle", "default"}));
        QCOMPARE(w.position, 0);
        // Refreshed exactly once, at the end of the run, even though nothing changed.
        QCOMPARE(refreshed, 1);
        QVERIFY(StampOf(pdf) == before);
    }

    void progressMaximumCountsWhatIsLeft_data()
    {
        QTest::addColumn<int>("documents");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("postscript");
        QTest::addColumn<bool>("pictureVanishes");
        QTest::addColumn<int>("maximum");
        // Expected progress maxima: 4 for one PostScript file, 6 for one document or one picture,
        // 16 for two documents, three pictures and one PostScript file.
        QTest::newRow("one PostScript file") << 0 << 0 << 1 << false << 4;
        QTest::newRow("one document") << 1 << 0 << 0 << false << 6;
        QTest::newRow("one picture") << 0 << 1 << 0 << false << 6;
        QTest::newRow("all kinds") << 2 << 3 << 1 << false << 16;
        // Two pictures and one PostScript file, one picture removed before the run: the maximum is
        // 7, counting only the files still present.
        QTest::newRow("a vanished picture does not count") << 0 << 2 << 1 << true << 7;
    }

    void progressMaximumCountsWhatIsLeft()
    {
        QFETCH(int, documents);
        QFETCH(int, pictures);
        QFETCH(int, postscript);
        QFETCH(bool, pictureVanishes);
        QFETCH(int, maximum);
        QStringList files;
        for (int i = 0; i < documents; ++i)
            files << Document(QStringLiteral("doc%1.docx").arg(i));
        for (int i = 0; i < pictures; ++i)
            files << Picture(QStringLiteral("pic%1.png").arg(i), QSize(40, 30));
        for (int i = 0; i < postscript; ++i)
            files << PostScript(QStringLiteral("ps%1.ps").arg(i), {QStringLiteral("P")});
        ProgramState s = StateFor(files);
        // The first selected picture, or an empty string in rows without pictures. It is only
        // removed when the row asks for it.
        const QString vanished = files.filter(QStringLiteral(".png")).value(0);
        // Removed after StateFor, so the selection still names the file and the run finds it
        // missing.
        if (pictureVanishes)
            QVERIFY(QFile::remove(vanished));

        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        QCOMPARE(w.maximum, maximum);
        // The highest position the run reached must never exceed the maximum it set.
        QVERIFY2(w.highest <= w.maximum, qPrintable(QStringLiteral("%1 steps").arg(w.highest)));
        // The bar is back at 0 when the run ends.
        QCOMPARE(w.position, 0);
        const int converted = documents + pictures + postscript - (pictureVanishes ? 1 : 0);
        QCOMPARE(r.SuccessCount, converted);
        QVERIFY2(EndsWithSuccess(converted), qPrintable(AllMessages()));
        if (pictureVanishes) {
            // Dropped without a word, and gone from the selection order.
            QCOMPARE(m_dialogs->messages.size(), 1);
            QVERIFY(!s.SelectionOrder.contains(vanished));
            QCOMPARE(s.SelectionOrder.size(), files.size() - 1);
            // Dropped lists the missing picture by its full path.
            QCOMPARE(r.Dropped, QStringList{vanished});
        }
    }

    void ownerPasswordIsAskedOncePerRun_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("save");
        QTest::newRow("cancelled") << false << QString() << false;
        // OK with an empty password, even with saving asked for, counts as no password.
        QTest::newRow("empty") << true << QString() << true;
        QTest::newRow("entered") << true << QStringLiteral("owner-secret") << false;
        QTest::newRow("entered and saved") << true << QStringLiteral("owner-secret") << true;
    }

    // Without an owner password an output that was meant to be encrypted
    // would be written without: the run then converts nothing and says why.
    void ownerPasswordIsAskedOncePerRun()
    {
        QFETCH(bool, ok);
        QFETCH(QString, password);
        QFETCH(bool, save);
        // Three files in two kinds of section, yet the password is asked for only once.
        const QStringList files{Picture("a.png", QSize(40, 30)), PostScript("b.ps", {"B"}), PostScript("c.ps", {"C"})};
        // Snapshot taken before the run, to prove a refused run leaves every file as it was.
        const QMap<QString, Stamp> before = FilesBelow(m_dir->path());
        ProgramState s = StateFor(files);
        // A nonzero Bit with PDF output makes the run ask for the owner password; the
        // no-encryption row of the next test uses 0 and gets no prompt.
        s.Bit = 2;
        // An old Ghostscript: the version check warns whenever it is made.
        TGhostscript old(QStringLiteral("/usr/bin/libgs.so"), 2, QStringLiteral("8.10"));
        s.ChosenGhostscript = &old;
        // The recording host answers the one password request with this queued answer.
        m_dialogs->passwordAnswers << RecordingDialogHost::PasswordAnswer{ok, password, save};

        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        QCOMPARE(m_dialogs->passwordRequests.size(), 1);
        const auto& request = m_dialogs->passwordRequests[0];
        QCOMPARE(request.description,
                 QStringLiteral("Bitte geben Sie das Passwort zum Abschalten vom Dokumentenschutz ein."));
        // The request carries neither the repeat flag nor the save flag, whatever answer is
        // queued.
        QVERIFY(!request.repeat);
        QVERIFY(!request.save);
        const QString warning = QStringLiteral(
            "Für diese PDF-Erstellung mit Verschlüsselung wird mindestens die Version 8.14 von Ghostscript benötigt.");
        // A password counts only when OK was chosen and the text is not empty; an empty password
        // is treated like a cancel, even when saving was chosen.
        const bool entered = ok && !password.isEmpty();
        int warnings = 0, refusals = 0;
        for (const auto& m : m_dialogs->messages) {
            warnings += m.title == warning ? 1 : 0;
            refusals += m.message.contains(
                            QStringLiteral("Die PDF-Dateien sollen verschlüsselt werden, doch es gibt kein Passwort"))
                            ? 1
                            : 0;
        }
        // The version warning is counted by its title.
        QCOMPARE(warnings, entered ? 1 : 0);
        QCOMPARE(refusals, entered ? 0 : 1);
        // ProtP keeps the password only when it was both entered and saved; an entered but unsaved
        // password leaves it empty.
        QCOMPARE(s.ProtP, entered && save ? QStringLiteral("owner-secret") : QString());
        // All three files, or none: without a password the run converts nothing rather than write
        // unencrypted output.
        QCOMPARE(r.SuccessCount, entered ? 3 : 0);
        QCOMPARE(r.SectionFailed, !entered);
        QCOMPARE(HasSuccessMessage(), entered);
        if (!entered) {
            // The refused run neither added nor changed any file.
            QCOMPARE(FilesBelow(m_dir->path()), before);
            return;
        }
        for (const char* out : {"a.pdf", "b.pdf", "c.pdf"}) {
            const QString encryption = PdfCheck::Encryption(Path(out));
            // Each output must be encrypted; "R = 3" is the security handler revision defined by
            // the PDF standard.
            QVERIFY2(encryption.contains(QLatin1String("R = 3")), qPrintable(encryption));
        }

        // A saved password is not asked for again.
        s.SelectedFilesHook = [p = files[1]] { return QStringList{p}; };
        // An answer is queued in case the run asks again; it does not save.
        m_dialogs->passwordAnswers << RecordingDialogHost::PasswordAnswer{ok, password, false};
        ButtonStartClick(s, w);
        // A saved password keeps the count at 1, while an unsaved one is asked for again and makes
        // it 2.
        QCOMPARE(m_dialogs->passwordRequests.size(), save ? 1 : 2);
    }

    void noPasswordPromptWithoutEncryptedPdf_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("bit");
        QTest::addColumn<bool>("fileVanishes");
        QTest::newRow("no encryption") << int(ofPDF) << 0 << false;
        QTest::newRow("JPEG output") << int(ofJPEG) << 2 << false;
        // Bit is nonzero with PDF output, but the only file is removed, so with nothing to convert
        // there must be no prompt.
        QTest::newRow("nothing left to convert") << int(ofPDF) << 1 << true;
    }

    // Each row leaves the run without an encrypted PDF to write, through no encryption, image
    // output or an empty selection, and the run must never ask for a password.
    void noPasswordPromptWithoutEncryptedPdf()
    {
        QFETCH(int, format);
        QFETCH(int, bit);
        QFETCH(bool, fileVanishes);
        const QString ps = PostScript("a.ps", {"A"});
        ProgramState s = StateFor({ps});
        s.OutputFormat = uint8_t(format);
        s.Bit = uint8_t(bit);
        if (fileVanishes)
            QFile::remove(ps);
        TestRunWindow w;
        ButtonStartClick(s, w);
        QVERIFY(m_dialogs->passwordRequests.isEmpty());
    }

    void logOfASmallRun()
    {
        // Paths without blanks, so that the log shows them as they are.
        QTemporaryDir plain(QDir::tempPath() + QStringLiteral("/kalvinora-log-XXXXXX"));
        const QString png = plain.filePath("bild.png");
        const QString ps = plain.filePath("druck.ps");
        WritePicture(png, QSize(40, 30));
        WritePostScript(ps, {"Druck"});
        // The PostScript file is selected before the picture, yet the log lists the sections in
        // their own order.
        ProgramState s = StateFor({ps, png});
        // With both options on, the log ends with deleting the picture's work file and renaming
        // the PostScript input.
        s.DelPS = true;
        s.RenamePS = true;
        // One worker: the items in the order of the sections.
        s.Jobs = 1;
        // Needed to filter out the line that names the executable.
        const QString gs = s.ChosenGhostscript->ExePath();
        // Cleared after the inputs were written, so the log starts with the run.
        ClearLog();

        TestRunWindow w;
        ButtonStartClick(s, w);

        // The frame line around "Start" is 46 '#' characters.
        const QString hashes(46, '#');
        // The picture is printed to a work file in its own folder, with the same base name and
        // .ps.
        const QString work = plain.filePath("bild.ps");
        QStringList lines = RunOwnLines(TestFiles::LogMessages(), gs);
        // The work file's size varies, so its line is found by a pattern (path, colon, positive
        // integer) and replaced with fixed text. For example "…/bild.ps: 12345" becomes
        // "…/bild.ps: size".
        const int sizeLine = int(lines.indexOf(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(work)
                                                                  + QStringLiteral(": [1-9][0-9]*$"))));
        // The size line must exist and cannot be the first line, since the header comes before it.
        QVERIFY2(sizeLine > 0, qPrintable(lines.join('\n')));
        lines[sizeLine] = work + QStringLiteral(": size");
        // The header, the inputs by kind, the search for and selection of the PostScript printer,
        // printing and converting the picture, then the PostScript section, and finally the
        // deletion of the work file and the backup rename.
        const QStringList expected{hashes,
                                   "Start",
                                   hashes,
                                   "PS: " + ps,
                                   "Doc: ",
                                   "Grafik: " + png,
                                   "iPrinter: -1 - Kalvinora PostScript",
                                   "iPrinter: 0",
                                   "Printer >Kalvinora PostScript< gesetzt",
                                   "Dokument: " + png,
                                   "Dokument verbunden",
                                   "Dokument2: " + work,
                                   work + ": size",
                                   "vor Ps To PDF",
                                   "nach Ps To PDF",
                                   "nächste Grafik",
                                   "PS Dokumente " + ps,
                                   "Löschen: " + work,
                                   "Rename to bak: " + ps + " - True"};
        // Exact comparison: any new or reordered line in the run's own logging breaks this test.
        QCOMPARE(lines, expected);

        // The printer found and selected once stays so for the next run.
        ClearLog();
        // A second run with only the picture, using the same state.
        s.SelectedFilesHook = [png] { return QStringList{png}; };
        ButtonStartClick(s, w);
        lines = RunOwnLines(TestFiles::LogMessages(), gs);
        // On the second run the printer is found at index 0, and the line reporting the search
        // with -1 and then 0 is gone.
        QVERIFY2(lines.contains("iPrinter: 0 - Kalvinora PostScript"), qPrintable(lines.join('\n')));
        QVERIFY(!lines.contains("iPrinter: 0"));
        // The trailing blank belongs to the line the run writes.
        QVERIFY(lines.contains("Printer >Kalvinora PostScript< war bereits gesetzt "));
    }

    // One picture of each supported extension must give a one-page A4 PDF, named and titled after
    // the picture, with the picture placed by the default settings.
    void picturesOfEveryKindBecomeOnePage()
    {
        const QStringList names{"eins.bmp", "zwei.jpg", "drei.jpeg", "vier.png", "fuenf.gif"};
        QStringList files;
        for (const QString& name : names)
            files << Picture(name, QSize(400, 200));
        ProgramState s = StateFor(files);

        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        QVERIFY2(r.Failures.isEmpty(), qPrintable(r.Failures.join('\n')));
        QVERIFY2(EndsWithSuccess(5), qPrintable(AllMessages()));
        for (const QString& name : names) {
            // completeBaseName drops only the last extension, so "drei.jpeg" gives "drei".
            const QString base = QFileInfo(name).completeBaseName();
            const QString pdf = Path(base + ".pdf");
            QCOMPARE(PdfCheck::PdfInfoField(pdf, "Pages"), QStringLiteral("1"));
            // Landscape A4, because the picture is twice as wide as it is tall.
            QCOMPARE(PdfCheck::PdfInfoField(pdf, "Page size"), QStringLiteral("842 x 595 pts (A4)"));
            QCOMPARE(PdfCheck::PdfInfoField(pdf, "Title"), base);
            // Landscape, default margins 20, 15, 10, 20 mm, centred: the
            // picture fills the width of the margin box.
            const QString problem = PlacementProblem(pdf, QRect(472, 845, 6307, 3154));
            QVERIFY2(problem.isEmpty(), qPrintable(name + ": " + problem));
            // The work file went with the run.
            QVERIFY(!QFileInfo::exists(Path(base + ".ps")));
        }
    }

    void placementSettingsReachThePage_data()
    {
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QRect>("target");
        // A square picture prints portrait; 10 mm margins are 236.22 pixels.
        QTest::newRow("top left") << QPoint(0, 0) << QRect(236, 236, 4489, 4489);
        // Bottom aligned: 7016 − 236 − 4489 = 2291.
        QTest::newRow("bottom right") << QPoint(2, 2) << QRect(236, 2291, 4489, 4489);
    }

    // The position and margin fields of the state must decide where the picture lands on the page,
    // as checked through the rendered ink.
    void placementSettingsReachThePage()
    {
        QFETCH(QPoint, position);
        QFETCH(QRect, target);
        const QString png = Picture("square.png", QSize(300, 300));
        ProgramState s = StateFor({png});
        // 0 places the picture top left and 2 bottom right, as the two rows show.
        s.GrPicturePosX = uint8_t(position.x());
        s.GrPicturePosY = uint8_t(position.y());
        // The chained assignment sets all four margins to 10 mm.
        s.GrBorderLeft = s.GrBorderTop = s.GrBorderRight = s.GrBorderBottom = 10;

        TestRunWindow w;
        ButtonStartClick(s, w);

        const QString pdf = Path("square.pdf");
        // A square picture gives a portrait page, unlike the wide pictures of the previous test.
        QCOMPARE(PdfCheck::PdfInfoField(pdf, "Page size"), QStringLiteral("595 x 842 pts (A4)"));
        const QString problem = PlacementProblem(pdf, target);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void wordSectionFailureEndsOnlyThatSection_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("text");
        // The scripted application fails both connect attempts, and the expected text carries the
        // second queued failure, "refused again".
        QTest::newRow("no connection")
            << "connect"
            << QStringLiteral(
                   "Der Zugriff auf die COM-Schnittstelle von Winword wurde verweigert (refused again). Dieser Fehler lässt sich im Allgemeinen durch die Neuinstallation oder Reperaturinstallation von Winword beheben.");
        // An unknown printer name; the text quotes the application's own error for it.
        QTest::newRow("unknown printer")
            << "printer"
            << QStringLiteral(
                   "Der gewählte Drucker \"Nowhere Printer\" konnte nicht eingestellt werden (There is a printer error.).");
        // Every PrintOut call fails, so the first document already fails to print.
        QTest::newRow("first document fails to print")
            << "print"
            << QStringLiteral(
                   "Der Zugriff auf die COM-Schnittstelle vom Winword-Dokument schlug fehl (The printer is out of paper.). Starten Sie Windows neu und versuchen Sie es erneut. Sollte dieser Fehler erneut auftreten, versuchen Sie einen anderen Druckertreiber oder verkleinern Sie das Dokument.");
    }

    // Whatever ends the document section (connecting, setting the printer, or printing), there is
    // exactly one error, the remaining documents are left alone, and the picture and PostScript
    // sections still convert.
    void wordSectionFailureEndsOnlyThatSection()
    {
        QFETCH(QString, failure);
        QFETCH(QString, text);
        const QString a = Document("a.docx");
        const QString b = Document("b.docx");
        ProgramState s = StateFor({a, b, Picture("c.png", QSize(40, 30)), PostScript("d.ps", {"D"})});
        // Each row plants its failure in the scripted application or the state before the run.
        if (failure == "connect")
            m_app->connectFailures = {"refused", "refused again"};
        else if (failure == "printer")
            s.Printer = QStringLiteral("Nowhere Printer");
        else
            m_app->failures.insert(QStringLiteral("PrintOut"), QStringLiteral("The printer is out of paper."));

        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        const auto errors = Errors();
        // One error only: the second document produces no error of its own.
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].title.isEmpty());
        // The row's reason follows the fixed prefix.
        QCOMPARE(errors[0].message, kConvertError + text);
        // SectionFailed is set although the run as a whole continues.
        QVERIFY(r.SectionFailed);
        // The second document is never touched; the application keeps the
        // PostScript printer and is neither quit nor shown.
        QVERIFY(m_app->calls.filter(QStringLiteral("Documents.Open(b.docx)")).isEmpty());
        QVERIFY(!m_app->calls.contains(QStringLiteral("Quit")));
        QVERIFY(!m_app->calls.contains(QStringLiteral("Visible=true")));
        if (failure == "print")
            QCOMPARE(m_app->activePrinter, QStringLiteral("Kalvinora PostScript"));
        QVERIFY(!QFileInfo::exists(Path("a.pdf")));
        QVERIFY(!QFileInfo::exists(Path("b.pdf")));
        // Pictures and PostScript files still convert, and only they count.
        QVERIFY(QFileInfo::exists(Path("c.pdf")));
        QVERIFY(QFileInfo::exists(Path("d.pdf")));
        // The count and the success message cover only the picture and the PostScript file.
        QVERIFY2(EndsWithSuccess(2), qPrintable(AllMessages()));
    }

    void openDocumentsStayOpen_data()
    {
        QTest::addColumn<bool>("alreadyOpen");
        QTest::newRow("one was open") << true;
        QTest::newRow("none was open") << false;
    }

    // Documents are printed with the application's reverse printing turned on beforehand. A
    // document that was already open must stay open, and the application's printer and visibility
    // must be put back.
    void openDocumentsStayOpen()
    {
        QFETCH(bool, alreadyOpen);
        const QString a = Document("a.docx");
        const QString b = Document("b.docx");
        if (alreadyOpen)
            m_app->AddOpenDocument(a, true);
        // Reverse printing is on before the run, so the test can see that it is turned off during
        // printing and back on afterwards.
        m_app->printReverse = true;
        ProgramState s = StateFor({a, b});

        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        QCOMPARE(r.SuccessCount, 2);
        QVERIFY(QFileInfo::exists(Path("a.pdf")));
        QVERIFY(QFileInfo::exists(Path("b.pdf")));
        // An already open document is used as it is, not opened a second time.
        QCOMPARE(m_app->calls.filter(QStringLiteral("Documents.Open(a.docx)")).size(), alreadyOpen ? 0 : 1);
        // Opened through the folder's blank-free alias, b is closed under
        // that name; a, open before, is never closed.
        QCOMPARE(m_app->calls.filter(QStringLiteral("a.docx > Close")).size(), alreadyOpen ? 0 : 1);
        QCOMPARE(m_app->calls.filter(QStringLiteral("b.docx > Close(false)")).size(), 1);
        // Only the document that was open before remains open.
        QCOMPARE(m_app->OpenDocuments(), alreadyOpen ? QStringList{a} : QStringList{});
        // With a document the user had open, the application is made visible again rather than
        // quit; otherwise it is quit.
        QCOMPARE(m_app->calls.contains(QStringLiteral("Visible=true")), alreadyOpen);
        QCOMPARE(m_app->quit, !alreadyOpen);
        // The printer the application had before the run is set again.
        QCOMPARE(m_app->activePrinter, QStringLiteral("HP LaserJet 4"));
        // Both PrintOut calls saw reverse printing off.
        QCOMPARE(m_app->printReverseAtPrint, QList<bool>({false, false}));
        // Reverse printing is on again after the run.
        QVERIFY(m_app->printReverse);
        QCOMPARE(m_app->calls.filter(QStringLiteral("a.docx > PrintOut(false,")).size(), 1);
    }

    // Cancel ends the run: the item being converted when it is seen is the
    // last one, and no further job starts. What comes after it in later
    // sections is reported as cancelled, by name.
    void cancelStartsNoFurtherJob_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("combine");
        QTest::addColumn<QStringList>("converted");  // outputs
        QTest::addColumn<QStringList>("cancelled");  // reported as cancelled
        // Only d1 finishes. Later sections report only their first file, so p.png and s.ps are
        // named, while d2 and d3 of the cancelled section are not.
        QTest::newRow("during the documents") << QStringList{"d1.docx", "d2.docx", "d3.docx", "p.png", "s.ps"} << false
                                              << QStringList{"d1"} << QStringList{"p.png", "s.ps"};
        // p1 finishes and the PostScript section reports s1.ps only; s2.ps is not named.
        QTest::newRow("during the pictures") << QStringList{"p1.png", "p2.png", "p3.png", "s1.ps", "s2.ps"} << false
                                             << QStringList{"p1"} << QStringList{"s1.ps"};
        // The combined job would start after the cancel: it does not.
        QTest::newRow("during the pictures, combined") << QStringList{"p1.png", "p2.png", "p3.png", "s1.ps", "s2.ps"}
                                                       << true << QStringList{} << QStringList{"p1.png"};
    }

    // Cancel is clicked whenever the run handles events during the first item. That item must be
    // the last converted, and the failures must name the first file of each later section with the
    // job-stopped message.
    void cancelStartsNoFurtherJob()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, combine);
        QFETCH(QStringList, converted);
        QFETCH(QStringList, cancelled);
        QStringList files;
        for (const QString& name : names) {
            if (name.endsWith(".docx"))
                files << Document(name);
            else if (name.endsWith(".png"))
                files << Picture(name, QSize(40, 30));
            else
                files << PostScript(name, {name});
        }
        ProgramState s = StateFor(files);
        s.CombineOutput = combine;
        // One worker, so that the first item's job is over before the run
        // next handles events (with several, the cancel ends it too).
        s.Jobs = 1;
        int refreshed = 0;
        s.RefreshFileListHook = [&] { ++refreshed; };
        TestRunWindow w;
        // The user clicks cancel while the first item is converted; the
        // click is seen when the run next handles events.
        w.onEvents = [&] { ButtonCancelClick(s); };

        const ConversionReport r = ButtonStartClick(s, w);

        for (const QString& name : names) {
            const QString base = QFileInfo(name).completeBaseName();
            // An output exists for each name exactly when the row lists its base name as
            // converted.
            QCOMPARE(QFileInfo::exists(Path(base + ".pdf")), converted.contains(base));
        }
        QCOMPARE(r.SuccessCount, int(converted.size()));
        if (!converted.isEmpty())
            QVERIFY2(EndsWithSuccess(int(converted.size())), qPrintable(AllMessages()));
        // The message around the file names, whatever the language.
        const QStringList around = JobStoppedMessage(QStringLiteral("\x01"), false, 0).split(QLatin1Char('\x01'));
        QStringList reported;
        for (const QString& failure : r.Failures) {
            // The reported file is everything before the first ": ".
            const QString file = failure.left(failure.indexOf(QLatin1String(": ")));
            // Each failure must contain the text that precedes the name and end with the text that
            // follows it.
            QVERIFY2(failure.contains(around.first()) && failure.endsWith(around.last()), qPrintable(failure));
            reported << QFileInfo(file).fileName();
        }
        // The reported files are compared in order, not just as a set.
        QCOMPARE(reported, cancelled);
        QVERIFY(r.Cancelled);
        // A cancelled run passes through the same window states as a finished one.
        QCOMPARE(w.calls, QStringList({"running", "busy", "idle", "default"}));
        // The file list is refreshed once, even after a cancel.
        QCOMPARE(refreshed, 1);
        if (names[0].endsWith(".docx")) {
            // The application is put back as it was.
            QCOMPARE(m_app->activePrinter, QStringLiteral("HP LaserJet 4"));
            QVERIFY(m_app->quit);
            QVERIFY(m_app->calls.filter(QStringLiteral("Documents.Open(d2.docx)")).isEmpty());
        }
    }

    void workFilesGoAndPostScriptInputsStay_data()
    {
        QTest::addColumn<bool>("combine");
        QTest::addColumn<bool>("delPS");
        QTest::newRow("one output each, DelPS on") << false << true;
        QTest::newRow("one output each, DelPS off") << false << false;
        QTest::newRow("combined, DelPS on") << true << true;
    }

    // Work files of the document and the picture must go when DelPS is on and stay when it is off.
    // The user's PostScript inputs must stay byte for byte the same either way, and no alias of
    // the run may remain.
    void workFilesGoAndPostScriptInputsStay()
    {
        QFETCH(bool, combine);
        QFETCH(bool, delPS);
        // Two pages in c.ps and one in e.prn, so the combined output can be counted page by page.
        const QString ps = PostScript("c.ps", {"C1", "C2"});
        const QString prn = PostScript("e.prn", {"E"});
        const Stamp psBefore = StampOf(ps), prnBefore = StampOf(prn);
        ProgramState s = StateFor({Document("a.docx"), Picture("b.png", QSize(40, 30)), ps, prn});
        s.CombineOutput = combine;
        s.DelPS = delPS;

        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        QVERIFY2(r.Failures.isEmpty(), qPrintable(r.Failures.join('\n')));
        // The document's and the picture's work files are a.ps and b.ps beside the inputs; they
        // remain only when DelPS is off.
        QCOMPARE(QFileInfo::exists(Path("a.ps")), !delPS);
        QCOMPARE(QFileInfo::exists(Path("b.ps")), !delPS);
        // DelPS removes only the work files, never the selected PostScript files.
        QVERIFY(StampOf(ps) == psBefore);
        QVERIFY(StampOf(prn) == prnBefore);
        if (combine) {
            // Named after a.docx, the first selected file: 1 document page + 1 picture page + 2
            // pages from c.ps + 1 from e.prn = 5.
            QCOMPARE(PdfCheck::PdfPages(Path("a.pdf")), 5);
            QVERIFY(!QFileInfo::exists(Path("b.pdf")));
        } else {
            for (const char* out : {"a.pdf", "b.pdf", "c.pdf", "e.pdf"})
                QVERIFY2(QFileInfo::exists(Path(out)), out);
        }
        // Combining into one output still counts each of the four files.
        QVERIFY2(EndsWithSuccess(4), qPrintable(AllMessages()));
        // The blank-free aliases of the run are gone with it.
        const QDir links(TestEnvironment::DataFolder() + QStringLiteral("links"));
        QVERIFY(!links.exists() || links.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    }

    void renamePSReplacesAnOldBackup_data()
    {
        QTest::addColumn<bool>("combine");
        QTest::newRow("one output each") << false;
        QTest::newRow("combined") << true;
    }

    // With RenamePS, each selected PostScript file becomes its .bak, replacing an older backup of
    // the same name. Pictures and work files are not renamed, and this holds both with and without
    // combining.
    void renamePSReplacesAnOldBackup()
    {
        QFETCH(bool, combine);
        const QString png = Picture("p.png", QSize(40, 30));
        const QString ps = PostScript("x.ps", {"X"});
        const QString prn = PostScript("y.prn", {"Y"});
        // An older backup with different bytes; it must end up holding x.ps's bytes.
        TestFiles::WriteFile(ps + ".bak", "an older backup");
        // The byte contents are kept to compare with the backups, since the original files are
        // gone after the rename.
        const QByteArray psBytes = StampOf(ps).bytes, prnBytes = StampOf(prn).bytes;
        const Stamp pngBefore = StampOf(png);
        ProgramState s = StateFor({png, ps, prn});
        s.RenamePS = true;
        s.CombineOutput = combine;

        TestRunWindow w;
        ButtonStartClick(s, w);

        QVERIFY(!QFileInfo::exists(ps));
        QVERIFY(!QFileInfo::exists(prn));
        QCOMPARE(StampOf(ps + ".bak").bytes, psBytes);
        QCOMPARE(StampOf(prn + ".bak").bytes, prnBytes);
        // Pictures and work files are no PostScript inputs of the user's.
        QVERIFY(StampOf(png) == pngBefore);
        QVERIFY(!QFileInfo::exists(png + ".bak"));
        // The picture's work file p.ps is not given a backup either.
        QVERIFY(!QFileInfo::exists(Path("p.ps.bak")));
        // The log reports the rename of x.ps as successful.
        QVERIFY(TestFiles::LogMessages().contains("Rename to bak: " + ps + " - True"));
        // A combined output is named after the picture selected first, so x.pdf exists only when
        // each file gets its own output.
        QCOMPARE(QFileInfo::exists(Path("x.pdf")), !combine);
        QVERIFY(QFileInfo::exists(Path("p.pdf")));
    }

    // A backup the user selected is the user's file like any other: the
    // PostScript file keeps its name rather than replace it.
    void selectedBackupIsNotReplaced()
    {
        // The selected x.ps.bak is a second input, so renaming x.ps to it would destroy a selected
        // file.
        const QString ps = PostScript("x.ps", {"X"});
        const QString bak = ps + ".bak";
        TestFiles::WriteFile(bak, "the user's own backup");
        const Stamp psBefore = StampOf(ps), bakBefore = StampOf(bak);
        ProgramState s = StateFor({ps, bak});
        s.RenamePS = true;

        TestRunWindow w;
        ButtonStartClick(s, w);

        QVERIFY(StampOf(ps) == psBefore);
        QVERIFY(StampOf(bak) == bakBefore);
        // The log records the rename as not done, and x.ps is still converted.
        QVERIFY(TestFiles::LogMessages().contains("Rename to bak: " + ps + " - False"));
        QVERIFY(QFileInfo::exists(Path("x.pdf")));
    }

    void outputGoesIntoAFolderWithABlank_data()
    {
        QTest::addColumn<bool>("combine");
        QTest::newRow("one output each") << false;
        QTest::newRow("combined") << true;
    }

    // Inputs and output folder both have blanks in their names. The outputs must land in the
    // output folder with the inputs' names, and none may land beside the inputs.
    void outputGoesIntoAFolderWithABlank()
    {
        QFETCH(bool, combine);
        QDir().mkpath(Path("in put"));
        QDir().mkpath(Path("out put"));
        const QString doc = Path("in put/my letter.docx");
        TestFiles::WriteFile(doc, "a document\n");
        const QString png = Path("in put/holiday photo.png");
        WritePicture(png, QSize(40, 30));
        const QString ps = Path("in put/print out.ps");
        WritePostScript(ps, {"Print"});
        ProgramState s = StateFor({doc, png, ps});
        s.OutputDir = Path("out put");
        s.CombineOutput = combine;

        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        QVERIFY2(r.Failures.isEmpty(), qPrintable(r.Failures.join('\n')));
        // Sorted by name, so the expected lists are in name order too.
        QStringList outputs = QDir(Path("out put")).entryList(QDir::Files, QDir::Name);
        const QStringList expected =
            combine ? QStringList{"my letter.pdf"} : QStringList{"holiday photo.pdf", "my letter.pdf", "print out.pdf"};
        QCOMPARE(outputs, expected);
        if (combine)
            QCOMPARE(PdfCheck::PdfPages(Path("out put/my letter.pdf")), 3);
        // Nothing was written beside the inputs.
        QVERIFY(QDir(Path("in put")).entryList({"*.pdf"}, QDir::Files).isEmpty());
    }

    void combinedOutputFollowsTheSelectionOrder_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("pages");  // text of each page; empty: the picture
        QTest::addColumn<QStringList>("bookmarks");  // title@page, one per file
        // Named after the file selected first; a PostScript file selected
        // first keeps its own title, anything else gives the output's name.
        QTest::newRow("print file first") << QStringList{"second.prn", "pic.png", "first.ps"} << "second.pdf"
                                          << "second" << QStringList{"Second", "", "First A", "First B"}
                                          << QStringList{"second@1", "pic@2", "first@3"};
        QTest::newRow("PostScript file first") << QStringList{"first.ps", "second.prn", "pic.png"} << "first.pdf"
                                               << "First title" << QStringList{"First A", "First B", "Second", ""}
                                               << QStringList{"first@1", "second@3", "pic@4"};
        QTest::newRow("picture first") << QStringList{"pic.png", "first.ps", "second.prn"} << "pic.pdf"
                                       << "pic" << QStringList{"", "First A", "First B", "Second"}
                                       << QStringList{"pic@1", "first@2", "second@4"};
    }

    // Three files are listed in one order but selected in another. The combined PDF must follow
    // the selection order for its pages, bookmarks, name and title, without rewriting the inputs
    // to set that title.
    void combinedOutputFollowsTheSelectionOrder()
    {
        QFETCH(QStringList, order);
        QFETCH(QString, output);
        QFETCH(QString, title);
        QFETCH(QStringList, pages);
        QFETCH(QStringList, bookmarks);
        const QString first = PostScript("first.ps", {"First A", "First B"}, "First title");
        const QString second = PostScript("second.prn", {"Second"}, "Second title");
        const QString pic = Picture("pic.png", QSize(40, 30));
        const Stamp firstBefore = StampOf(first), secondBefore = StampOf(second);
        // The list shows the files in its own order; the order of selection
        // is what counts.
        ProgramState s = StateFor({pic, second, first});
        // The order StateFor set is replaced by the row's order of selection.
        s.SelectionOrder.clear();
        for (const QString& name : order)
            s.SelectionOrder << Path(name);
        s.CombineOutput = true;

        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        QVERIFY2(r.Failures.isEmpty(), qPrintable(r.Failures.join('\n')));
        QVERIFY2(EndsWithSuccess(3), qPrintable(AllMessages()));
        const QString pdf = Path(output);
        QCOMPARE(PdfCheck::PdfPages(pdf), int(pages.size()));
        for (int i = 0; i < pages.size(); ++i) {
            // Each page's text is compared with the row; an empty entry marks the picture's page,
            // which must carry exactly one image while the text pages carry none.
            QCOMPARE(PdfCheck::PdfText(pdf, i + 1), pages[i]);
            QCOMPARE(PdfCheck::PdfImagesOnPage(pdf, i + 1), pages[i].isEmpty() ? 1 : 0);
        }
        QCOMPARE(PdfCheck::PdfInfoField(pdf, "Title"), title);
        // One bookmark per selected file, titled after the file and pointing at its first page.
        QCOMPARE(PdfCheck::Outlines(pdf), bookmarks);
        // The title is given without rewriting the user's files.
        QVERIFY(StampOf(first) == firstBefore);
        QVERIFY(StampOf(second) == secondBefore);
        // Three inputs plus one output and nothing else: no work file and no rewritten copy is
        // left.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 4);
    }

    // Files that cannot be converted are reported by name in one dialog after the run; missing and
    // read-only files are dropped without a word, and no selected file is changed.
    void badInputIsReportedByNameAndNothingIsChanged()
    {
        const QString goodPng = Picture("photo.png", QSize(40, 30));
        const QString goodPs = PostScript("good.ps", {"Good"});
        const QString corrupt = Path("corrupt.jpg");
        // A file named corrupt.jpg whose contents the run cannot read as a picture; its failure
        // must say it cannot be read.
        TestFiles::WriteFile(corrupt, QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + QByteArray(300, 'x'));
        const QString empty = Path("empty.ps");
        // An empty PostScript file, expected to be reported as empty.
        TestFiles::WriteFile(empty, QByteArray());
        const QString text = Path("text.ps");
        // Plain text with a .ps name, which Ghostscript cannot convert.
        TestFiles::WriteFile(text, "Dear reader,\nthis is a letter and no PostScript at all.\n");
        // Written and selected, then removed after StateFor, so the run finds it missing.
        const QString gone = Picture("gone.png", QSize(40, 30));
        const QString readOnly = PostScript("readonly.ps", {"Read only"});
        // Read-only for owner and group; the run drops it without a message.
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        const QString unreadable = Picture("unreadable.png", QSize(40, 30));
        // Write-only, which only root can still read.
        QFile::setPermissions(unreadable, QFileDevice::WriteOwner);
        const QStringList files{goodPng, goodPs, corrupt, empty, text, gone, readOnly, unreadable};
        ProgramState s = StateFor(files);
        // RenamePS is on, so the converted good.ps gets its backup name while the failed files
        // keep theirs.
        s.RenamePS = true;
        QVERIFY(QFile::remove(gone));
        QMap<QString, Stamp> before;
        for (const QString& f : files)
            before.insert(f, StampOf(f));
        // Root reads any file; anyone else is refused the unreadable one.
        const bool root = ::geteuid() == 0;

        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        // One error dialog, after the run, naming every file that failed.
        const auto errors = Errors();
        QCOMPARE(errors.size(), 1);
        // The corrupt, empty and text files always fail, and the unreadable picture fails as well
        // unless the test runs as root.
        QStringList failed{corrupt, empty, text};
        if (!root)
            failed << unreadable;
        QCOMPARE(r.Failures.size(), failed.size());
        for (const QString& f : failed) {
            QVERIFY2(errors[0].message.contains(f + ": "), qPrintable(errors[0].message));
            // No PDF is left beside any failed input.
            QVERIFY(!QFileInfo::exists(QFileInfo(f).path() + '/' + QFileInfo(f).completeBaseName() + ".pdf"));
        }
        QVERIFY2(r.Failures.filter(corrupt).value(0).contains(QLatin1String("kann nicht gelesen werden")),
                 qPrintable(r.Failures.join('\n')));
        QVERIFY2(r.Failures.filter(text).value(0).contains(QLatin1String("Ghostscript")),
                 qPrintable(r.Failures.join('\n')));
        QVERIFY2(r.Failures.filter(empty).value(0).contains(QLatin1String("ist leer")),
                 qPrintable(r.Failures.join('\n')));
        // Dropped as the run drops them: without a word.
        QCOMPARE(r.Dropped, (QStringList{gone, readOnly}));
        QVERIFY(!AllMessages().contains(QLatin1String("gone.png")));
        QVERIFY(!AllMessages().contains(QLatin1String("readonly.ps")));
        // The others are converted and counted.
        const int converted = root ? 3 : 2;
        QVERIFY2(EndsWithSuccess(converted), qPrintable(AllMessages()));
        QVERIFY(QFileInfo::exists(Path("good.pdf")));
        QVERIFY(QFileInfo::exists(Path("photo.pdf")));
        QCOMPARE(QFileInfo::exists(Path("unreadable.pdf")), root);
        // The corrupt picture's work file does not remain.
        QVERIFY(!QFileInfo::exists(Path("corrupt.ps")));
        // No input changed; only the converted PostScript file got its
        // backup name, a failed one keeps its own.
        QCOMPARE(StampOf(goodPs + ".bak").bytes, before[goodPs].bytes);
        for (const QString& f : {goodPng, corrupt, empty, text, readOnly, unreadable})
            QVERIFY2(StampOf(f) == before[f], qPrintable(f));
    }

    void pictureThatDoesNotPrintIsReported_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("reason");
        QTest::newRow("printer writes nothing") << QString() << "ist leer";
        QTest::newRow("printer fails") << "The spooler stopped."
                                       << "The spooler stopped.";
    }

    // A printer that writes nothing, or fails at the end of the job, must make only the picture
    // fail, named by its own path. Its work file must be gone, and the PostScript file must still
    // convert.
    void pictureThatDoesNotPrintIsReported()
    {
        QFETCH(QString, failure);
        QFETCH(QString, reason);
        // Added to the single printer system and chosen by name through s.Printer below.
        PrinterSystem::Instance().AddPrinter(std::make_shared<SilentPrinter>(failure));
        const QString png = Picture("pic.png", QSize(40, 30));
        const QString ps = PostScript("other.ps", {"Other"});
        ProgramState s = StateFor({png, ps});
        s.Printer = QStringLiteral("Silent printer");

        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        QCOMPARE(r.Failures.size(), 1);
        // The failure starts with the picture's path and carries the row's reason.
        QVERIFY2(r.Failures[0].startsWith(png + ": ") && r.Failures[0].contains(reason), qPrintable(r.Failures[0]));
        QVERIFY(!QFileInfo::exists(Path("pic.pdf")));
        QVERIFY(!QFileInfo::exists(Path("pic.ps")));
        QVERIFY(QFileInfo::exists(Path("other.pdf")));
        QVERIFY2(EndsWithSuccess(1), qPrintable(AllMessages()));
    }

    // A combined job that fails because of one input counts none of its files, even the picture
    // that alone would convert, and shows no success message.
    void failedCombinedJobCountsNothing()
    {
        const QString png = Picture("pic.png", QSize(40, 30));
        const QString text = Path("text.ps");
        TestFiles::WriteFile(text, "no PostScript here\n");
        const Stamp textBefore = StampOf(text);
        ProgramState s = StateFor({png, text});
        s.CombineOutput = true;

        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        QCOMPARE(r.SuccessCount, 0);
        QVERIFY(!HasSuccessMessage());
        const auto errors = Errors();
        QCOMPARE(errors.size(), 1);
        // The error names the text file that broke the job.
        QVERIFY2(errors[0].message.contains(text), qPrintable(errors[0].message));
        // The picture's work file is removed even though the job failed.
        QVERIFY(!QFileInfo::exists(Path("pic.ps")));
        QVERIFY(StampOf(text) == textBefore);
    }

    void sameNamedFilesNeverReplaceEachOther_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("combine");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("converted");
        // The document's work file takes a free name; its output a.pdf is
        // then written, and the PostScript file's would replace it.
        QTest::newRow("document beside its PostScript file")
            << QStringList{"a.docx", "a.ps"} << false << int(ofPDF) << "a.ps"
            << "Die Ausgabedatei" << 1;
        QTest::newRow("two pictures of one name") << QStringList{"b.png", "b.jpg"} << false << int(ofPDF) << "b.jpg"
                                                  << "Die Ausgabedatei" << 1;
        // Combined, each picture has a work file of its own.
        QTest::newRow("two pictures of one name, combined") << QStringList{"b.png", "b.jpg"} << true << int(ofPDF) << ""
                                                            << "" << 2;
        // Page 1 of c.ps would be written as c1.jpg.
        QTest::newRow("output named like a selected picture")
            << QStringList{"c.ps", "c1.jpg"} << false << int(ofJPEG) << "c.ps"
            << "Die Ausgabedatei" << 1;
    }

    // Each row selects files whose outputs or work files would share a name. The later output must
    // be refused with the "Die Ausgabedatei" reason rather than replace a file, and every input
    // must stay unchanged.
    void sameNamedFilesNeverReplaceEachOther()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, combine);
        QFETCH(int, format);
        QFETCH(QString, failing);
        QFETCH(QString, reason);
        QFETCH(int, converted);
        QStringList files;
        for (const QString& name : names) {
            if (name.endsWith(".docx"))
                files << Document(name);
            else if (name.endsWith(".ps"))
                files << PostScript(name, {"PostScript"});
            else
                files << Picture(name, QSize(40, 30));
        }
        QMap<QString, Stamp> before;
        for (const QString& f : files)
            before.insert(f, StampOf(f));
        ProgramState s = StateFor(files);
        s.CombineOutput = combine;
        s.OutputFormat = uint8_t(format);

        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        // At most one failure, and none in the combined row.
        QCOMPARE(r.Failures.size(), failing.isEmpty() ? 0 : 1);
        if (!failing.isEmpty())
            QVERIFY2(r.Failures[0].startsWith(Path(failing) + ": " + reason), qPrintable(r.Failures[0]));
        QCOMPARE(r.SuccessCount, converted);
        for (const QString& f : files)
            QVERIFY2(StampOf(f) == before[f], qPrintable(f));
    }

    // The losses users met: a file of theirs replaced by an output or a work
    // file. Every file that was there before the run is compared byte for
    // byte afterwards; only the files named in "made" are new.
    void filesOfTheUserAreNeverChanged_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("unselected");  // the user's own files beside them
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("combine");
        QTest::addColumn<bool>("delPS");
        QTest::addColumn<QString>("failing");  // the source reported, "" for none
        QTest::addColumn<QString>("named");  // the file its message names
        QTest::addColumn<int>("converted");
        QTest::addColumn<QStringList>("made");
        // The combined output would be named contract.pdf after the refused file selected first
        // and so replace it; the whole job is refused and nothing is made.
        QTest::newRow("combined, a refused contract.pdf selected first")
            << QStringList{"contract.pdf", "a.ps", "b.ps"} << QStringList{} << int(ofPDF) << true << true
            << "contract.pdf"
            << "contract.pdf" << 0 << QStringList{};
        // scan.ps would become scan.tif, the selected scan, so scan.ps fails naming scan.tif; the
        // refused scan itself converts nothing, so 0.
        QTest::newRow("TIFF output named like the selected scan")
            << QStringList{"scan.tif", "scan.ps"} << QStringList{} << int(ofTIFF) << false << true << "scan.ps"
            << "scan.tif" << 0 << QStringList{};
        // Page 2 of scan.ps would be scan2.jpg: the whole output is refused,
        // page 1 included.
        QTest::newRow("JPEG page 2 named like a selected picture")
            << QStringList{"scan.ps", "scan2.jpg"} << QStringList{} << int(ofJPEG) << false << true << "scan.ps"
            << "scan2.jpg" << 1 << QStringList{"scan21.jpg"};
        // The picture's work file cannot take the name photo.ps; with DelPS on it is deleted, so
        // only photo.pdf is new.
        QTest::newRow("picture beside the user's own PostScript file")
            << QStringList{"photo.png"} << QStringList{"photo.ps"} << int(ofPDF) << false << true << ""
            << "" << 1 << QStringList{"photo.pdf"};
        // With work files kept, the free name photo~1.ps remains.
        QTest::newRow("picture beside the user's own PostScript file, work files kept")
            << QStringList{"photo.png"} << QStringList{"photo.ps"} << int(ofPDF) << false << false << ""
            << "" << 1 << QStringList{"photo.pdf", "photo~1.ps"};
        // letter.ps and letter~1.ps both exist, so the work file becomes letter~2.ps.
        QTest::newRow("document beside the user's own PostScript files")
            << QStringList{"letter.docx"} << QStringList{"letter.ps", "letter~1.ps"} << int(ofPDF) << false << false
            << ""
            << "" << 1 << QStringList{"letter.pdf", "letter~2.ps"};
        // Combined into photo.pdf, named after the picture selected first; both files count.
        QTest::newRow("combined picture beside the user's own PostScript file")
            << QStringList{"photo.png", "a.ps"} << QStringList{"photo.ps"} << int(ofPDF) << true << true << ""
            << "" << 2 << QStringList{"photo.pdf"};
    }

    // Every file present before the run, selected or not, must be byte for byte the same
    // afterwards, and the only new files must be exactly those the row lists under made.
    void filesOfTheUserAreNeverChanged()
    {
        QFETCH(QStringList, selected);
        QFETCH(QStringList, unselected);
        QFETCH(int, format);
        QFETCH(bool, combine);
        QFETCH(bool, delPS);
        QFETCH(QString, failing);
        QFETCH(QString, named);
        QFETCH(int, converted);
        QFETCH(QStringList, made);
        QStringList files;
        for (const QString& name : selected) {
            if (name.endsWith(".ps"))
                files << PostScript(name, {name + " one", name + " two"});
            else if (name.endsWith(".png") || name.endsWith(".jpg"))
                files << Picture(name, QSize(40, 30));
            else if (name.endsWith(".docx"))
                files << Document(name);
            else {
                // Other extensions, such as .pdf and .tif, are written as plain user files and
                // selected as they are.
                files << Path(name);
                TestFiles::WriteFile(Path(name), "the user's own " + name.toUtf8());
            }
        }
        // Unselected PostScript files beside the inputs, under the names a work file would
        // otherwise take.
        for (const QString& name : unselected)
            TestFiles::WriteFile(Path(name), "%!PS\n% the user's own PostScript file\nshowpage\n");
        const QMap<QString, Stamp> before = FilesBelow(m_dir->path());
        ProgramState s = StateFor(files);
        s.OutputFormat = uint8_t(format);
        s.CombineOutput = combine;
        s.DelPS = delPS;

        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        QCOMPARE(r.Failures.size(), failing.isEmpty() ? 0 : 1);
        if (!failing.isEmpty()) {
            // The failure starts with the source and names the file its output would have
            // replaced.
            QVERIFY2(r.Failures[0].startsWith(Path(failing) + ": ") && r.Failures[0].contains(Path(named)),
                     qPrintable(r.Failures[0]));
        }
        QCOMPARE(r.SuccessCount, converted);
        QCOMPARE(HasSuccessMessage(), converted > 0);
        const QMap<QString, Stamp> after = FilesBelow(m_dir->path());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
        QStringList added;
        // Every path not in the earlier snapshot is new, compared by file name only.
        for (const QString& path : after.keys()) {
            if (!before.contains(path))
                added << QFileInfo(path).fileName();
        }
        added.sort();
        made.sort();
        QCOMPARE(added, made);
        for (const QString& name : std::as_const(made)) {
            if (name.endsWith(".ps"))
                QCOMPARE(ModeOf(Path(name)).left(4), QStringLiteral("0600"));
        }
    }

    // A shared work folder (as /tmp is), where someone else planted a link
    // under the work file's name and a file under another, and where a work
    // file is swapped for a link while the run goes on: nothing outside what
    // the run made is read, written or deleted.
    void sharedWorkFolderWithPlantedFiles_data()
    {
        QTest::addColumn<bool>("delPS");
        QTest::addColumn<bool>("swap");
        QTest::newRow("work files deleted") << true << false;
        QTest::newRow("work files kept") << false << false;
        QTest::newRow("work file swapped for a link during the run") << true << true;
    }

    // Work files go into a shared folder that holds a planted link and a planted file, and
    // optionally one work file is swapped for a link mid-run. Both files must still convert, the
    // work files must have mode 0600, and nothing outside what the run made may change.
    void sharedWorkFolderWithPlantedFiles()
    {
        QFETCH(bool, delPS);
        QFETCH(bool, swap);
        const QString shared = Path("shared");
        QVERIFY(QDir().mkpath(shared));
        // Not sticky: others may even rename what lies there.
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 0777) == 0);
        const QString victim = Path("victim.txt");
        TestFiles::WriteFile(victim, "a file the link points to");
        // A link under the picture's default work file name, pointing at a file of the user's.
        QVERIFY(QFile::link(victim, shared + "/photo.ps"));
        // A world-writable PostScript file under the document's default work file name.
        const QString planted = shared + "/letter.ps";
        TestFiles::WriteFile(planted, "%!PS\n% planted to read along\n");
        QVERIFY(::chmod(QFile::encodeName(planted).constData(), 0666) == 0);
        // As root the planted file is handed to nobody, so that it belongs to someone else as it
        // would in a real shared folder.
        if (::geteuid() == 0) {
            if (const passwd* nobody = ::getpwnam("nobody"))
                QVERIFY(::chown(QFile::encodeName(planted).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
        }
        const QString png = Picture("photo.png", QSize(40, 30));
        const QString doc = Document("letter.docx");
        const QMap<QString, Stamp> before = FilesBelow(m_dir->path());
        ProgramState s = StateFor({doc, png});
        // The run's work files go into the shared folder rather than beside the inputs.
        s.UsePSDir = true;
        s.PSDir = shared;
        s.DelPS = delPS;
        // One worker: a work file is finished, its job over, when the run
        // next handles events.
        s.Jobs = 1;

        // While the run goes on, every work file it made is the user's alone.
        QStringList modes;
        TestRunWindow w;
        bool swapped = false;
        // Called whenever the run handles events; it records the mode and owner of every regular
        // file in the folder, leaving out the planted file and any link.
        w.onEvents = [&] {
            for (const QFileInfo& f : QDir(shared).entryInfoList(QDir::Files | QDir::System | QDir::Hidden)) {
                const QString path = f.absoluteFilePath();
                if (path != planted && !f.isSymLink())
                    modes << f.fileName() + ' ' + ModeOf(path);
            }
            // What someone else could do in a folder that is not sticky:
            // move the finished work file away and put a link in its place.
            const QString work = shared + "/letter~1.ps";
            // Done once, as soon as the document's work file letter~1.ps exists: it is moved to
            // moved.ps and a link to victim.txt takes its place.
            if (swap && !swapped && QFileInfo(work).isFile()) {
                swapped = QFile::rename(work, shared + "/moved.ps") && QFile::link(victim, work);
            }
        };
        const ConversionReport r = ButtonStartClick(s, w);

        QVERIFY2(r.Failures.isEmpty(), qPrintable(r.Failures.join('\n')));
        QCOMPARE(r.SuccessCount, 2);
        // At least one event pass saw a work file.
        QVERIFY(!modes.isEmpty());
        for (const QString& m : std::as_const(modes)) {
            // moved.ps is excluded; every other recorded file must have mode 0600 and belong to
            // the test's own user.
            if (!m.startsWith(QLatin1String("moved.ps")))
                QVERIFY2(m.contains(QStringLiteral(" 0600 uid %1").arg(::geteuid())), qPrintable(m));
        }
        QCOMPARE(swapped, swap);
        const QMap<QString, Stamp> after = FilesBelow(m_dir->path());
        // victim.txt and the planted file are unchanged, even when a link to the victim took the
        // work file's place.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
        // The planted link was left in place and was not replaced.
        QCOMPARE(QFile::symLinkTarget(shared + "/photo.ps"), victim);
        QVERIFY(PdfCheck::PdfPages(Path("photo.pdf")) == 1 && PdfCheck::PdfPages(Path("letter.pdf")) == 1);
        QStringList left = QDir(shared).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
        // The planted link and file always remain. Kept work files add letter~1.ps and photo~1.ps,
        // while after a swap the link at letter~1.ps and moved.ps remain, because the run does not
        // delete what it did not make.
        QStringList expected{"letter.ps", "photo.ps"};
        if (!delPS)
            expected << "letter~1.ps"
                     << "photo~1.ps";
        if (swap)
            expected << "letter~1.ps"
                     << "moved.ps";
        expected.sort();
        QCOMPARE(left, expected);
        if (swap)
            QCOMPARE(QFile::symLinkTarget(shared + "/letter~1.ps"), victim);
        else if (!delPS)
            QCOMPARE(ModeOf(shared + "/photo~1.ps").left(4), QStringLiteral("0600"));
    }

    // Ghostscript takes the first "=" of an option for the end of its name;
    // no name the user may choose reaches it that way.
    void namesWithEqualsSignsWork_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("outputDir");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("combine");
        QTest::addColumn<QStringList>("outputs");
        QTest::newRow("picture x=y.jpg") << QStringList{"x=y.jpg"} << "" << int(ofPDF) << false
                                         << QStringList{"x=y.pdf"};
        QTest::newRow("PostScript file in dir=1")
            << QStringList{"dir=1/a.ps"} << "" << int(ofPDF) << false << QStringList{"dir=1/a.pdf"};
        QTest::newRow("picture in dir=1")
            << QStringList{"dir=1/p.png"} << "" << int(ofPDF) << false << QStringList{"dir=1/p.pdf"};
        QTest::newRow("output folder out=2") << QStringList{"a.ps", "p.png"} << "out=2" << int(ofPDF) << false
                                             << QStringList{"out=2/a.pdf", "out=2/p.pdf"};
        QTest::newRow("JPEG pages into out=2")
            << QStringList{"a.ps"} << "out=2" << int(ofJPEG) << false << QStringList{"out=2/a1.jpg", "out=2/a2.jpg"};
        QTest::newRow("TIFF into out=2") << QStringList{"x=y.jpg"} << "out=2" << int(ofTIFF) << false
                                         << QStringList{"out=2/x=y.tif"};
        QTest::newRow("combined into out=2")
            << QStringList{"a.ps", "x=y.jpg"} << "out=2" << int(ofPDF) << true << QStringList{"out=2/a.pdf"};
    }

    // Names with "=" in the input file, its folder or the output folder must still convert, with
    // outputs under those names and no work file left anywhere below the test folder.
    void namesWithEqualsSignsWork()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, outputDir);
        QFETCH(int, format);
        QFETCH(bool, combine);
        QFETCH(QStringList, outputs);
        QStringList files;
        for (const QString& name : selected) {
            // Creates the parent folder for names such as dir=1/a.ps.
            QDir().mkpath(QFileInfo(Path(name)).path());
            files << (name.endsWith(".ps") ? PostScript(name, {"Page one", "Page two"}) : Picture(name, QSize(40, 30)));
        }
        // A separate folder for work files, given as PSDir.
        QDir().mkpath(Path("work"));
        if (!outputDir.isEmpty())
            QDir().mkpath(Path(outputDir));
        ProgramState s = StateFor(files);
        s.PSDir = Path("work");
        s.OutputDir = outputDir.isEmpty() ? QString() : Path(outputDir);
        s.OutputFormat = uint8_t(format);
        s.CombineOutput = combine;

        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        QVERIFY2(r.Failures.isEmpty(), qPrintable(r.Failures.join('\n')));
        QVERIFY2(EndsWithSuccess(int(selected.size())), qPrintable(AllMessages()));
        QStringList made;
        // Every path below the test folder that is not a selected input, relative to the folder.
        // FilesBelow's sorted keys put them in name order, so any leftover work file would show up
        // here too.
        for (const QString& path : FilesBelow(m_dir->path()).keys()) {
            const QString name = path.mid(m_dir->path().size() + 1);
            if (!selected.contains(name))
                made << name;
        }
        QCOMPARE(made, outputs);
        // A PDF output must have at least one page.
        if (format == ofPDF)
            QVERIFY(PdfCheck::PdfPages(Path(outputs[0])) > 0);
    }

    // A failure is reported with the user's file, never with the work file
    // the user never saw.
    void ghostscriptFailureNamesThePicture()
    {
        // The printer writes text that is not PostScript, so Ghostscript fails on the picture's
        // work file.
        PrinterSystem::Instance().AddPrinter(std::make_shared<SilentPrinter>(QString(), "this is no PostScript\n"));
        const QString jpg = Picture("x=y.jpg", QSize(40, 30));
        ProgramState s = StateFor({jpg});
        s.Printer = QStringLiteral("Silent printer");

        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        QCOMPARE(r.Failures.size(), 1);
        // The failure starts with the picture's path and names the picture again in the
        // Ghostscript message.
        QVERIFY2(r.Failures[0].startsWith(jpg + ": Ghostscript konnte die Datei " + jpg + " nicht umwandeln"),
                 qPrintable(r.Failures[0]));
        // The text xy.ps must not appear in the failure.
        QVERIFY2(!r.Failures[0].contains(QLatin1String("xy.ps")), qPrintable(r.Failures[0]));
        // Only the input is left; the work file and any partial output are gone.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"x=y.jpg"});
    }
};

KALVINORA_TEST_MAIN(TestConversionRun)
#include "TestConversionRun.moc"
