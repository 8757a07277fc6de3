/*
 * Integration tests drive the office automation interface against one LibreOffice process,
 * connected in initTestCase; later tests compare its pid to prove that same instance survives.
 * Each test copies fixtures into its own subfolder of a temporary directory. It opens them by bare
 * file name after setting the open directory, prints to a PostScript file and closes them. The
 * helpers then check the PostScript header, the extracted text and a Ghostscript rendering. QtTest
 * runs the slots in declaration order, so tests that change shared office state restore it, and
 * the Word section test comes last because it quits the office.
 */
#include "support/PdfCheck.h"
#include "support/ProcessCheck.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "core/ProgramState.h"
#include "engine/WordAutomation.h"
#include "engine/WorkPaths.h"
#include "platform/PrinterSystem.h"
#include "platform/SystemPaths.h"
#include "platform/office/LibreOfficeApplication.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

// The document application on a real LibreOffice. The office is started
// once for the whole executable and every test works with that instance.
namespace {

// The first page as Ghostscript draws it.
QImage Render(const QString& ps)
{
    // The PNG is written beside the PostScript file under a fixed suffix and deleted once loaded,
    // so repeated renders of one file reuse the same name.
    const QString png = ps + QStringLiteral(".check.png");
    // Only page one is drawn, at 50 dpi in 24-bit colour, which keeps images small while still
    // letting two renders be compared pixel for pixel.
    const int code = PdfCheck::Run(QStringLiteral("gs"),
                                   {QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                                    QStringLiteral("-q"), QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-r50"),
                                    QStringLiteral("-dFirstPage=1"), QStringLiteral("-dLastPage=1"),
                                    QStringLiteral("-sOutputFile=") + png, ps})
                         .exitCode;
    QImage image(png);
    QFile::remove(png);
    // A nonzero Ghostscript exit code yields a null image even if a PNG was partly written, so
    // callers only need to test isNull.
    return code == 0 ? image : QImage();
}

// The header comments of a PostScript file, up to "%%EndComments".
QStringList HeaderLines(const QString& ps)
{
    QFile f(ps);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    while (!f.atEnd()) {
        // Lines are trimmed, so the DSC keys matched later compare equal whether the file ends
        // lines with LF or CR LF.
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        lines << line;
        // The line holding %%EndComments is kept in the list, and a file without it stops being
        // read after 101 lines.
        if (line.startsWith(QLatin1String("%%EndComments")) || lines.size() > 100)
            break;
    }
    return lines;
}

// SHA-256 of the whole file, taken before and after a print to show the document bytes did not
// change.
QByteArray Hash(const QString& path)
{
    return QCryptographicHash::hash(TestFiles::ReadFile(path), QCryptographicHash::Sha256);
}

// On Linux /proc/<pid>/exe links to the running executable; the result is empty when the process
// is gone or the link cannot be read.
QString ProcessProgram(qint64 pid) { return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget(); }

// The fixtures hold these sentences on separate pages, so comparing their positions in the
// extracted text reveals the printed page order.
const QString kPageOne = QStringLiteral("Kalvinora fixture page one: the quick brown fox.");
const QString kPageTwo = QStringLiteral("Kalvinora fixture page two: jumps over the lazy dog.");

}  // namespace

class TestLibreOffice : public QObject {
    Q_OBJECT

private:
    // Holds every copied fixture and every output file; QTemporaryDir removes it with the test
    // object.
    QTemporaryDir m_dir;
    std::shared_ptr<OfficeApplication> m_app;
    // Recorded once in initTestCase; later tests compare against it to show the office was never
    // restarted.
    qint64 m_pid = -1;

    // An empty folder means the temporary root, e.g. Copy("fixture.rtf", "reverse") gives
    // <tmp>/reverse/fixture.rtf.
    QString Copy(const QString& fixture, const QString& folder = QString())
    {
        const QString dir = folder.isEmpty() ? m_dir.path() : m_dir.filePath(folder);
        QDir().mkpath(dir);
        const QString target = dir + '/' + fixture;
        // QFile::copy will not overwrite an existing file, so the old target is removed first and
        // each data row starts from the fixture as shipped.
        QFile::remove(target);
        QFile::copy(TestEnvironment::FixturePath(QStringLiteral("office/") + fixture), target);
        return target;
    }

