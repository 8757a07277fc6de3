/*
 * Tests WordAutomation against a scripted office application that records each call it receives as
 * a string in `calls` and can be told to fail connects, named operations or printing. Each test
 * builds a fresh automation through Automation(), which passes the shared ProgramState, a step
 * callback counting into m_steps, and the scripted connector. Tests drive StartWord, then
 * ConvertWordDocument, then FinishWord or ReleaseWord. They check the recorded calls, the protocol
 * lines read back by TestFiles::LogMessages, the step count and the exact user messages raised.
 * init gives every test function and data row a new temporary folder, application, state and empty
 * protocol; cleanup releases short-path aliases made during conversion.
 */
#include "support/ScriptedOfficeApplication.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "core/ProgramState.h"
#include "core/Protocol.h"
#include "core/UniCodeException.h"
#include "engine/WordAutomation.h"
#include "engine/WorkPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

// Printer the state asks for; comparing activePrinter with it shows whether StartWord switched it,
// while the scripted application's preset printer shows whether it was left alone or put back.
const QString kPrinter = QStringLiteral("Kalvinora PostScript");

// Full text expected when anything around opening, printing or closing a document fails; the
// underlying error goes into the parentheses, so tests compare whole messages rather than
// fragments.
QString NoDocPrintText(const QString& message)
{
    return QStringLiteral(
               "Der Zugriff auf die COM-Schnittstelle vom Winword-Dokument schlug fehl (%1). Starten Sie "
               "Windows neu und versuchen Sie es erneut. Sollte dieser Fehler erneut auftreten, versuchen Sie "
               "einen anderen Druckertreiber oder verkleinern Sie das Dokument.")
        .arg(message);
}

// canonicalFilePath resolves links and gives an empty string for a missing file, so equal results
// show that two paths, one perhaps through a blank-free alias, reach the same existing entry.
QString Canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

}  // namespace

class TestWordAutomation : public QObject {
    Q_OBJECT

private:
    // Held by pointer so init can replace it before every test; the replaced directory is removed
    // with everything written into it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Shared because the connector handed to WordAutomation reaches the same scripted application
    // that the test inspects afterwards.
    std::shared_ptr<ScriptedOfficeApplication> m_app;
    ProgramState m_state;
    // Number of step callbacks seen; the tests expect two from StartWord, one from FinishWord and
    // one per converted document.
    int m_steps = 0;

    // A new automation per call, so each test starts unconnected; tests that change m_state do so
    // before calling this.
    std::unique_ptr<WordAutomation> Automation()
    {
        return std::make_unique<WordAutomation>(
            m_state, [this] { ++m_steps; }, m_app->Connector());
    }

    // Writes a short RTF body so the document exists and is not empty; missing parent folders are
    // made first, so relative names such as "docs/report.doc" work.
    QString MakeDocument(const QString& relative)
    {
        const QString path = m_dir->filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("{\\rtf1 text}");
        return path;
    }

    // Gives the message of the UniCodeException that ConvertWordDocument raises, or a marker text
    // when nothing is raised, so a QCOMPARE against the expected message still fails visibly;
    // other exception types leave the test.
    QString ExpectNoDocPrint(WordAutomation& word, const QString& path)
    {
        try {
            word.ConvertWordDocument(path);
        } catch (const UniCodeException& e) {
            return e.Message();
        }
        return QStringLiteral("(no failure)");
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_app = std::make_shared<ScriptedOfficeApplication>();
        m_state = ProgramState();
        m_state.Printer = kPrinter;
        m_state.PSDir = m_dir->filePath(QStringLiteral("psdir"));
        QDir().mkpath(m_state.PSDir);
        m_steps = 0;
        // With the old protocol file gone, LogMessages returns only the lines this test produces.
        QFile::remove(ProtocolFileName());
        SetProtocolEnabled(true);
    }

    void cleanup()
    {
        SetProtocolEnabled(false);
        // Aliases made for folders with blanks would otherwise outlive the test and be seen by the
        // next one.
        ReleaseShortPaths();
    }

