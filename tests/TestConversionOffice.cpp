#include "support/TestEnvironment.h"

#include "core/DialogHost.h"
#include "engine/ConversionRun.h"
#include "engine/WordAutomation.h"
#include "platform/PrinterSystem.h"
#include "platform/office/LibreOfficeApplication.h"
#include "support/PdfCheck.h"
#include "support/RecordingDialogHost.h"
#include "support/RunHarness.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <memory>

// The conversion run with the real office, real Ghostscript and real
// documents. One office serves the whole executable: a document the user
// keeps open in it means no run quits it.
using namespace RunHarness;

namespace {

const QString kPageOne = QStringLiteral("Kalvinora fixture page one: the quick brown fox.");
const QString kPageTwo = QStringLiteral("Kalvinora fixture page two: jumps over the lazy dog.");

}  // namespace

class TestConversionOffice : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/office run XXXXXX")};
    std::shared_ptr<OfficeApplication> m_office;
    std::shared_ptr<OfficeDocument> m_keeper;
    qint64 m_pid = -1;
    std::unique_ptr<RecordingDialogHost> m_dialogs;
    std::unique_ptr<ScopedDialogHost> m_dialogScope;
    QString m_folder;

    // A copy of a fixture under a name of its own, in this test's folder.
    QString Copy(const QString& fixture, const QString& name)
    {
        const QString target = m_folder + '/' + name;
        QFile::copy(TestEnvironment::FixturePath(QStringLiteral("office/") + fixture), target);
        return target;
    }
    QString Path(const QString& name) const { return m_folder + '/' + name; }

    QString AllMessages() const
    {
        QStringList texts;
        for (const auto& m : m_dialogs->messages)
            texts << m.title + QStringLiteral(" | ") + m.message;
        return texts.join('\n');
    }

    bool EndsWithSuccess(int count) const
    {
        return !m_dialogs->messages.isEmpty() && m_dialogs->messages.last().type == mtInformation
               && m_dialogs->messages.last().message
                      == QStringLiteral("Es wurde(n) %1 Dokument(e) erfolgreich konvertiert.").arg(count);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(LibreOfficeApplication::Installed(), "LibreOffice is needed");
        SetOfficeApplicationFactory({});
        m_office = LibreOfficeApplication::Connect(TestEnvironment::DataFolder());
        m_pid = LibreOfficeApplication::RunningProcessId();
        QDir().mkpath(m_dir.filePath("keeper"));
        QFile::copy(TestEnvironment::FixturePath("office/fixture.rtf"), m_dir.filePath("keeper/kept open.rtf"));
        m_office->ChangeFileOpenDirectory(m_dir.filePath("keeper"));
        m_keeper = m_office->DocumentsOpen(QStringLiteral("kept open.rtf"));
        QVERIFY(m_keeper);
    }

    void init()
    {
        m_folder = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QStringLiteral(" files"));
        QDir().mkpath(m_folder);
        m_dialogScope.reset();
        m_dialogs = std::make_unique<RecordingDialogHost>();
        m_dialogScope = std::make_unique<ScopedDialogHost>(m_dialogs.get());
    }

    void cleanup()
    {
        m_dialogScope.reset();
        // Every run attached to the same office and left it running.
        QCOMPARE(LibreOfficeApplication::RunningProcessId(), m_pid);
    }

    void cleanupTestCase()
    {
        if (m_keeper)
            m_keeper->Close(false);
        m_keeper.reset();
        m_office.reset();
        LibreOfficeApplication::Shutdown();
    }

    void wordDocumentsBecomePdfsWithTextAndTitle()
    {
        const QStringList files{Copy("fixture.docx", "brief.docx"), Copy("fixture.doc", "bericht alt.doc"),
                                Copy("fixture.rtf", "notiz.rtf")};
        QMap<QString, Stamp> before;
        for (const QString& f : files)
            before.insert(f, StampOf(f));
        ProgramState s = StateFor(files);

        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        QVERIFY2(r.Failures.isEmpty(), qPrintable(r.Failures.join('\n')));
        QVERIFY2(EndsWithSuccess(3), qPrintable(AllMessages()));
        for (const QString& f : files) {
            const QString base = QFileInfo(f).completeBaseName();
            const QString pdf = Path(base + ".pdf");
            QCOMPARE(PdfCheck::PdfPages(pdf), 2);
            const QString text = PdfCheck::PdfText(pdf);
            QVERIFY2(text.contains(kPageOne) && text.contains(kPageTwo), qPrintable(text));
            QVERIFY(text.indexOf(kPageOne) < text.indexOf(kPageTwo));
            QCOMPARE(PdfCheck::PdfInfoField(pdf, "Title"), base);
            QVERIFY2(StampOf(f) == before[f], qPrintable(f));
            QVERIFY(!QFileInfo::exists(Path(base + ".ps")));
        }
        // The user's own document is still open in the office.
        QCOMPARE(m_office->DocumentsCount(), 1);
    }

    void combinedOutputJoinsDocumentPictureAndPostScript()
    {
        const QString doc = Copy("fixture.docx", "letter.docx");
        const QString pic = Path("photo.png");
        WritePicture(pic, QSize(300, 200));
        const QString ps = Path("appendix.ps");
        WritePostScript(ps, {"Appendix"});
        const Stamp psBefore = StampOf(ps);
        // Listed in the folder's order; selected picture first, then the
        // PostScript file, then the document.
        ProgramState s = StateFor({ps, doc, pic});
        s.SelectionOrder = QStringList{pic, ps, doc};
        s.CombineOutput = true;

        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        QVERIFY2(r.Failures.isEmpty(), qPrintable(r.Failures.join('\n')));
        QVERIFY2(EndsWithSuccess(3), qPrintable(AllMessages()));
        const QString pdf = Path("photo.pdf");
        QCOMPARE(PdfCheck::PdfPages(pdf), 4);
        QCOMPARE(PdfCheck::PdfText(pdf, 1), QString());
        QCOMPARE(PdfCheck::PdfImagesOnPage(pdf, 1), 1);
        QCOMPARE(PdfCheck::PdfText(pdf, 2), QStringLiteral("Appendix"));
        QCOMPARE(PdfCheck::PdfText(pdf, 3), kPageOne);
        QCOMPARE(PdfCheck::PdfText(pdf, 4), kPageTwo);
        // Each part is found under the name of the file the user chose.
        QCOMPARE(PdfCheck::Outlines(pdf), QStringList({"photo@1", "appendix@2", "letter@3"}));
        QVERIFY(StampOf(ps) == psBefore);
        QStringList left = QDir(m_folder).entryList(QDir::Files, QDir::Name);
        QCOMPARE(left, QStringList({"appendix.ps", "letter.docx", "photo.pdf", "photo.png"}));
    }

    // Real documents from the office's own templates and a long one with
    // a table of contents and an index: the PDF made through the printer
    // driver and Ghostscript keeps the office's pages, its text as text
    // and its fonts embedded, also where a picture has transparency.
    void wordDocumentsKeepTheirText_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("business card with a transparent logo") << "businesscard.docx";
        QTest::newRow("CV in a table") << "cv.doc";
        QTest::newRow("agenda with tables and pictures") << "agenda.docx";
        QTest::newRow("long licence with contents and index") << "license.docx";
    }

    void wordDocumentsKeepTheirText()
    {
        QFETCH(QString, fixture);
        const QString doc = Copy(fixture, fixture);
        const QString base = QFileInfo(doc).completeBaseName();

        // The office's own PDF, from an office of its own.
        const QString reference = m_dir.filePath(QStringLiteral("reference"));
        QDir().mkpath(reference);
        const PdfCheck::ToolResult office =
            PdfCheck::Run(QStringLiteral("soffice"),
                          {"-env:UserInstallation="
                               + QUrl::fromLocalFile(m_dir.filePath("reference profile")).toString(QUrl::FullyEncoded),
                           "--headless", "--convert-to", "pdf", "--outdir", reference, doc});
        const QString officePdf = reference + '/' + base + QStringLiteral(".pdf");
        QVERIFY2(QFileInfo::exists(officePdf), office.output.constData());

        ProgramState s = StateFor({doc});
        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);
        QVERIFY2(r.Failures.isEmpty(), qPrintable(r.Failures.join('\n')));
        const QString pdf = Path(base + ".pdf");

        QCOMPARE(PdfCheck::PdfPages(pdf), PdfCheck::PdfPages(officePdf));
        // At least 95 % of the office's words are found in ours.
        QMap<QString, int> ours;
        for (const QString& word : PdfCheck::Words(pdf))
            ++ours[word];
        const QStringList words = PdfCheck::Words(officePdf);
        QVERIFY(!words.isEmpty());
        int found = 0;
        QStringList missing;
        for (const QString& word : words) {
            if (ours.value(word) > 0) {
                --ours[word];
                ++found;
            } else {
                missing << word;
            }
        }
        QVERIFY2(
            found >= 0.95 * words.size(),
            qPrintable(
                QStringLiteral("%1 of %2 words; missing: %3").arg(found).arg(words.size()).arg(missing.join(' '))));
        const QList<PdfCheck::FontRow> fonts = PdfCheck::Fonts(pdf);
        QVERIFY(!fonts.isEmpty());
        for (const PdfCheck::FontRow& f : fonts)
            QVERIFY2(f.embedded, qPrintable(f.name));
    }

    // The office sets the page size of every page it prints; a chosen paper
    // still applies, the page scaled to fit it, neither cut off nor left at
    // its size: every word of the A4 page is on the smaller one, and the
    // text spans as much of the page's width as on the A4 page.
    void chosenPaperAppliesToAWordDocument_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("size");
        QTest::newRow("a5") << "a5" << 0 << "420 x 595 pts (A5)";
        QTest::newRow("10 x 15 cm") << QString() << 10 << "283.45 x 425.17 pts";
    }
    void chosenPaperAppliesToAWordDocument()
    {
        QFETCH(QString, paper);
        QFETCH(int, width);
        QFETCH(QString, size);
        const QString doc = Copy(QStringLiteral("cv.doc"), QStringLiteral("cv.doc"));
        const QString pdf = Path(QStringLiteral("cv.pdf"));

        ProgramState s = StateFor({doc});
        TestRunWindow a4Run;
        QVERIFY(ButtonStartClick(s, a4Run).Failures.isEmpty());
        QCOMPARE(PdfCheck::PdfInfoField(pdf, "Page size"), QStringLiteral("595 x 842 pts (A4)"));
        const QStringList words = PdfCheck::Words(pdf);
        QVERIFY(words.size() > 50);
        const auto inkShare = [](const QString& file) {
            const QImage page = PdfCheck::RenderPage(file, 72);
            return double(PdfCheck::InkBox(page).width()) / page.width();
        };
        const double a4Share = inkShare(pdf);
        QVERIFY(QFile::remove(pdf));

        s = StateFor({doc});
        s.PaperFormat = paper;
        if (width > 0) {
            s.PaperMeasure = 1;
            s.PaperW = width;
            s.PaperH = 15;
        }
        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);
        QVERIFY2(r.Failures.isEmpty(), qPrintable(r.Failures.join('\n')));

        QCOMPARE(PdfCheck::PdfInfoField(pdf, "Page size"), size);
        QCOMPARE(PdfCheck::Words(pdf), words);
        const double share = inkShare(pdf);
        QVERIFY2(std::abs(share - a4Share) < 0.03, qPrintable(QStringLiteral("%1 / %2").arg(share).arg(a4Share)));
    }

    void cancelAfterTheFirstOfThreeDocuments()
    {
        const QStringList docs{Copy("fixture.docx", "one.docx"), Copy("fixture.rtf", "two.rtf"),
                               Copy("fixture.doc", "three.doc")};
        const QString pic = Path("pic.png");
        WritePicture(pic, QSize(40, 30));
        const QString ps = Path("print.ps");
        WritePostScript(ps, {"Print"});
        ProgramState s = StateFor(QStringList(docs) << pic << ps);
        // One worker: the first document's work file is complete when its
        // print returns (with several, a worker completes it while the
        // office opens the next document).
        s.Jobs = 1;
        TestRunWindow w;
        // Cancel is clicked once the first document is printed: that document
        // goes no further, no later job starts, and the office is left as it
        // was, still serving.
        bool clicked = false;
        w.onStep = [&] {
            if (!clicked && QFileInfo(Path("one.ps")).size() > 0) {
                clicked = true;
                ButtonCancelClick(s);
            }
        };

        const ConversionReport r = ButtonStartClick(s, w);

        QVERIFY(clicked);
        QCOMPARE(r.SuccessCount, 0);
        QVERIFY(r.Cancelled);
        QCOMPARE(r.Failures.size(), 3);
        for (const QString& file : {docs.first(), pic, ps})
            QCOMPARE(r.Failures.filter(file + QStringLiteral(": ")).size(), 1);
        for (const char* pdf : {"one.pdf", "two.pdf", "three.pdf", "pic.pdf", "print.pdf"})
            QVERIFY2(!QFileInfo::exists(Path(pdf)), pdf);
        // Only the kept document is open; the printer is what it was.
        QCOMPARE(m_office->DocumentsCount(), 1);
        QCOMPARE(m_office->ActivePrinter(), PrinterSystem::Instance().DefaultPrinterName());
    }

    void documentThatCannotBeOpenedFailsAlone()
    {
        const QString broken = Path("broken.docx");
        TestFiles::WriteFile(broken, QByteArray("PK\x03\x04 this archive ends here", 27));
        const QString good = Copy("fixture.rtf", "good.rtf");
        const QString pic = Path("pic.png");
        WritePicture(pic, QSize(40, 30));
        const Stamp brokenBefore = StampOf(broken);
        ProgramState s = StateFor({broken, good, pic});

        TestRunWindow w;
        const ConversionReport r = ButtonStartClick(s, w);

        QCOMPARE(r.Failures.size(), 1);
        QVERIFY2(r.Failures[0].startsWith(broken + ": "), qPrintable(r.Failures[0]));
        QVERIFY(!r.SectionFailed);
        int errors = 0;
        for (const auto& m : m_dialogs->messages)
            errors += m.type == mtError ? 1 : 0;
        QCOMPARE(errors, 1);
        QVERIFY2(EndsWithSuccess(2), qPrintable(AllMessages()));
        QVERIFY(QFileInfo::exists(Path("good.pdf")));
        QVERIFY(QFileInfo::exists(Path("pic.pdf")));
        QVERIFY(!QFileInfo::exists(Path("broken.pdf")));
        QVERIFY(!QFileInfo::exists(Path("broken.ps")));
        QVERIFY(StampOf(broken) == brokenBefore);
        QCOMPARE(m_office->DocumentsCount(), 1);
    }
};

KALVINORA_TEST_MAIN(TestConversionOffice)
#include "TestConversionOffice.moc"