    // Opens, prints and closes one document; returns the PostScript file.
    QString Print(const QString& path)
    {
        const QFileInfo info(path);
        // DocumentsOpen takes a name relative to the file-open directory, so the directory must be
        // set before opening.
        m_app->ChangeFileOpenDirectory(info.path());
        auto doc = m_app->DocumentsOpen(info.fileName());
        // completeBaseName drops only the last suffix, so fixture.docx prints to fixture.ps in the
        // same folder.
        const QString ps = info.path() + '/' + info.completeBaseName() + QStringLiteral(".ps");
        doc->PrintOut(false, ps, 0, 1, 0, true);
        doc->Close(false);
        return ps;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_app = LibreOfficeApplication::Connect(TestEnvironment::DataFolder());
        m_pid = static_cast<LibreOfficeApplication*>(m_app.get())->ProcessId();
        QVERIFY(ProcessCheck::Exists(m_pid));
        // Requires the pid to belong to the soffice.bin binary itself, and prints the actual link
        // target when it does not.
        QVERIFY2(ProcessProgram(m_pid).endsWith(QLatin1String("soffice.bin")), qPrintable(ProcessProgram(m_pid)));
        QCOMPARE(m_app->DocumentsCount(), 0);
        // A fresh connection must start on the system default printer.
        QCOMPARE(m_app->ActivePrinter(), PrinterSystem::Instance().DefaultPrinterName());
    }

    void printsEveryWordFormat_data()
    {
        QTest::addColumn<QString>("fixture");
        // One row per extension; the test puts each into its own folder, so the leftover-file
        // check sees only that format's files.
        for (const char* ext : {"docx", "doc", "rtf", "dot", "dotx", "docm", "dotm"})
            QTest::newRow(ext) << QStringLiteral("fixture.") + QLatin1String(ext);
    }

    void printsEveryWordFormat()
    {
        QFETCH(QString, fixture);
        // e.g. fixture.dotm is copied into formats-dotm.
        const QString folder = QStringLiteral("formats-") + QFileInfo(fixture).suffix();
        const QString path = Copy(fixture, folder);
        const QByteArray before = Hash(path);

        m_app->ChangeFileOpenDirectory(QFileInfo(path).path());
        auto doc = m_app->DocumentsOpen(fixture);
        QCOMPARE(doc->FullName(), path);
        QCOMPARE(m_app->DocumentsCount(), 1);
        // Documents are numbered from 1, and the only open document must be the one just opened
        // under its absolute path.
        QCOMPARE(m_app->DocumentsItem(1)->FullName(), path);
        const QString ps = m_dir.filePath(folder + QStringLiteral("/fixture.ps"));
        doc->PrintOut(false, ps, 0, 1, 0, true);
        doc->Close(false);
        QCOMPARE(m_app->DocumentsCount(), 0);

        const QStringList header = HeaderLines(ps);
        QVERIFY2(!header.isEmpty() && header.first().startsWith(QLatin1String("%!PS-Adobe-3.0")),
                 qPrintable(header.join('\n')));
        // The title must be the plain file name, e.g. "%%Title: fixture.docx", and the check below
        // allows exactly one title line.
        QVERIFY2(header.contains(QStringLiteral("%%Title: ") + fixture), qPrintable(header.join('\n')));
        QVERIFY2(header.contains(QStringLiteral("%%For: ") + platform::UserName()), qPrintable(header.join('\n')));
        // Exactly one Creator line with a non-blank value must be present.
        QCOMPARE(header.filter(QRegularExpression(QStringLiteral("^%%Creator: \\S"))).size(), 1);
        QCOMPARE(header.filter(QRegularExpression(QStringLiteral("^%%Title:"))).size(), 1);

        const QString text = PdfCheck::TextOfPostScript(ps);
        QVERIFY2(text.contains(kPageOne) && text.contains(kPageTwo), qPrintable(text));
        // Page one before page two means natural order; the reverse test below expects the
        // opposite.
        QVERIFY(text.indexOf(kPageOne) < text.indexOf(kPageTwo));

        // The document is read, never written, and nothing is left beside it.
        QCOMPARE(Hash(path), before);
        // Hidden files are listed too, so dot-named lock or backup files would also make the
        // comparison fail.
        QStringList left = QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QStringList expected{fixture, QStringLiteral("fixture.ps")};
        expected.sort();
        QCOMPARE(left, expected);

        // The pid is unchanged after every format row.
        QCOMPARE(static_cast<LibreOfficeApplication*>(m_app.get())->ProcessId(), m_pid);
    }