    // StartWord reads the active printer, sets the configured one and reads it back; FinishWord
    // restores the saved printer, counts documents and quits because none is open.
    void startWordSwitchesThePrinterAndFinishPutsItBack()
    {
        auto word = Automation();
        word->StartWord();
        QCOMPARE(m_app->calls,
                 (QStringList{QStringLiteral("ActivePrinter"), QStringLiteral("ActivePrinter=") + kPrinter,
                              QStringLiteral("ActivePrinter")}));
        // The printer read before switching is kept for FinishWord to put back.
        QCOMPARE(word->SavedPrinter(), QStringLiteral("HP LaserJet 4"));
        QCOMPARE(m_app->activePrinter, kPrinter);
        // One step for connecting and one for setting the printer.
        QCOMPARE(m_steps, 2);
        QCOMPARE(TestFiles::LogMessages(), (QStringList{QStringLiteral("WordApp verbunden"),
                                                        QStringLiteral("Printer >Kalvinora PostScript< gesetzt")}));

        m_app->calls.clear();
        word->FinishWord();
        QCOMPARE(m_app->calls, (QStringList{QStringLiteral("ActivePrinter=HP LaserJet 4"),
                                            QStringLiteral("Documents.Count"), QStringLiteral("Quit")}));
        QCOMPARE(m_app->activePrinter, QStringLiteral("HP LaserJet 4"));
        // FinishWord adds a single step: 2 + 1 = 3.
        QCOMPARE(m_steps, 3);
        // The protocol was not cleared after StartWord, so its two lines come first and are
        // skipped.
        QCOMPARE(TestFiles::LogMessages().mid(2),
                 (QStringList{QStringLiteral("vor Printer ruecksetzen"), QStringLiteral("nach Printer ruecksetzen")}));
    }

    void connectIsRetriedOnceAtOnce_data()
    {
        // Each entry makes one connect attempt fail with that text, in order.
        QTest::addColumn<QStringList>("failures");
        // Empty means StartWord is expected to succeed.
        QTest::addColumn<QString>("error");
        QTest::newRow("second attempt connects") << QStringList{QStringLiteral("Server busy")} << QString();
        QTest::newRow("both attempts fail")
            << QStringList{QStringLiteral("first reason"), QStringLiteral("Class not registered")}
            << QStringLiteral(
                   "Der Zugriff auf die COM-Schnittstelle von Winword wurde verweigert (Class not registered). "
                   "Dieser Fehler lässt sich im Allgemeinen durch die Neuinstallation oder "
                   "Reperaturinstallation von Winword beheben.");
    }

    // A failing first attempt is retried once, without waiting; the second failure's reason, not
    // the first, is the one shown to the user.
    void connectIsRetriedOnceAtOnce()
    {
        QFETCH(QStringList, failures);
        QFETCH(QString, error);
        // With the scripted failures used up, a third attempt would succeed:
        // there must be none.
        m_app->connectFailures = failures;

        auto word = Automation();
        QString raised;
        try {
            word->StartWord();
        } catch (const UniCodeException& e) {
            raised = e.Message();
        }
        QCOMPARE(raised, error);
        // Two in both rows: one failure then success, or two failures and no third try.
        QCOMPARE(m_app->connectAttempts, 2);
        if (error.isEmpty()) {
            // After the retry succeeds the printer is switched as usual.
            QCOMPARE(m_app->activePrinter, kPrinter);
        } else {
            // Nothing in the application was touched.
            QVERIFY(m_app->calls.isEmpty());
            QCOMPARE(m_steps, 0);
            QVERIFY(!TestFiles::LogMessages().contains(QStringLiteral("WordApp verbunden")));
        }
    }

