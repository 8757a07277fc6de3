/*
 * Drives the options dialog's printer test through its widgets and checks the report it shows,
 * using printers whose drivers are scripted here. Each scripted driver writes fixed bytes into the
 * port file it is given, and those bytes decide whether the PostScript check passes. SetUp and
 * TearDown reset the PrinterSystem singleton, so printers added by one test are gone for the next.
 * SetUp also queues a Yes answer and deletes test.bmp and test.ps, so every test can assert that a
 * run leaves neither file behind. Shown messages are checked by index: the confirmation first,
 * then the result.
 */
#include "support/GuiFixture.h"
#include "support/TestEnvironment.h"

#include "core/DialogHost.h"
#include "core/LanguageFile.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "dialogs/HtmlButton.h"
#include "dialogs/Optionen.h"
#include "platform/PrinterSystem.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// A printer whose driver writes what the test tells it into its port file,
// and lets the test look around while it prints.
class ScriptedPrinter : public PrinterDriver {
public:
    // output is written unchanged into the port file by EndDoc, so it alone decides what the
    // dialog's signature check sees.
    ScriptedPrinter(QString name, QByteArray output) : m_name(std::move(name)), m_output(std::move(output)) {}

    QString Name() const override { return m_name; }
    void SetPort(const QString& filePath) override { m_port = filePath; }
    QString Port() const override { return m_port; }
    void SetLandscape(bool landscape) override { m_landscape = landscape; }
    bool Landscape() const override { return m_landscape; }
    void BeginDoc(const QString&) override
    {
        // Counted before the hook runs and before any throw, so a test sees that a start was tried
        // even when the job fails to start.
        ++beginCount;
        if (whilePrinting)
            whilePrinting();
        // Throws before m_printing is set, so Printing() stays false and a later EndDoc would
        // throw "no print job".
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        m_printing = true;
    }
    bool Printing() const override { return m_printing; }
    int DpiX() const override { return 300; }
    int DpiY() const override { return 300; }
    QSize PageSize() const override { return {2480, 3508}; }
    // Keeps only the image size; the tests expect the dialog to draw a 1x1 picture.
    void DrawPicture(const QRect&, const PrintPicture& picture) override { drawnSize = picture.image.size(); }
    void EndDoc() override
    {
        // EndDoc without a successful BeginDoc is treated as an error, like a driver with no open
        // job.
        if (!m_printing)
            throw std::runtime_error("no print job");
        m_printing = false;
        // The port file is written before failureAtEnd is checked, so the "fails after writing"
        // case leaves a test.ps that the dialog itself must remove.
        QFile out(m_port);
        if (!out.open(QIODevice::WriteOnly) || out.write(m_output) != m_output.size())
            throw std::runtime_error("cannot write the port file");
        if (!failureAtEnd.isEmpty())
            throw std::runtime_error(failureAtEnd.toStdString());
    }

    // When non-empty, BeginDoc throws with this text.
    QString failure;
    // When non-empty, EndDoc throws with this text after writing the port file.
    QString failureAtEnd;
    // Called inside BeginDoc, so a test can inspect the dialog while its print step is running.
    std::function<void()> whilePrinting;
    // Number of BeginDoc calls; 0 shows that the dialog never started printing.
    int beginCount = 0;
    // Size of the last drawn picture's image; stays empty until DrawPicture is called.
    QSize drawnSize;

private:
    QString m_name;
    QByteArray m_output;
    QString m_port;
    bool m_landscape = false;
    bool m_printing = false;
};

// Builds count lines, each ended by CRLF; Lines(2, "x") gives "x\r\nx\r\n".
QByteArray Lines(int count, const QByteArray& line)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += line + "\r\n";
    return out;
}