    void workFileIsPlainTextForTheHeaderRewrite()
    {
        // A document with pictures brings image data into the work file, which the byte checks
        // below then cover as well.
        const QString ps = Print(Copy(QStringLiteral("pictures.docx"), QStringLiteral("text")));
        QFile f(ps);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray data = f.readAll();
        f.close();
        // The header rewrite reads lines of text: an end-of-file character
        // or a bare carriage return would cut or change the file.
        QVERIFY(!data.contains('\x1a'));
        QVERIFY(!data.contains('\r'));
        // Every byte must be 7-bit ASCII.
        for (char c : data)
            QVERIFY2(uchar(c) < 0x80, "the work file holds 8-bit data");
        // The render of the untouched file is the reference for the rewritten one.
        const QImage before = Render(ps);
        QVERIFY(!before.isNull());

        // The rewrite writes CR LF line ends: the file must print the same,
        // pictures included.
        data.replace("\n", "\r\n");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
        f.close();
        // QImage equality is pixel-exact, so any picture damaged by the new line ends shows up
        // here.
        QCOMPARE(Render(ps), before);
        QVERIFY(PdfCheck::TextOfPostScript(ps).contains(QStringLiteral("Kalvinora fixture with pictures.")));
    }

    void printReverseReversesThePages()
    {
        // Print order is office-wide state, so it is switched back straight after printing, before
        // any check could fail and leave later tests printing in reverse.
        m_app->SetPrintReverse(true);
        const QString ps = Print(Copy(QStringLiteral("fixture.rtf"), QStringLiteral("reverse")));
        m_app->SetPrintReverse(false);
        QVERIFY(!m_app->PrintReverse());
        const QString text = PdfCheck::TextOfPostScript(ps);
        QVERIFY2(text.contains(kPageOne) && text.contains(kPageTwo), qPrintable(text));
        QVERIFY(text.indexOf(kPageTwo) < text.indexOf(kPageOne));
    }