    // A connection that gives no application, and an application that is not
    // there when the section ends, are told in the user's words.
    void missingApplicationIsWordedForTheUser()
    {
        // Reason given when the connector returns no application at all.
        const QString none = QStringLiteral("Es ist keine Dokumentanwendung verbunden.");
        int attempts = 0;
        // The step callback is left empty and the connector returns a null application while
        // counting its calls.
        WordAutomation word(m_state, {}, [&attempts] {
            ++attempts;
            return std::shared_ptr<OfficeApplication>();
        });
        QString raised;
        try {
            word.StartWord();
        } catch (const UniCodeException& e) {
            raised = e.Message();
        }
        QCOMPARE(raised, QStringLiteral("Der Zugriff auf die COM-Schnittstelle von Winword wurde verweigert (") + none
                             + QStringLiteral("). Dieser Fehler lässt sich im Allgemeinen durch die Neuinstallation "
                                              "oder Reperaturinstallation von Winword beheben."));
        // A null application counts as a failed attempt, so it is retried once like a refused
        // connection.
        QCOMPARE(attempts, 2);

        // With no application, FinishWord raises the bare reason, without the wording that
        // StartWord wraps around it.
        try {
            word.FinishWord();
            QFAIL("finishing without an application raised nothing");
        } catch (const std::exception& e) {
            QCOMPARE(ExceptionText(e), none);
        }
    }