// A scripted printer named name in the printer list; its driver writes output.
std::shared_ptr<ScriptedPrinter> AddScriptedPrinter(const QString& name,
                                                    const QByteArray& output = "%!PS-Adobe-3.0\r\n")
{
    // Registered in the singleton's printer list so the combo box offers it; the returned handle
    // lets the test read the counters afterwards.
    auto printer = std::make_shared<ScriptedPrinter>(name, output);
    PrinterSystem::Instance().AddPrinter(printer);
    return printer;
}

// Settings whose printer is the built-in one.
ProgramState WithBuiltInPrinter()
{
    ProgramState state;
    // Tests start from the built-in printer and switch to a scripted one through the combo box, as
    // a user would.
    state.Printer = PrinterSystem::BuiltInPrinterName();
    return state;
}

// The dialog creates these files in the data folder during the test; every test expects both to be
// gone afterwards.
QString TestBmp() { return GetDataFolder() + QStringLiteral("test.bmp"); }
QString TestPs() { return GetDataFolder() + QStringLiteral("test.ps"); }

// %1 takes the printer name; the result line, success or failure, is appended directly after the
// blank line.
const char* const kReportStart =
    "Testgrafik erstellt\nDrucker \"%1\" erfolgreich eingestellt.\nTestgrafik gedruckt\n\n";
const char* const kSuccessLine =
    "Erzeugtes Dokument geprüft: Druckertreiber unterstützt\ndie Erstellung von Postscript-Dokumenten.";
const char* const kFailLine = "Erzeugtes Dokument geprüft: Druckertreiber erzeugt\nKEINE Postscript-Dokumente. Bitte "
                              "versuchen Sie\neinen anderen Druckertreiber, z.B. \"HP Color Laserjet 5/5M PS\".";

void ChoosePrinter(TFormOption& form, const QString& name)
{
    ChooseWithKeys(Named<QComboBox>(form, "ComboBoxPrinter"), name);
    // Fails here if the name is not in the list, rather than letting the test go on with whatever
    // printer was selected.
    QCOMPARE(Named<QComboBox>(form, "ComboBoxPrinter")->currentText(), name);
}

// Chooses the printer and presses the test button, as a user does.
void TestPrinter(TFormOption& form, const QString& name)
{
    ChoosePrinter(form, name);
    QTest::mouseClick(Named<QPushButton>(form, "ButtonTest"), Qt::LeftButton);
}

}  // namespace

class TestPrinterTest : public GuiFixture {
    Q_OBJECT

    void SetUp() override
    {
        PrinterSystem::Instance().Reset();
        // The printer test's question is answered Yes unless a test says otherwise.
        m_host.messageAnswers = {mrYes};
        QFile::remove(TestBmp());
        QFile::remove(TestPs());
    }
    void TearDown() override { PrinterSystem::Instance().Reset(); }

private slots:
    // The built-in printer needs no scripted driver: the run shows a Yes/No confirmation, then an
    // information message with the success report, and the dialog stays open.
    void builtInPrinterPasses()
    {
        ProgramState state = WithBuiltInPrinter();
        TFormOption form(state);
        form.show();
        QTest::mouseClick(Named<QPushButton>(form, "ButtonTest"), Qt::LeftButton);

        QCOMPARE(m_host.messages.size(), 2);
        QCOMPARE(m_host.messages[0].type, mtConfirmation);
        QCOMPARE(m_host.messages[0].buttons, MsgButtons({mbYes, mbNo}));
        QVERIFY(m_host.messages[0].message.startsWith(QStringLiteral("Dieser Vorgang testet")));

        const RecordingDialogHost::Message& result = m_host.messages[1];
        QCOMPARE(result.type, mtInformation);
        QCOMPARE(result.buttons, MsgButtons({mbOK}));
        QCOMPARE(result.title, QStringLiteral("Der Vorgang wurde erfolgreich abgeschlossen:"));
        QCOMPARE(result.message, QString::fromUtf8(kReportStart).arg(PrinterSystem::BuiltInPrinterName())
                                     + QString::fromUtf8(kSuccessLine));
        QVERIFY(!QFile::exists(TestBmp()));
        QVERIFY(!QFile::exists(TestPs()));
        QVERIFY(form.isVisible());
    }