    void notADocumentIsRefusedClearly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QByteArray garbage;
        // A fixed seed gives the same 4000 pseudo-random bytes on every run; taking the top byte
        // of each step avoids the short-period low bits of this kind of generator.
        quint32 x = 12345;
        for (int i = 0; i < 4000; ++i) {
            x = x * 1103515245u + 12345u;
            garbage += char(x >> 24);
        }
        QTest::newRow("random bytes named .docx")
            << QStringLiteral("broken.docx") << garbage << QStringLiteral("is not a Word document");
        QTest::newRow("plain text named .doc") << QStringLiteral("notes.doc") << QByteArray("just a line of text\n")
                                               << QStringLiteral("is not a Word document");
        QTest::newRow("empty file") << QStringLiteral("empty.rtf") << QByteArray() << QStringLiteral("is empty");
        // The "-" content marks a row whose file is never created.
        QTest::newRow("missing file") << QStringLiteral("missing.docx") << QByteArray("-")
                                      << QStringLiteral("does not exist");
    }

    void notADocumentIsRefusedClearly()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString dir = m_dir.filePath(QStringLiteral("bad"));
        QDir().mkpath(dir);
        const QString path = dir + '/' + name;
        if (content != "-") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        m_app->ChangeFileOpenDirectory(dir);
        QString message;
        // If nothing is thrown the message stays empty, and the QVERIFY2 below fails while
        // printing it.
        try {
            m_app->DocumentsOpen(name);
        } catch (const std::runtime_error& e) {
            message = QString::fromStdString(e.what());
        }
        // The error must carry both the full path and the row's reason, e.g. ".../bad/empty.rtf"
        // and "is empty".
        QVERIFY2(message.contains(path) && message.contains(reason), qPrintable(message));
        QCOMPARE(m_app->DocumentsCount(), 0);

        // The same office goes on with the next document.
        const QString ps = Print(Copy(QStringLiteral("fixture.doc"), QStringLiteral("after-bad")));
        QVERIFY(PdfCheck::TextOfPostScript(ps).contains(kPageOne));
        QCOMPARE(static_cast<LibreOfficeApplication*>(m_app.get())->ProcessId(), m_pid);
    }

    void expandingSubdocumentsBringsInTheLinkedParts()
    {
        // The part is copied beside the master, where the linked section is loaded from.
        const QString master = Copy(QStringLiteral("master.odt"), QStringLiteral("master"));
        Copy(QStringLiteral("part.odt"), QStringLiteral("master"));
        m_app->ChangeFileOpenDirectory(QFileInfo(master).path());
        auto doc = m_app->DocumentsOpen(QStringLiteral("master.odt"));
        // The master's stored text for the section must be replaced by the part's current text;
        // the last check shows the cached text is gone.
        doc->SetSubdocumentsExpanded(true);
        const QString ps = m_dir.filePath(QStringLiteral("master/master.ps"));
        doc->PrintOut(false, ps, 0, 1, 0, true);
        doc->Close(false);
        const QString text = PdfCheck::TextOfPostScript(ps);
        QVERIFY2(text.contains(QStringLiteral("Master text."))
                     && text.contains(QStringLiteral("Fresh subdocument text.")),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Stale cached text.")));
    }

    void printingIntoAMissingFolderFails()
    {
        const QString path = Copy(QStringLiteral("fixture.rtf"), QStringLiteral("nofolder"));
        m_app->ChangeFileOpenDirectory(QFileInfo(path).path());
        auto doc = m_app->DocumentsOpen(QStringLiteral("fixture.rtf"));
        // The "missing" folder is never created, so the print must throw and must not create the
        // file.
        const QString target = m_dir.filePath(QStringLiteral("nofolder/missing/fixture.ps"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, doc->PrintOut(false, target, 0, 1, 0, true));
        QVERIFY(!QFileInfo::exists(target));
        // The document stays open after the failed print and must still close cleanly.
        doc->Close(false);
        QCOMPARE(m_app->DocumentsCount(), 0);
    }

    void printerMustBeKnownToThePrinterLayer()
    {
        const QString before = m_app->ActivePrinter();
        QString message;
        try {
            // A name the printer layer does not know must be refused, and the message must quote
            // it.
            m_app->SetActivePrinter(QStringLiteral("Lab printer 7"));
        } catch (const std::runtime_error& e) {
            message = QString::fromStdString(e.what());
        }
        QVERIFY2(message.contains(QStringLiteral("\"Lab printer 7\"")), qPrintable(message));
        // A refused name leaves the active printer as it was.
        QCOMPARE(m_app->ActivePrinter(), before);

        // A lower-case name is accepted and read back in its canonical spelling.
        m_app->SetActivePrinter(PrinterSystem::BuiltInPrinterName().toLower());
        QCOMPARE(m_app->ActivePrinter(), PrinterSystem::BuiltInPrinterName());
        m_app->SetActivePrinter(before);
    }

    void connectingAgainAttachesToTheRunningOffice()
    {
        const QString path = Copy(QStringLiteral("fixture.docx"), QStringLiteral("attach"));
        m_app->ChangeFileOpenDirectory(QFileInfo(path).path());
        auto doc = m_app->DocumentsOpen(QStringLiteral("fixture.docx"));
        // Set through the first handle and read through the second below, so the setting must live
        // in the shared office.
        m_app->SetPrintReverse(true);

        // A second Connect attaches to the running process instead of starting a new one.
        auto second = LibreOfficeApplication::Connect(TestEnvironment::DataFolder());
        QCOMPARE(static_cast<LibreOfficeApplication*>(second.get())->ProcessId(), m_pid);
        QCOMPARE(second->DocumentsCount(), 1);
        QCOMPARE(second->DocumentsItem(1)->FullName(), path);
        QVERIFY(second->PrintReverse());
        // Dropping the second handle must leave the document and the office open for the first
        // handle.
        second.reset();

        m_app->SetPrintReverse(false);
        doc->Close(false);
        QCOMPARE(m_app->DocumentsCount(), 0);
    }

    // Last: the Word section as a run drives it, on the office that is
    // already running, ending with Quit.
    void wordSectionConvertsAndQuitsTheOffice()
    {
        ProgramState state;
        state.Printer = PrinterSystem::BuiltInPrinterName();
        // The output folder and the document folders below contain spaces.
        state.OutputDir = m_dir.filePath(QStringLiteral("out dir"));
        QDir().mkpath(state.OutputDir);
        const QStringList docs{Copy(QStringLiteral("fixture.docx"), QStringLiteral("my docs")),
                               Copy(QStringLiteral("fixture.doc"), QStringLiteral("my docs/doc")),
                               Copy(QStringLiteral("fixture.rtf"), QStringLiteral("my docs/rtf"))};
        int steps = 0;
        WordAutomation word(state, [&] { ++steps; });
        word.StartWord();
        for (const QString& doc : docs) {
            word.ConvertWordDocument(doc);
            // PSInput must have no spaces, yet its canonical path must equal the work file in the
            // spaced folder.
            QVERIFY2(!word.PSInput().contains(' '), qPrintable(word.PSInput()));
            const QString workFile = QFileInfo(doc).path() + QStringLiteral("/fixture.ps");
            QCOMPARE(QFileInfo(word.PSInput()).canonicalFilePath(), QFileInfo(workFile).canonicalFilePath());
            QVERIFY(HeaderLines(workFile).contains(QStringLiteral("%%Title: ") + QFileInfo(doc).fileName()));
            QVERIFY(PdfCheck::TextOfPostScript(workFile).contains(kPageTwo));
            QCOMPARE(QFileInfo(QFileInfo(word.OutputPath()).path()).canonicalFilePath(),
                     QFileInfo(state.OutputDir).canonicalFilePath());
        }
        // Before finishing, the office WordAutomation used is still the one started by
        // initTestCase.
        QCOMPARE(LibreOfficeApplication::RunningProcessId(), m_pid);
        word.FinishWord();
        word.ReleaseWord();
        ReleaseShortPaths();
        // With three documents, the progress callback must fire exactly six times over the whole
        // run.
        QCOMPARE(steps, 2 + 3 + 1);

        // Quit ended the office: no process, and the profile is free again.
        QVERIFY(!ProcessCheck::Exists(m_pid));
        QCOMPARE(LibreOfficeApplication::RunningProcessId(), qint64(-1));
        // The old handle throws once its office has quit.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_app->DocumentsCount());
        QLockFile lock(TestEnvironment::DataFolder() + QStringLiteral("office/profile.lock"));
        // tryLock with zero timeout succeeds only if no live process still holds the profile lock.
        QVERIFY(lock.tryLock(0));
    }

    void cleanupTestCase()
    {
        // The handle is dropped before Shutdown; afterwards no process with the recorded pid may
        // remain.
        m_app.reset();
        LibreOfficeApplication::Shutdown();
        QVERIFY(!ProcessCheck::Exists(m_pid));
    }
};

KALVINORA_TEST_MAIN(TestLibreOffice)
#include "TestLibreOffice.moc"