    // The rows cover an ordinary unknown name, one holding a format placeholder that must be shown
    // literally, and an empty name.
    void unknownPrinterGivesNoSetPrinter_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::newRow("plain name") << QStringLiteral("Office Jet 9");
        QTest::newRow("name holding a placeholder") << QStringLiteral("Lab %s printer");
        QTest::newRow("empty name") << QString();
    }

    void unknownPrinterGivesNoSetPrinter()
    {
        QFETCH(QString, printer);
        m_state.Printer = printer;
        auto word = Automation();
        QString raised;
        try {
            word->StartWord();
        } catch (const UniCodeException& e) {
            raised = e.Message();
        }
        // The parenthesised part is the error the scripted application gives when asked for these
        // printers; the chosen name is inserted as it stands.
        QCOMPARE(raised, QStringLiteral(
                             "Der gewählte Drucker \"%1\" konnte nicht eingestellt werden (There is a printer error.).")
                             .arg(printer));
        // The refused switch leaves the original printer active.
        QCOMPARE(m_app->activePrinter, QStringLiteral("HP LaserJet 4"));
        // Only the connect step is counted; the printer step is never reached.
        QCOMPARE(m_steps, 1);
        // A failed StartWord does not quit the application it connected to.
        QVERIFY(!m_app->calls.contains(QStringLiteral("Quit")));
    }

    void documentIsOpenedPrintedAndClosed()
    {
        const QString path = MakeDocument(QStringLiteral("docs/report.doc"));
        const QString dir = m_dir->filePath(QStringLiteral("docs"));
        auto word = Automation();
        word->StartWord();
        // Clearing calls and protocol here leaves only what the conversion itself does.
        m_app->calls.clear();
        QFile::remove(ProtocolFileName());

        word->ConvertWordDocument(path);

        // Without UsePSDir the work file lies next to the document, with the extension replaced by
        // ".ps".
        const QString ps = dir + QStringLiteral("/report.ps");
        // Order: count the open documents, change into the document's folder, open it by bare
        // name, read print-reverse, switch it off, expand subdocuments, print to the work file,
        // restore the print-reverse value read before (here off), then close without saving.
        QCOMPARE(m_app->calls,
                 (QStringList{QStringLiteral("Documents.Count"), QStringLiteral("ChangeFileOpenDirectory(%1)").arg(dir),
                              QStringLiteral("Documents.Open(report.doc)"), QStringLiteral("Options.PrintReverse"),
                              QStringLiteral("Options.PrintReverse=false"),
                              path + QStringLiteral(" > Subdocuments.Expanded=true"),
                              path + QStringLiteral(" > PrintOut(false,%1,0,1,0,true)").arg(ps),
                              QStringLiteral("Options.PrintReverse=false"), path + QStringLiteral(" > Close(false)")}));
        QCOMPARE(word->PSInput(), ps);
        QCOMPARE(word->OutputPath(), ps);
        QVERIFY(m_app->OpenDocuments().isEmpty());
        // StartWord's two steps plus one for the converted document.
        QCOMPARE(m_steps, 3);

        QFile out(ps);
        QVERIFY(out.open(QIODevice::ReadOnly));
        // The scripted print writes a PostScript header with the document's name as its title,
        // showing that the work file received the print.
        QVERIFY(out.readAll().startsWith("%!PS-Adobe-3.0\n%%Title: report.doc\n"));

        QCOMPARE(TestFiles::LogMessages(),
                 (QStringList{QStringLiteral("Dokument: ") + path, QStringLiteral("Dokument verbunden"),
                              QStringLiteral("CheckPSPath1: ") + ps, QStringLiteral("CheckPSPath UsePsDir False"),
                              QStringLiteral("CheckPSPath2: ") + ps, QStringLiteral("CheckOutPath1: ") + ps,
                              QStringLiteral("CheckOutPath2: ") + ps, QStringLiteral("Dokument2: ") + ps,
                              QStringLiteral("Print Revers ausgelesen"), QStringLiteral("Print Revers gesetzt"),
                              QStringLiteral("SubDoc OK"), QStringLiteral("Vor Dok gedruckt"),
                              QStringLiteral("Dok. gedruckt"), QStringLiteral("Print Rev. rueckgesetzt"),
                              QStringLiteral("Dok CLose"), QStringLiteral("Dok. geschlossen")}));

        m_app->calls.clear();
        word->FinishWord();
        QVERIFY(m_app->calls.contains(QStringLiteral("Quit")));
        // No document stays open, so the application quits rather than being made visible.
        QVERIFY(!m_app->calls.contains(QStringLiteral("Visible=true")));
    }

    // "Re=port€,1" loses the equals sign, the euro sign and the comma in the work file
    // "Report1.ps", while the output path keeps the document's name unchanged.
    void workFileNameIsCleanedButNotTheOutputName()
    {
        const QString path = MakeDocument(QStringLiteral("Re=port\u20AC,1.doc"));
        auto word = Automation();
        word->StartWord();
        word->ConvertWordDocument(path);
        QCOMPARE(word->PSInput(), m_dir->filePath(QStringLiteral("Report1.ps")));
        QCOMPARE(word->OutputPath(), m_dir->filePath(QStringLiteral("Re=port\u20AC,1.ps")));
        // A non-empty work file shows that printing went to the cleaned name.
        QVERIFY(QFileInfo(word->PSInput()).size() > 0);
    }

    // UsePSDir moves the work file into PSDir and a set OutputDir moves the output there; the
    // output folder is logged as a third CheckOutPath line.
    void workFileGoesToPSDirAndOutputToOutputDir()
    {
        const QString path = MakeDocument(QStringLiteral("docs/report.docx"));
        m_state.UsePSDir = true;
        m_state.OutputDir = m_dir->filePath(QStringLiteral("out"));
        QDir().mkpath(m_state.OutputDir);
        auto word = Automation();
        word->StartWord();
        word->ConvertWordDocument(path);
        QCOMPARE(word->PSInput(), m_state.PSDir + QStringLiteral("/report.ps"));
        QCOMPARE(word->OutputPath(), m_state.OutputDir + QStringLiteral("/report.ps"));
        QVERIFY(TestFiles::LogMessages().contains(QStringLiteral("CheckOutPath3: ") + m_state.OutputDir));
    }

    void foldersWithBlanksAreReachedWithoutBlanks()
    {
        const QString path = MakeDocument(QStringLiteral("my docs/annual report.doc"));
        m_state.OutputDir = m_dir->filePath(QStringLiteral("out dir"));
        QDir().mkpath(m_state.OutputDir);
        auto word = Automation();
        word->StartWord();
        word->ConvertWordDocument(path);

        // The application is pointed at the folder through a name without
        // blanks; the name of the document itself is handed over as it is.
        const QString openDir = m_app->openDirectory;
        // openDirectory holds the folder last given to ChangeFileOpenDirectory.
        QVERIFY2(!openDir.contains(' '), qPrintable(openDir));
        QCOMPARE(Canonical(openDir), Canonical(m_dir->filePath(QStringLiteral("my docs"))));
        QVERIFY(m_app->calls.contains(QStringLiteral("Documents.Open(annual report.doc)")));

        // The work file is reached through a blank-free alias too, yet canonically it is still
        // next to the document.
        QVERIFY2(!word->PSInput().contains(' '), qPrintable(word->PSInput()));
        const QString workFile = m_dir->filePath(QStringLiteral("my docs/annual report.ps"));
        QCOMPARE(Canonical(word->PSInput()), Canonical(workFile));
        QFile out(workFile);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QVERIFY(out.readAll().startsWith("%!PS"));

        // Only the folder part of the output path is an alias; its file name keeps the blank.
        const QFileInfo output(word->OutputPath());
        QVERIFY2(!output.path().contains(' '), qPrintable(word->OutputPath()));
        QCOMPARE(output.fileName(), QStringLiteral("annual report.ps"));
        QCOMPARE(Canonical(output.path()), Canonical(m_state.OutputDir));
    }

    // An already open document is matched among the open ones, printed as it is in the application
    // and neither reopened nor closed; the second argument of AddOpenDocument is what the scripted
    // application shows as "(edited)" in the printed title.
    void alreadyOpenDocumentIsPrintedAsItStandsAndLeftOpen()
    {
        const QString path = MakeDocument(QStringLiteral("report.doc"));
        m_app->AddOpenDocument(m_dir->filePath(QStringLiteral("other.doc")));
        m_app->AddOpenDocument(path, true);
        auto word = Automation();
        word->StartWord();
        m_app->calls.clear();

        word->ConvertWordDocument(path);
        // Each open document is looked at in turn, here both, until the second matches;
        // print-reverse handling then follows at once.
        QCOMPARE(m_app->calls.mid(0, 5),
                 (QStringList{QStringLiteral("Documents.Count"), QStringLiteral("Documents.Item(1)"),
                              QStringLiteral("Documents.Item(2)"), QStringLiteral("Options.PrintReverse"),
                              QStringLiteral("Options.PrintReverse=false")}));
        for (const QString& call : std::as_const(m_app->calls)) {
            QVERIFY2(!call.startsWith(QLatin1String("Documents.Open"))
                         && !call.startsWith(QLatin1String("ChangeFileOpenDirectory"))
                         && !call.contains(QLatin1String("Close(")),
                     qPrintable(call));
        }
        QCOMPARE(m_app->OpenDocuments().size(), 2);
        QFile out(word->PSInput());
        QVERIFY(out.open(QIODevice::ReadOnly));
        QVERIFY(out.readAll().contains("%%Title: report.doc (edited)"));
        // The close step is logged even though no Close call is made for a document the program
        // did not open.
        QVERIFY(TestFiles::LogMessages().contains(QStringLiteral("Dok CLose")));

        m_app->calls.clear();
        word->FinishWord();
        // mid(1) skips the printer restore; with documents still open, the application is made
        // visible instead of quitting.
        QCOMPARE(m_app->calls.mid(1), (QStringList{QStringLiteral("Documents.Count"), QStringLiteral("Visible=true")}));
        QVERIFY(!m_app->quit);
        QVERIFY(m_app->visible);
    }

    // Paths are compared with case: an open "Report.doc" does not match "report.doc", so the
    // program opens and closes its own copy, and the other open document keeps the application
    // running.
    void pathDifferingInCaseIsNotTheOpenDocument()
    {
        const QString path = MakeDocument(QStringLiteral("report.doc"));
        const QString other = m_dir->filePath(QStringLiteral("Report.doc"));
        m_app->AddOpenDocument(other);
        auto word = Automation();
        word->StartWord();
        word->ConvertWordDocument(path);
        QVERIFY(m_app->calls.contains(QStringLiteral("Documents.Open(report.doc)")));
        QVERIFY(m_app->calls.contains(path + QStringLiteral(" > Close(false)")));
        QCOMPARE(m_app->OpenDocuments(), QStringList{other});
        word->FinishWord();
        QVERIFY(m_app->visible);
        QVERIFY(!m_app->quit);
    }

    void printReverseIsOffWhilePrinting_data()
    {
        QTest::addColumn<bool>("before");
        QTest::newRow("on before") << true;
        QTest::newRow("off before") << false;
    }

    // Two conversions in a row check that the value restored after the first print is the user's
    // one, not the off value set for printing.
    void printReverseIsOffWhilePrinting()
    {
        QFETCH(bool, before);
        const QString path = MakeDocument(QStringLiteral("report.doc"));
        m_app->printReverse = before;
        auto word = Automation();
        word->StartWord();
        word->ConvertWordDocument(path);
        word->ConvertWordDocument(path);
        // printReverseAtPrint records the setting at each PrintOut.
        QCOMPARE(m_app->printReverseAtPrint, (QList<bool>{false, false}));
        QCOMPARE(m_app->printReverse, before);
    }

    // A failing print leaves the document open, skips its step and its close, and still restores
    // print-reverse; the protocol shows the failure followed by the disconnect and release lines.
    void failureWhilePrintingLeavesTheDocumentOpen()
    {
        const QString path = MakeDocument(QStringLiteral("report.doc"));
        m_app->printReverse = true;
        m_app->printFailures.insert(path, QStringLiteral("The printer is out of paper"));
        auto word = Automation();
        word->StartWord();
        // Step count after StartWord; the failed conversion must add nothing.
        const int steps = m_steps;
        QFile::remove(ProtocolFileName());

        QCOMPARE(ExpectNoDocPrint(*word, path), NoDocPrintText(QStringLiteral("The printer is out of paper")));
        QCOMPARE(m_app->OpenDocuments(), QStringList{path});
        QVERIFY(!m_app->calls.contains(path + QStringLiteral(" > Close(false)")));
        QCOMPARE(m_steps, steps);
        // The user's option is not left switched off by the failure.
        QCOMPARE(m_app->printReverse, true);
        const QStringList log = TestFiles::LogMessages();
        const qsizetype exc = log.indexOf(QStringLiteral("Exc:The printer is out of paper"));
        // Greater than zero: the failure line exists and the earlier conversion lines came before
        // it.
        QVERIFY(exc > 0);
        QCOMPARE(log.mid(exc, 3), (QStringList{QStringLiteral("Exc:The printer is out of paper"),
                                               QStringLiteral("Exc Disconnect"), QStringLiteral("Exc Doc Free")}));
        QVERIFY(!log.contains(QStringLiteral("Dok. gedruckt")));
    }

    void failuresAroundTheDocumentBecomeNoDocPrint_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        // Whether the document was already open when the failure hit: refusals at Open or while
        // counting come before it is opened, subdocument and close failures after.
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("open refused") << QStringLiteral("Documents.Open") << QStringLiteral("Word cannot open the file")
                                      << false;
        QTest::newRow("looking for open documents")
            << QStringLiteral("Documents.Count") << QStringLiteral("Call was rejected by callee") << false;
        QTest::newRow("subdocuments") << QStringLiteral("Subdocuments.Expanded=")
                                      << QStringLiteral("Not a master document") << true;
        QTest::newRow("closing") << QStringLiteral("Close") << QStringLiteral("Document is locked") << true;
    }

    void failuresAroundTheDocumentBecomeNoDocPrint()
    {
        QFETCH(QString, operation);
        QFETCH(QString, message);
        QFETCH(bool, staysOpen);
        const QString path = MakeDocument(QStringLiteral("report.doc"));
        m_app->printReverse = true;
        auto word = Automation();
        word->StartWord();
        // Inserted after StartWord so only the conversion meets the failure.
        m_app->failures.insert(operation, message);
        QCOMPARE(ExpectNoDocPrint(*word, path), NoDocPrintText(message));
        QCOMPARE(m_app->OpenDocuments().contains(path), staysOpen);
        QCOMPARE(m_app->printReverse, true);
        QVERIFY(TestFiles::LogMessages().contains(QStringLiteral("Exc:") + message));
    }

    void missingDocumentBecomesNoDocPrint()
    {
        const QString path = m_dir->filePath(QStringLiteral("gone.doc"));
        auto word = Automation();
        word->StartWord();
        const QString raised = ExpectNoDocPrint(*word, path);
        // The scripted application's not-found text, naming the path, is wrapped like any other
        // document failure.
        QCOMPARE(raised, NoDocPrintText(QStringLiteral("This file could not be found. (%1)").arg(path)));
        // No work file remains next to the missing document.
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("gone.ps"))));
    }

    // Without a work file the document cannot be converted; that is its
    // own failure, and the other documents of the run still convert.
    void workFileThatCannotBeMadeFailsTheDocumentAlone()
    {
        const QString path = MakeDocument(QStringLiteral("report.doc"));
        // A folder below a regular file can be made by nobody.
        const QString blocker = MakeDocument(QStringLiteral("blocker"));
        // PSDir lies below a regular file, so no folder and no work file can be made there.
        m_state.UsePSDir = true;
        m_state.PSDir = blocker + QStringLiteral("/sub");
        auto word = Automation();
        word->StartWord();
        QString raised;
        try {
            word->ConvertWordDocument(path);
        } catch (const ItemFailure& e) {
            raised = e.Message();
        }
        QVERIFY2(raised.startsWith(QStringLiteral("Die Arbeitsdatei ") + m_state.PSDir
                                   + QStringLiteral("/report.ps kann nicht angelegt werden (")),
                 qPrintable(raised));
        // Opened by the program and not printed: it is closed again.
        QCOMPARE(m_app->OpenDocuments(), QStringList{});
        // Nothing was printed.
        for (const QString& call : std::as_const(m_app->calls))
            QVERIFY2(!call.contains(QLatin1String("PrintOut")), qPrintable(call));
    }

    void finishWordFailuresPassThroughUnchanged_data()
    {
        QTest::addColumn<QString>("operation");
        // Visible is only set when a document stays open, so the "showing" row needs one.
        QTest::addColumn<bool>("documentOpen");
        QTest::newRow("restoring the printer") << QStringLiteral("ActivePrinter=") << false;
        QTest::newRow("quitting") << QStringLiteral("Quit") << false;
        QTest::newRow("showing") << QStringLiteral("Visible=") << true;
    }

    // Failures while finishing keep their original message and are not turned into a
    // UniCodeException; catching that type first lets the test tell it apart.
    void finishWordFailuresPassThroughUnchanged()
    {
        QFETCH(QString, operation);
        QFETCH(bool, documentOpen);
        if (documentOpen)
            m_app->AddOpenDocument(m_dir->filePath(QStringLiteral("open.doc")));
        auto word = Automation();
        word->StartWord();
        m_app->failures.insert(operation, QStringLiteral("The RPC server is unavailable."));
        bool unicode = false;
        QString raised;
        try {
            word->FinishWord();
        } catch (const UniCodeException& e) {
            unicode = true;
            raised = e.Message();
        } catch (const std::exception& e) {
            raised = QString::fromStdString(e.what());
        }
        QVERIFY(!unicode);
        QCOMPARE(raised, QStringLiteral("The RPC server is unavailable."));
    }

    // Releasing twice and then destroying the automation neither quits the application nor
    // restores the printer.
    void releaseWordLeavesTheApplicationRunning()
    {
        auto word = Automation();
        word->StartWord();
        word->ReleaseWord();
        word->ReleaseWord();
        word.reset();
        QVERIFY(!m_app->quit);
        QVERIFY(!m_app->calls.contains(QStringLiteral("Quit")));
        QCOMPARE(m_app->activePrinter, kPrinter);
    }

    void replacedFactoryIsUsedWithoutAConnector()
    {
        // The destructor puts the previous factory back even when a failing QCOMPARE returns
        // early.
        struct Restore {
            OfficeConnector previous;
            ~Restore() { SetOfficeApplicationFactory(previous); }
        } restore{SetOfficeApplicationFactory(m_app->Connector())};
        // Built with the state alone, the automation connects through the factory set above, once.
        WordAutomation word(m_state);
        word.StartWord();
        QCOMPARE(m_app->connectAttempts, 1);
        QCOMPARE(m_app->activePrinter, kPrinter);
    }
};

KALVINORA_TEST_MAIN(TestWordAutomation)
#include "TestWordAutomation.moc"