    void signatureMustStandInTheFirstLines_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("passes");

        QTest::newRow("first line") << QByteArray("%!PS-Adobe-3.0\r\n%%Title: test\r\nshowpage\r\n") << true;
        QTest::newRow("after 100 job lines") << Lines(100, "@PJL SET RESOLUTION=600") + "%!PS-Adobe-3.0\r\n" << true;
        QTest::newRow("line 102") << Lines(101, "@PJL SET RESOLUTION=600") + "%!PS-Adobe-3.0\r\n" << false;
        QTest::newRow("lower case") << QByteArray("%!ps-adobe-3.0\r\nshowpage\r\n") << false;
        QTest::newRow("signature inside a line") << QByteArray(" %!PS-Adobe-3.0\r\n") << false;
        QTest::newRow("printer language") << QByteArray("\x1b%-12345X@PJL ENTER LANGUAGE=PCL\r\n\x1b"
                                                        "E")
                                          << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }

    void signatureMustStandInTheFirstLines()
    {
        QFETCH(QByteArray, output);
        QFETCH(bool, passes);

        auto printer = AddScriptedPrinter(QStringLiteral("Scripted"), output);
        ProgramState state = WithBuiltInPrinter();
        TFormOption form(state);
        form.show();
        TestPrinter(form, QStringLiteral("Scripted"));

        QCOMPARE(printer->beginCount, 1);
        // The dialog points the driver's port at test.ps, which is the file it then reads and
        // checks.
        QCOMPARE(printer->Port(), TestPs());
        QCOMPARE(printer->drawnSize, QSize(1, 1));
        QCOMPARE(m_host.messages.size(), 2);
        const RecordingDialogHost::Message& result = m_host.messages[1];
        QCOMPARE(result.title, passes ? QStringLiteral("Der Vorgang wurde erfolgreich abgeschlossen:")
                                      : QStringLiteral("Der Vorgang schlug fehl. Bitte überprüfen Sie das Protokoll:"));
        QCOMPARE(result.message, QString::fromUtf8(kReportStart).arg(QStringLiteral("Scripted"))
                                     + QString::fromUtf8(passes ? kSuccessLine : kFailLine));
        QVERIFY(!QFile::exists(TestBmp()));
        QVERIFY(!QFile::exists(TestPs()));
        // The test changes no setting.
        QCOMPARE(state.Printer, PrinterSystem::BuiltInPrinterName());
    }

    // Paper format a4 disables the paper width field before the test runs. Afterwards that field
    // must still be disabled, so the dialog restores each control's earlier state rather than
    // enabling all of them.
    void controlsAreDisabledWhilePrinting()
    {
        auto printer = AddScriptedPrinter(QStringLiteral("Scripted"));
        ProgramState state;
        state.PaperFormat = QStringLiteral("a4");
        TFormOption form(state);
        form.show();
        ChoosePrinter(form, QStringLiteral("Scripted"));
        QVERIFY(!Named<QDoubleSpinBox>(form, "EditPaperW")->isEnabled());

        bool looked = false;
        // Runs inside BeginDoc, so these checks see the dialog in the middle of its print step.
        printer->whilePrinting = [&] {
            looked = true;
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            QVERIFY(!Named<HtmlButton>(form, "ButtonOK")->isEnabled());
            QVERIFY(!Named<QPushButton>(form, "ButtonCancel")->isEnabled());
            QVERIFY(!Named<QPushButton>(form, "ButtonTest")->isEnabled());
            QVERIFY(!Named<QComboBox>(form, "ComboBoxPrinter")->isEnabled());
            // The bitmap already exists while printing, so it is created before the print job
            // starts.
            QVERIFY(QFile::exists(TestBmp()));
            // Neither a key nor the window's close button ends the dialog now.
            QTest::keyClick(&form, Qt::Key_Escape);
            form.close();
            QVERIFY(form.isVisible());
        };
        QTest::mouseClick(Named<QPushButton>(form, "ButtonTest"), Qt::LeftButton);

        // Proves the hook ran; otherwise none of the checks inside it would have been exercised.
        QVERIFY(looked);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(Named<HtmlButton>(form, "ButtonOK")->isEnabled());
        QVERIFY(Named<QPushButton>(form, "ButtonTest")->isEnabled());
        QVERIFY(Named<QComboBox>(form, "ComboBoxPrinter")->isEnabled());
        // What was disabled before stays so.
        QVERIFY(!Named<QDoubleSpinBox>(form, "EditPaperW")->isEnabled());
        QVERIFY(form.isVisible());
    }

    void failingPrinterReportsItsErrorAndCleansUp_data()
    {
        QTest::addColumn<bool>("atEnd");
        QTest::newRow("fails to start") << false;
        QTest::newRow("fails after writing") << true;
    }

    void failingPrinterReportsItsErrorAndCleansUp()
    {
        QFETCH(bool, atEnd);
        auto printer = AddScriptedPrinter(QStringLiteral("Broken"));
        (atEnd ? printer->failureAtEnd : printer->failure) = QStringLiteral("The port cannot be opened.");
        ProgramState state;
        TFormOption form(state);
        form.show();
        TestPrinter(form, QStringLiteral("Broken"));

        // BeginDoc is reached once in both cases, so the failure comes from the driver and not
        // from an earlier step.
        QCOMPARE(printer->beginCount, 1);
        QCOMPARE(m_host.messages.size(), 2);
        QCOMPARE(m_host.messages[1].type, mtError);
        QVERIFY(m_host.messages[1].message.contains(QStringLiteral("The port cannot be opened.")));
        QVERIFY(!QFile::exists(TestBmp()));
        QVERIFY(!QFile::exists(TestPs()));
        // The wait cursor and the disabled buttons are undone on the error path as well.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(Named<HtmlButton>(form, "ButtonOK")->isEnabled());
    }

    void answeringNoPrintsNothing()
    {
        auto printer = AddScriptedPrinter(QStringLiteral("Scripted"));
        // Replaces the Yes queued by SetUp, so the confirmation is declined.
        m_host.messageAnswers = {mrNo};
        ProgramState state;
        TFormOption form(state);
        form.show();
        TestPrinter(form, QStringLiteral("Scripted"));

        // Declining stops before the bitmap is made or printing starts; only the confirmation is
        // shown.
        QCOMPARE(printer->beginCount, 0);
        QCOMPARE(m_host.messages.size(), 1);
        QVERIFY(!QFile::exists(TestBmp()));
    }

    // The heading "Fertig: %s Ende." has its placeholder in the middle. The title stays empty and
    // the message becomes "Fertig: ", then "\n\n", then the report, then " Ende.".
    void headingWithoutTrailingPlaceholderTakesTheReportInside()
    {
        ActiveLanguageFile().Parse(QStringLiteral("[Option]\r\nOutputSuccess=Fertig: %s Ende.\r\n\r\n"));
        ProgramState state = WithBuiltInPrinter();
        TFormOption form(state);
        form.show();
        QTest::mouseClick(Named<QPushButton>(form, "ButtonTest"), Qt::LeftButton);

        QCOMPARE(m_host.messages.size(), 2);
        QCOMPARE(m_host.messages[1].title, QString());
        QCOMPARE(m_host.messages[1].message,
                 QStringLiteral("Fertig: \n\n")
                     + QString::fromUtf8(kReportStart).arg(PrinterSystem::BuiltInPrinterName())
                     + QString::fromUtf8(kSuccessLine) + QStringLiteral(" Ende."));
    }
};

KALVINORA_TEST_MAIN(TestPrinterTest)
#include "TestPrinterTest.moc"
