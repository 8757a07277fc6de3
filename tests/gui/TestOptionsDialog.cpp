/*
 * Tests the options dialog TFormOption against a ProgramState: each test builds a state, often
 * FullState, in which every edited value is off its default, opens the dialog on it, works its
 * controls by mouse and keys, and checks what OK writes back into that same state and that Cancel
 * or Escape write nothing. Controls are found by object name, and nested tab pages are brought to
 * the front before a control on them takes the focus. Before each test SetUp clears the printer
 * list and turns the process-wide protocol on. Password confirmations and message boxes go to the
 * fixture's m_host, desktop launches are recorded through DesktopStandIns, and the tests set their
 * answers and read their records.
 */
#include "support/DesktopStandIns.h"
#include "support/GuiFixture.h"
#include "support/ListedPrinter.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "app/TFormMainPDF.h"
#include "core/DialogHost.h"
#include "core/ProgramState.h"
#include "core/Protocol.h"
#include "core/Settings.h"
#include "core/SettingsTable.h"
#include "dialogs/HtmlButton.h"
#include "dialogs/HtmlCheckBox.h"
#include "dialogs/InfoUnitTovel.h"
#include "dialogs/Optionen.h"
#include "dialogs/PasswordEdit.h"
#include "ghostscript/UGhostscript.h"
#include "platform/PrinterSystem.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// Row row (0..2) of the user-defined prohibition sets, column col (0..3):
// printing, changes, copying, annotations.
QCheckBox* PermissionBox(const TFormOption& form, int row, int col)
{
    // Object names count from 1: row 0, column 2, copying, is CheckBoxPerm13.
    return form.findChild<QCheckBox*>(QStringLiteral("CheckBoxPerm%1%2").arg(row + 1).arg(col + 1));
}

// The name of user-defined prohibition set row + 1.
QLineEdit* SetNameEdit(const TFormOption& form, int row)
{
    // Row 1 is EditSetName2, whose text OK stores as User2.
    return form.findChild<QLineEdit*>(QStringLiteral("EditSetName%1").arg(row + 1));
}

// A state in which every setting the dialog edits differs from its default,
// so that a value the dialog loses or mixes up shows.
ProgramState FullState()
{
    ProgramState s;
    s.AcroVer = 2;
    s.Grafikqu = 4;
    s.BmpColor = 1;
    s.JPEGRGB = false;
    s.JPEGQual = 33;
    s.DPIx = 150;
    s.DPIy = 151;
    s.TIFFQual = 204;
    s.TiffFormat = 6;
    s.TIFFExtension = true;
    // An empty paper name with a nonzero size selects the custom entry, so this custom 7.25 × 10.5
    // size is what OK must keep.
    s.PaperFormat.clear();
    s.PaperMeasure = 0;
    s.PaperW = 7.25;
    s.PaperH = 10.5;
    s.dtPrefix = QStringLiteral("pre ");
    s.dtSuffix = QStringLiteral(" suf");
    s.dtFixCaption = QStringLiteral("Fixed title");
    s.GrOrientation = 2;
    s.GrPicturePosX = 2;
    s.GrPicturePosY = 0;
    s.GrBorderLeft = 11;
    s.GrBorderTop = 12;
    s.GrBorderRight = 13;
    s.GrBorderBottom = 14;
    s.DelPS = false;
    s.RenamePS = true;
    // Ends in "/", the form in which the dialog stores a folder.
    s.PSDir = QDir::tempPath() + QStringLiteral("/");
    s.UsePSDir = true;
    // The built-in printer is chosen so the stored name is found in the printer list without
    // adding any printer.
    s.Printer = PrinterSystem::BuiltInPrinterName();
    s.PrinterIndex = 0;
    s.User1 = QStringLiteral("Set one");
    s.User2 = QStringLiteral("Set two");
    s.User3 = QStringLiteral("Set three");
    s.OpenP = QStringLiteral("open1");
    s.ProtP = QStringLiteral("Owner2");
    s.Bit = 2;
    // Entries 2 to 4 are the three user rows of the permission grid; 5, 10 and 9 give each row a
    // different mix of the four bits, e.g. 5 = 1 + 4 is printing and copying.
    s.ProhibitionSet = {0, 15, 5, 10, 9};
    s.TitleMode = 2;
    return s;
}

// Every settings key and every other item the dialog edits, compared one by
// one so that a failure names it.
void CompareEdited(const ProgramState& a, const ProgramState& b)
{
    // Keys without a getter are skipped; every value compared is read through the key's own
    // getter, so entries added to the table are covered without changing this helper.
    for (const SettingsKey& key : SettingsTable()) {
        if (!key.get)
            continue;
        const QVariant va = key.get(a);
        const QVariant vb = key.get(b);
        // A failing QVERIFY2 returns from this helper, so one call reports only the first key that
        // differs.
        QVERIFY2(va == vb,
                 qPrintable(QStringLiteral("%1: %2 != %3").arg(QLatin1String(key.name), va.toString(), vb.toString())));
    }
    // Fields the dialog edits that are compared outside the table loop.
    QCOMPARE(a.PrinterIndex, b.PrinterIndex);
    QCOMPARE(a.ProhibitionSet, b.ProhibitionSet);
    QCOMPARE(a.TitleMode, b.TitleMode);
    QCOMPARE(a.ChosenGhostscript, b.ChosenGhostscript);
}

// The exact prompts that ask for a changed password again, the owner one first; they are read with
// fromUtf8 because of the umlaut.
const char* const kRepeatProt = "Bitte wiederholen Sie das Passwort zum Abschalten vom Dokumentenschutz.";
const char* const kRepeatOpen = "Bitte wiederholen Sie das Passwort zum Öffnen vom PDF-Dokument.";

// Goes to folder in the file dialog, types name and presses Save, as a user
// does. The dialog lists a folder in the background and clears the name
// field when the listing arrives, so the name is typed after that. A dialog
// that cannot be confirmed is cancelled, so that the test fails instead of
// waiting for ever.
void SaveAs(QFileDialog* dialog, const QString& folder, const QString& name)
{
    auto* model = dialog->findChild<QFileSystemModel*>();
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
    if (!model || !edit || !save) {
        dialog->reject();
        QFAIL("not the file dialog expected");
    }
    // The spy is set up before setDirectory so that a listing which finishes at once is still
    // caught.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog->setDirectory(folder);
    // The wait's result is not checked; after at most five seconds the name is typed either way.
    loaded.wait(5000);
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, name);
    if (!save->isEnabled()) {
        dialog->reject();
        QFAIL("the Save button stays disabled");
    }
    QTest::mouseClick(save, Qt::LeftButton);
}

void TypePassword(TFormOption& form, QLineEdit* edit, const QString& text)
{
    // The password edits sit on the encryption page inside the output page; both tabs are brought
    // up so the edit can take the focus.
    Named<QTabWidget>(form, "PageControl1")->setCurrentWidget(Named<QWidget>(form, "TabSheetOutput"));
    Named<QTabWidget>(form, "PageControl2")->setCurrentWidget(Named<QWidget>(form, "TabSheetEncryption"));
    edit->setFocus();
    // Select all and one Backspace empty the field as a user would, so the typed text replaces any
    // stored password and an empty text leaves the field empty.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

void ClickOK(TFormOption& form) { QTest::mouseClick(Named<HtmlButton>(form, "ButtonOK"), Qt::LeftButton); }

// Types text key by key, also characters beyond ASCII.
void TypeText(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        // The key code is the upper-case character's code point, which is how Qt numbers letter
        // keys, and the event carries the character itself as its text.
        const auto key = Qt::Key(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, widget, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, key, QString(c), Qt::NoModifier);
    }
}

// Replaces the text of a spin box by typing, in the program's number format.
void TypeIntoSpin(QAbstractSpinBox* spin, const QString& text)
{
    spin->setFocus();
    // Ctrl+A selects the whole text so the typing replaces it; Tab then moves the focus away,
    // which makes the spin box take the typed value.
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, text);
    QTest::keyClick(spin, Qt::Key_Tab);
}

QString Number(double value, int decimals) { return QLocale().toString(value, 'f', decimals); }

}  // namespace

class TestOptionsDialog : public GuiFixture {
    Q_OBJECT

    void SetUp() override
    {
        // Printers added by one test would otherwise stay for the next; the protocol starts on in
        // every test, and tests that expect it off must turn it off themselves.
        PrinterSystem::Instance().Reset();
        SetProtocolEnabled(true);
    }

private slots:
    // Installed once for the whole class, before its first test.
    void initTestCase() { DesktopStandIns::Install(); }

    void confirmingWithoutChangesKeepsEverySetting_data()
    {
        QTest::addColumn<QString>("psDir");
        QTest::addColumn<QString>("expectedPSDir");
        QTest::addColumn<QString>("paperFormat");

        const QString temp = QDir::tempPath();
        // A folder without a trailing "/" gains one on OK; an empty folder stays empty and is
        // stored as unused.
        QTest::newRow("folder with delimiter") << temp + "/" << temp + "/" << QString();
        QTest::newRow("folder gains the delimiter") << temp << temp + "/" << QString();
        QTest::newRow("empty folder stays empty") << QString() << QString() << QString();
        QTest::newRow("named paper") << temp + "/" << temp + "/" << QStringLiteral("a4");
        QTest::newRow("last named paper") << temp + "/" << temp + "/" << QStringLiteral("halfletter");
    }

    void confirmingWithoutChangesKeepsEverySetting()
    {
        QFETCH(QString, psDir);
        QFETCH(QString, expectedPSDir);
        QFETCH(QString, paperFormat);

        // Where installations are found, the last one is chosen, so a choice other than the first
        // must survive the round trip; with none, nothing is chosen.
        ProgramState state = FullState();
        state.GhostscriptPool = std::make_shared<TGhostscriptPool>();
        if (state.GhostscriptPool->Count() > 0)
            state.ChosenGhostscript = state.GhostscriptPool->Item(state.GhostscriptPool->Count() - 1);
        state.PSDir = psDir;
        state.UsePSDir = !psDir.isEmpty();
        state.PaperFormat = paperFormat;
        // SetUp turned the protocol on; it is turned off here so that OK must leave it off.
        SetProtocolEnabled(false);
        ProgramState expected = state;
        // The added folder delimiter is the only difference OK may make.
        expected.PSDir = expectedPSDir;

        TFormOption form(state);
        form.show();
        ClickOK(form);

        QCOMPARE(form.result(), int(QDialog::Accepted));
        // state holds what OK wrote back, expected what it ought to hold.
        CompareEdited(state, expected);
        QCOMPARE(ProtocolEnabled(), false);
    }

    void storedPrinterThatIsGoneIsReplacedByThePreselectedOne()
    {
        PrinterSystem::Instance().AddPrinter(std::make_shared<ListedPrinter>(QStringLiteral("Office Laser")));
        ProgramState state = FullState();
        state.Printer = QStringLiteral("Removed Printer");
        // A name that is no longer listed and an index that fits no printer; OK must replace both.
        state.PrinterIndex = 4;

        TFormOption form(state);
        // With the stored printer gone the built-in one is preselected, although another printer
        // is listed.
        QCOMPARE(Named<QComboBox>(form, "ComboBoxPrinter")->currentText(), PrinterSystem::BuiltInPrinterName());
        ClickOK(form);

        QCOMPARE(state.Printer, PrinterSystem::BuiltInPrinterName());
        // -1 after OK, the same value choosing a printer by hand stores below.
        QCOMPARE(state.PrinterIndex, -1);
    }

    void storedPrinterIsFoundWhateverItsCase()
    {
        PrinterSystem::Instance().AddPrinter(std::make_shared<ListedPrinter>(QStringLiteral("Office Laser")));
        ProgramState state = FullState();
        // The stored name differs from the listed one only in case and is still found.
        state.Printer = QStringLiteral("office laser");

        TFormOption form(state);
        QCOMPARE(Named<QComboBox>(form, "ComboBoxPrinter")->currentText(), QStringLiteral("Office Laser"));
    }

    void choosingAnotherPrinterAsksForALookUp()
    {
        PrinterSystem::Instance().AddPrinter(std::make_shared<ListedPrinter>(QStringLiteral("Office Laser")));
        ProgramState state = FullState();
        state.PrinterIndex = 0;

        TFormOption form(state);
        ChooseWithKeys(Named<QComboBox>(form, "ComboBoxPrinter"), QStringLiteral("Office Laser"));
        QCOMPARE(Named<QComboBox>(form, "ComboBoxPrinter")->currentText(), QStringLiteral("Office Laser"));
        ClickOK(form);

        QCOMPARE(state.Printer, QStringLiteral("Office Laser"));
        // Choosing a printer by hand stores index -1, which the test name calls asking for a
        // look-up.
        QCOMPARE(state.PrinterIndex, -1);
    }

    void cancelAndEscapeLeaveEverySetting_data()
    {
        QTest::addColumn<bool>("useEscape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("escape key") << true;
    }

    void cancelAndEscapeLeaveEverySetting()
    {
        QFETCH(bool, useEscape);
        ProgramState state = FullState();
        const ProgramState before = state;

        TFormOption form(state);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Four edits across the dialog, a key length, the fixed title, a picture position and the
        // paper; none of them may reach the state.
        QTest::mouseClick(Named<HtmlCheckBox>(form, "CheckBox40Bit"), Qt::LeftButton);
        Named<QLineEdit>(form, "EditTitleFix")->setFocus();
        QTest::keyClicks(Named<QLineEdit>(form, "EditTitleFix"), QStringLiteral("changed"));
        QTest::mouseClick(Named<QToolButton>(form, "PosLB"), Qt::LeftButton);
        ChooseWithKeys(Named<QComboBox>(form, "ComboBoxPaper"), QStringLiteral("a3"));
        // Escape pressed in the title edit must close the dialog just as the Cancel button does.
        if (useEscape)
            QTest::keyClick(Named<QLineEdit>(form, "EditTitleFix"), Qt::Key_Escape);
        else
            QTest::mouseClick(Named<QPushButton>(form, "ButtonCancel"), Qt::LeftButton);

        QCOMPARE(form.result(), int(QDialog::Rejected));
        // The dialog is hidden as well as rejected.
        QVERIFY(!form.isVisible());
        CompareEdited(state, before);
    }

    void enterConfirmsFromAnyControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("title edit") << QStringLiteral("EditTitleFix");
        QTest::newRow("printer test button") << QStringLiteral("ButtonTest");
        QTest::newRow("resolution spin box") << QStringLiteral("SpinDPIx");
        QTest::newRow("password edit") << QStringLiteral("EditOpenPassword");
    }

    void enterConfirmsFromAnyControl()
    {
        QFETCH(QString, control);
        ProgramState state = FullState();

        TFormOption form(state);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // A change OK can show: PosLB stores x 0 and y 2, checked at the end.
        QTest::mouseClick(Named<QToolButton>(form, "PosLB"), Qt::LeftButton);
        auto* widget = form.findChild<QWidget*>(control);
        QVERIFY(widget);
        // Bring the control's page to the front so that it can take the focus.
        for (QWidget* w = widget; w; w = w->parentWidget()) {
            if (auto* pages =
                    qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                pages->setCurrentWidget(w);
        }
        widget->setFocus();
        // Return on any of the four controls, the printer test button included, must accept the
        // dialog.
        QTest::keyClick(widget, Qt::Key_Return);

        QCOMPARE(form.result(), int(QDialog::Accepted));
        // Bottom left is x 0, y 2.
        QCOMPARE(state.GrPicturePosX, uint8_t(0));
        QCOMPARE(state.GrPicturePosY, uint8_t(2));
    }

    void typedNumberCountsWhenEnterConfirms()
    {
        ProgramState state = FullState();
        TFormOption form(state);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        Named<QTabWidget>(form, "PageControl1")->setCurrentWidget(Named<QWidget>(form, "TabSheetOutput"));
        Named<QTabWidget>(form, "PageControl2")->setCurrentWidget(Named<QWidget>(form, "TabSheetGraphics"));
        Named<QSpinBox>(form, "SpinDPIy")->setFocus();
        // The value is typed but the field is not left; Enter on the keypad must still make the
        // spin box take 300, replacing 151, before the dialog accepts.
        QTest::keyClick(Named<QSpinBox>(form, "SpinDPIy"), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Named<QSpinBox>(form, "SpinDPIy"), QStringLiteral("300"));
        QTest::keyClick(Named<QSpinBox>(form, "SpinDPIy"), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(state.DPIy, uint16_t(300));
    }

    // The time limit of a job is shown and taken in seconds, 0 for none.
    void timeLimitIsShownAndTaken_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("taken");
        // Without typing the stored 300 is kept; typed 45 or 0 replace the stored value, 0 meaning
        // no limit.
        QTest::newRow("default kept") << 300 << QString() << 300;
        QTest::newRow("shorter") << 300 << "45" << 45;
        QTest::newRow("no limit") << 120 << "0" << 0;
    }
    void timeLimitIsShownAndTaken()
    {
        QFETCH(int, stored);
        QFETCH(QString, typed);
        QFETCH(int, taken);
        ProgramState state = FullState();
        state.JobTimeout = stored;
        TFormOption form(state);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(Named<QSpinBox>(form, "SpinJobTimeout")->value(), stored);
        Named<QSpinBox>(form, "SpinJobTimeout")->setFocus();
        if (!typed.isEmpty()) {
            // Ctrl+A selects the shown value so the typed digits replace it instead of joining it.
            QTest::keyClick(Named<QSpinBox>(form, "SpinJobTimeout"), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(Named<QSpinBox>(form, "SpinJobTimeout"), typed);
        }
        QTest::keyClick(Named<QSpinBox>(form, "SpinJobTimeout"), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(state.JobTimeout, taken);
    }

    void workerCountIsShownAndTaken_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("taken");
        QTest::newRow("kept") << 0 << QString() << 0;
        QTest::newRow("one after the other") << 0 << QStringLiteral("1") << 1;
        // Typed 99 is taken as 9, the largest value this spin box allows.
        QTest::newRow("beyond the largest") << 2 << QStringLiteral("99") << 9;
    }
    void workerCountIsShownAndTaken()
    {
        QFETCH(int, stored);
        QFETCH(QString, typed);
        QFETCH(int, taken);
        ProgramState state = FullState();
        state.Jobs = stored;
        TFormOption form(state);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(Named<QSpinBox>(form, "SpinJobs")->value(), stored);
        Named<QSpinBox>(form, "SpinJobs")->setFocus();
        if (!typed.isEmpty()) {
            QTest::keyClick(Named<QSpinBox>(form, "SpinJobs"), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(Named<QSpinBox>(form, "SpinJobs"), typed);
        }
        QTest::keyClick(Named<QSpinBox>(form, "SpinJobs"), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(state.Jobs, taken);
    }

    void showOptionsAnswersWhetherConfirmed()
    {
        ProgramState state = FullState();
        // A zero-delay timer fires once ShowOptions runs its modal loop, so the handler finds the
        // dialog as the active modal widget and answers it.
        QTimer::singleShot(0, [] {
            auto* form = qobject_cast<TFormOption*>(QApplication::activeModalWidget());
            QVERIFY(form);
            QTest::mouseClick(Named<QToolButton>(*form, "PosCC"), Qt::LeftButton);
            QTest::mouseClick(Named<HtmlButton>(*form, "ButtonOK"), Qt::LeftButton);
        });
        QVERIFY(ShowOptions(state, nullptr));
        // PosCC is the centre, x 1 and y 1.
        QCOMPARE(state.GrPicturePosX, uint8_t(1));
        QCOMPARE(state.GrPicturePosY, uint8_t(1));

        QTimer::singleShot(0, [] {
            auto* form = qobject_cast<TFormOption*>(QApplication::activeModalWidget());
            QVERIFY(form);
            QTest::mouseClick(Named<QToolButton>(*form, "PosLT"), Qt::LeftButton);
            QTest::mouseClick(Named<QPushButton>(*form, "ButtonCancel"), Qt::LeftButton);
        });
        // Cancel makes ShowOptions return false and leaves the centre position in place despite
        // the click on PosLT.
        QVERIFY(!ShowOptions(state, nullptr));
        QCOMPARE(state.GrPicturePosX, uint8_t(1));
    }

    void namedPaperFillsTheSizeInTheChosenUnit()
    {
        ProgramState state = FullState();
        // The unit at index 1 is set first; in it A4 shows as 21.0 by 29.7.
        state.PaperMeasure = 1;

        TFormOption form(state);
        form.show();
        ChooseWithKeys(Named<QComboBox>(form, "ComboBoxPaper"), QStringLiteral("a4"));
        QCOMPARE(Named<QComboBox>(form, "ComboBoxPaper")->currentText(), QStringLiteral("a4"));
        QCOMPARE(Named<QDoubleSpinBox>(form, "EditPaperW")->value(), 21.0);
        QCOMPARE(Named<QDoubleSpinBox>(form, "EditPaperH")->value(), 29.7);
        // The text shows one decimal, in the locale's format.
        QCOMPARE(Named<QDoubleSpinBox>(form, "EditPaperW")->text(), Number(21.0, 1));
        // A named paper fixes the size, so its edits are disabled, while the unit can still change
        // and converts the shown size: Punkte gives 595 × 842, Inches 8.3 × 11.7.
        QVERIFY(!Named<QDoubleSpinBox>(form, "EditPaperW")->isEnabled());
        QVERIFY(Named<QComboBox>(form, "ComboBoxMeasure")->isEnabled());

        ChooseWithKeys(Named<QComboBox>(form, "ComboBoxMeasure"), QStringLiteral("Punkte"));
        QCOMPARE(Named<QComboBox>(form, "ComboBoxMeasure")->currentIndex(), 2);
        QCOMPARE(Named<QDoubleSpinBox>(form, "EditPaperW")->value(), 595.0);
        QCOMPARE(Named<QDoubleSpinBox>(form, "EditPaperH")->value(), 842.0);

        ChooseWithKeys(Named<QComboBox>(form, "ComboBoxMeasure"), QStringLiteral("Inches"));
        QCOMPARE(Named<QDoubleSpinBox>(form, "EditPaperW")->value(), 8.3);
        QCOMPARE(Named<QDoubleSpinBox>(form, "EditPaperH")->value(), 11.7);

        ClickOK(form);
        // OK stores the name and the unit chosen last, Inches, as 0.
        QCOMPARE(state.PaperFormat, QStringLiteral("a4"));
        QCOMPARE(state.PaperMeasure, uint8_t(0));
        // A named paper leaves the custom size as it was.
        QCOMPARE(state.PaperW, 7.25);
        QCOMPARE(state.PaperH, 10.5);
    }

    void everyNamedPaperFitsItsEdits()
    {
        ProgramState state = FullState();
        TFormOption form(state);
        // Every unit with every named paper; entries 0 and 1 are the custom size and the
        // Ghostscript entry, so named papers start at index 2.
        for (int unit = 0; unit < 3; ++unit) {
            Named<QComboBox>(form, "ComboBoxMeasure")->setCurrentIndex(unit);
            for (int item = 2; item < Named<QComboBox>(form, "ComboBoxPaper")->count(); ++item) {
                Named<QComboBox>(form, "ComboBoxPaper")->setCurrentIndex(item);
                QVERIFY2(Named<QDoubleSpinBox>(form, "EditPaperW")->value() > 0
                             && Named<QDoubleSpinBox>(form, "EditPaperH")->value() > 0,
                         qPrintable(Named<QComboBox>(form, "ComboBoxPaper")->currentText()));
            }
        }
        // The unit is left at index 2 from the loop, in which isob0 is 4008 high.
        Named<QComboBox>(form, "ComboBoxPaper")
            ->setCurrentIndex(Named<QComboBox>(form, "ComboBoxPaper")->findText(QStringLiteral("isob0")));
        QCOMPARE(Named<QDoubleSpinBox>(form, "EditPaperH")->value(), 4008.0);
    }

    void customSizeIsKeptButNotConvertedOnUnitChange()
    {
        ProgramState state = FullState();
        state.PaperMeasure = 1;
        // A zero custom size, so the numbers seen below can only come from the a4 step.
        state.PaperW = 0;
        state.PaperH = 0;

        TFormOption form(state);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        Named<QTabWidget>(form, "PageControl1")->setCurrentWidget(Named<QWidget>(form, "TabSheetOutput"));
        ChooseWithKeys(Named<QComboBox>(form, "ComboBoxPaper"), QStringLiteral("a4"));
        // Going back to the custom entry leaves a4's numbers in the edits, now enabled for typing.
        ChooseWithKeys(Named<QComboBox>(form, "ComboBoxPaper"), QStringLiteral("benutzerdef."));
        QCOMPARE(Named<QComboBox>(form, "ComboBoxPaper")->currentIndex(), 0);
        QVERIFY(Named<QDoubleSpinBox>(form, "EditPaperW")->isEnabled());
        QVERIFY(Named<QDoubleSpinBox>(form, "EditPaperH")->isEnabled());
        QCOMPARE(Named<QDoubleSpinBox>(form, "EditPaperW")->value(), 21.0);
        QCOMPARE(Named<QDoubleSpinBox>(form, "EditPaperH")->value(), 29.7);

        // For a custom size a change of unit keeps the numbers as they are, unconverted.
        ChooseWithKeys(Named<QComboBox>(form, "ComboBoxMeasure"), QStringLiteral("Inches"));
        QCOMPARE(Named<QDoubleSpinBox>(form, "EditPaperW")->value(), 21.0);
        QCOMPARE(Named<QDoubleSpinBox>(form, "EditPaperH")->value(), 29.7);

        // Typed with two decimals, the value keeps 20.25 while the text shows only one decimal.
        TypeIntoSpin(Named<QDoubleSpinBox>(form, "EditPaperW"), Number(20.25, 2));
        QCOMPARE(Named<QDoubleSpinBox>(form, "EditPaperW")->value(), 20.25);
        QCOMPARE(Named<QDoubleSpinBox>(form, "EditPaperW")->text(), Number(20.25, 1));

        ClickOK(form);
        QCOMPARE(state.PaperFormat, QString());
        QCOMPARE(state.PaperW, 20.25);
        QCOMPARE(state.PaperH, 29.7);
        // As with a named paper, the stored unit is the one chosen last, Inches.
        QCOMPARE(state.PaperMeasure, uint8_t(0));
    }

    void ghostscriptPaperStoresNoSize()
    {
        ProgramState state = FullState();
        state.PaperFormat = QStringLiteral("letter");

        TFormOption form(state);
        form.show();
        QCOMPARE(Named<QComboBox>(form, "ComboBoxPaper")->currentText(), QStringLiteral("letter"));
        ChooseWithKeys(Named<QComboBox>(form, "ComboBoxPaper"), QStringLiteral("Ghostscript"));
        // Index 1 is the Ghostscript entry, which disables the unit and both size edits.
        QCOMPARE(Named<QComboBox>(form, "ComboBoxPaper")->currentIndex(), 1);
        QVERIFY(!Named<QComboBox>(form, "ComboBoxMeasure")->isEnabled());
        QVERIFY(!Named<QDoubleSpinBox>(form, "EditPaperW")->isEnabled());
        QVERIFY(!Named<QDoubleSpinBox>(form, "EditPaperH")->isEnabled());

        ClickOK(form);
        // The Ghostscript choice is stored as an empty name with a 0 × 0 size, which selects index
        // 1 again when the dialog next opens.
        QCOMPARE(state.PaperFormat, QString());
        QCOMPARE(state.PaperW, 0.0);
        QCOMPARE(state.PaperH, 0.0);
    }

    void storedPaperChoosesTheEntry_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("expectedIndex");
        QTest::addColumn<QString>("expectedFormat");

        // With an empty name a width of 5 and height 0 already picks the custom entry 0, while 0 ×
        // 0 picks the Ghostscript entry 1; a name matches whatever its case and is stored in the
        // list's case; an unknown name selects nothing.
        QTest::newRow("custom size") << QString() << 5.0 << 0.0 << 0 << QString();
        QTest::newRow("no size") << QString() << 0.0 << 0.0 << 1 << QString();
        QTest::newRow("name in other case") << QStringLiteral("LEGAL") << 0.0 << 0.0 << 4 << QStringLiteral("legal");
        QTest::newRow("unknown name") << QStringLiteral("b5") << 3.0 << 4.0 << -1 << QStringLiteral("b5");
    }

    void storedPaperChoosesTheEntry()
    {
        QFETCH(QString, format);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, expectedIndex);
        QFETCH(QString, expectedFormat);

        ProgramState state = FullState();
        state.PaperFormat = format;
        state.PaperW = width;
        state.PaperH = height;

        TFormOption form(state);
        QCOMPARE(Named<QComboBox>(form, "ComboBoxPaper")->currentIndex(), expectedIndex);
        ClickOK(form);
        // No entry: OK keeps the paper as it was.
        QCOMPARE(state.PaperFormat, expectedFormat);
        QCOMPARE(state.PaperW, width);
        QCOMPARE(state.PaperH, height);
    }

    void keyLengthsExcludeEachOther()
    {
        ProgramState state = FullState();
        // No key length at the start, so every key length box shows unchecked.
        state.Bit = 0;

        TFormOption form(state);
        form.show();
        Named<QTabWidget>(form, "PageControl1")->setCurrentWidget(Named<QWidget>(form, "TabSheetOutput"));
        Named<QTabWidget>(form, "PageControl2")->setCurrentWidget(Named<QWidget>(form, "TabSheetEncryption"));
        QVERIFY(!Named<HtmlCheckBox>(form, "CheckBox40Bit")->isChecked());
        QVERIFY(!Named<HtmlCheckBox>(form, "CheckBox128Bit")->isChecked());

        QTest::mouseClick(Named<HtmlCheckBox>(form, "CheckBox40Bit"), Qt::LeftButton);
        // Checking one key length unchecks the others; stored values are 1 for 40 Bit, 2 for 128
        // Bit, 3 for 256 Bit and 0 for none.
        QVERIFY(Named<HtmlCheckBox>(form, "CheckBox40Bit")->isChecked());
        // The caption is part of the box: a click on its text toggles it.
        QTest::mouseClick(Named<HtmlCheckBox>(form, "CheckBox128Bit"), Qt::LeftButton, {},
                          QPoint(Named<HtmlCheckBox>(form, "CheckBox128Bit")->width() - 3, 5));
        QVERIFY(Named<HtmlCheckBox>(form, "CheckBox128Bit")->isChecked());
        QVERIFY(!Named<HtmlCheckBox>(form, "CheckBox40Bit")->isChecked());
        ClickOK(form);
        QCOMPARE(state.Bit, uint8_t(2));

        // A new dialog on the state OK wrote shows 128 Bit checked, so the stored 2 maps back to
        // that box.
        TFormOption aes(state);
        aes.show();
        QVERIFY(Named<HtmlCheckBox>(aes, "CheckBox128Bit")->isChecked());
        QVERIFY(!Named<HtmlCheckBox>(aes, "CheckBox256Bit")->isChecked());
        QTest::mouseClick(Named<HtmlCheckBox>(aes, "CheckBox256Bit"), Qt::LeftButton);
        QVERIFY(Named<HtmlCheckBox>(aes, "CheckBox256Bit")->isChecked());
        QVERIFY(!Named<HtmlCheckBox>(aes, "CheckBox128Bit")->isChecked()
                && !Named<HtmlCheckBox>(aes, "CheckBox40Bit")->isChecked());
        ClickOK(aes);
        QCOMPARE(state.Bit, uint8_t(3));

        TFormOption again(state);
        again.show();
        QVERIFY(Named<HtmlCheckBox>(again, "CheckBox256Bit")->isChecked());
        // Clicking the checked box unchecks it and leaves no key length, stored as 0.
        QTest::mouseClick(Named<HtmlCheckBox>(again, "CheckBox256Bit"), Qt::LeftButton);
        QVERIFY(!Named<HtmlCheckBox>(again, "CheckBox40Bit")->isChecked());
        QVERIFY(!Named<HtmlCheckBox>(again, "CheckBox128Bit")->isChecked());
        QVERIFY(!Named<HtmlCheckBox>(again, "CheckBox256Bit")->isChecked());
        ClickOK(again);
        QCOMPARE(state.Bit, uint8_t(0));
    }

    void keyLengthCaptionsAreRichText()
    {
        ProgramState state;
        TFormOption form(state);
        // Captions are HTML; the 40 Bit one holds a <br> and so takes two lines.
        QCOMPARE(Named<HtmlCheckBox>(form, "CheckBox40Bit")->HtmlCaption(),
                 QStringLiteral("<html><b>40 Bit</b><br>(ab Acrobat 4, kein GS 8.14)</html>"));
        QCOMPARE(Named<HtmlCheckBox>(form, "CheckBox128Bit")->HtmlCaption(),
                 QStringLiteral("<html><b>128 Bit</b> (ab Acrobat 5)</html>"));
        // The tooltip repeats the full HTML caption.
        QCOMPARE(Named<HtmlCheckBox>(form, "CheckBox40Bit")->toolTip(),
                 Named<HtmlCheckBox>(form, "CheckBox40Bit")->HtmlCaption());
        // PlainCaption is the HTML caption with its tags dropped.
        QCOMPARE(Named<HtmlCheckBox>(form, "CheckBox128Bit")->PlainCaption(), QStringLiteral("128 Bit (ab Acrobat 5)"));
        // Two lines of caption make the box taller than one.
        QVERIFY(Named<HtmlCheckBox>(form, "CheckBox40Bit")->sizeHint().height()
                > Named<HtmlCheckBox>(form, "CheckBox128Bit")->sizeHint().height());
    }

    void passwordEditsTakeOnlyLettersAndDigits_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");

        // The same rows for both password edits, their names filled in for %s.
        for (const char* edit : {"EditOpenPassword", "EditProtPassword"}) {
            const QString name = QString::fromLatin1(edit);
            QTest::addRow("%s blank", edit) << name << QStringLiteral(" ") << QString();
            QTest::addRow("%s umlaut", edit) << name << QStringLiteral("ä") << QString();
            QTest::addRow("%s sharp s", edit) << name << QStringLiteral("ß") << QString();
            QTest::addRow("%s hyphen", edit) << name << QStringLiteral("-") << QString();
            // Seven characters typed, four kept: the blank, the hyphen and the underscore are
            // refused, with one InputRefused signal each.
            QTest::addRow("%s mixed", edit) << name << QStringLiteral("a b-C_9") << QStringLiteral("abC9");
            QTest::addRow("%s letters and digits", edit)
                << name << QStringLiteral("Zz09Aa") << QStringLiteral("Zz09Aa");
        }
    }

    void passwordEditsTakeOnlyLettersAndDigits()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, expected);

        ProgramState state;
        TFormOption form(state);
        form.show();
        auto* field = form.findChild<PasswordEdit*>(edit);
        QVERIFY(field);
        QSignalSpy refused(field, &PasswordEdit::InputRefused);
        Named<QTabWidget>(form, "PageControl1")->setCurrentWidget(Named<QWidget>(form, "TabSheetOutput"));
        Named<QTabWidget>(form, "PageControl2")->setCurrentWidget(Named<QWidget>(form, "TabSheetEncryption"));
        field->setFocus();
        // TypeText is used so that the umlaut and the sharp s arrive as key events carrying their
        // text.
        TypeText(field, typed);

        QCOMPARE(field->text(), expected);
        // One refusal per dropped character: the typed size minus the kept size.
        QCOMPARE(refused.count(), int(typed.size() - expected.size()));
        // The field echoes one '*' per kept character.
        QCOMPARE(field->displayText(), QString(expected.size(), QLatin1Char('*')));
    }

    void pastedPasswordIsFilteredToo_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letters and digits") << QStringLiteral("abc123") << QStringLiteral("abc123");
        // A pasted text with any refused character is dropped whole, with a single signal, rather
        // than filtered down: "abc 123" leaves the edit empty.
        QTest::newRow("with a blank") << QStringLiteral("abc 123") << QString();
        QTest::newRow("with an umlaut") << QStringLiteral("Größe") << QString();
    }

    void pastedPasswordIsFilteredToo()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, expected);

        ProgramState state;
        TFormOption form(state);
        form.show();
        Named<QTabWidget>(form, "PageControl1")->setCurrentWidget(Named<QWidget>(form, "TabSheetOutput"));
        Named<QTabWidget>(form, "PageControl2")->setCurrentWidget(Named<QWidget>(form, "TabSheetEncryption"));
        QApplication::clipboard()->setText(clipboard);
        QSignalSpy refused(Named<PasswordEdit>(form, "EditOpenPassword"), &PasswordEdit::InputRefused);
        Named<PasswordEdit>(form, "EditOpenPassword")->setFocus();
        Named<PasswordEdit>(form, "EditOpenPassword")->paste();

        QCOMPARE(Named<PasswordEdit>(form, "EditOpenPassword")->text(), expected);
        QCOMPARE(refused.count(), expected.isEmpty() ? 1 : 0);
    }

    void storedPasswordWithOtherCharactersCanBeCleared()
    {
        ProgramState state;
        // A stored password with a blank, which typing could not produce.
        state.OpenP = QStringLiteral("ab c");
        TFormOption form(state);
        form.show();
        Named<QTabWidget>(form, "PageControl1")->setCurrentWidget(Named<QWidget>(form, "TabSheetOutput"));
        Named<QTabWidget>(form, "PageControl2")->setCurrentWidget(Named<QWidget>(form, "TabSheetEncryption"));
        Named<PasswordEdit>(form, "EditOpenPassword")->setFocus();
        // end(false) puts the cursor after the last character without selecting; four Backspaces
        // then remove all four characters, the blank included.
        Named<PasswordEdit>(form, "EditOpenPassword")->end(false);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(Named<PasswordEdit>(form, "EditOpenPassword"), Qt::Key_Backspace);
        QCOMPARE(Named<PasswordEdit>(form, "EditOpenPassword")->text(), QString());
    }

    void tiffResolutionIsRoundedHalfToEven_data()
    {
        QTest::addColumn<double>("typed");
        QTest::addColumn<int>("stored");
        // Halves go to the even neighbour: 299.5 and 300.5 both give 300, 1.5 gives 2; other
        // fractions round to the nearest whole number.
        QTest::newRow("299.5") << 299.5 << 300;
        QTest::newRow("300.5") << 300.5 << 300;
        QTest::newRow("300.4") << 300.4 << 300;
        QTest::newRow("300.6") << 300.6 << 301;
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("599.5") << 599.5 << 600;
    }

    void tiffResolutionIsRoundedHalfToEven()
    {
        QFETCH(double, typed);
        QFETCH(int, stored);

        ProgramState state;
        TFormOption form(state);
        form.show();
        Named<QTabWidget>(form, "PageControl1")->setCurrentWidget(Named<QWidget>(form, "TabSheetOutput"));
        Named<QTabWidget>(form, "PageControl2")->setCurrentWidget(Named<QWidget>(form, "TabSheetTIFF"));
        // Typed with one decimal; the spin box must hold the exact value before OK rounds it.
        TypeIntoSpin(Named<QDoubleSpinBox>(form, "SpinTIFFRes"), Number(typed, 1));
        QCOMPARE(Named<QDoubleSpinBox>(form, "SpinTIFFRes")->value(), typed);
        ClickOK(form);
        QCOMPARE(int(state.TIFFQual), stored);
    }

    void positionButtonsFollowTheStoredPosition_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("button");
        // x runs 0 to 2 from left to right and y 0 to 2 from top to bottom; the names give column
        // then row, e.g. PosRT is right and top.
        QTest::newRow("top right") << 2 << 0 << QStringLiteral("PosRT");
        QTest::newRow("bottom left") << 0 << 2 << QStringLiteral("PosLB");
        QTest::newRow("centre") << 1 << 1 << QStringLiteral("PosCC");
        QTest::newRow("centre right") << 2 << 1 << QStringLiteral("PosRC");
    }

    void positionButtonsFollowTheStoredPosition()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QString, button);

        ProgramState state;
        state.GrPicturePosX = uint8_t(x);
        state.GrPicturePosY = uint8_t(y);
        TFormOption form(state);
        form.show();
        Named<QTabWidget>(form, "PageControl1")->setCurrentWidget(Named<QWidget>(form, "TabSheetInput"));
        auto* pressed = form.findChild<QToolButton*>(button);
        QVERIFY(pressed);
        QVERIFY(pressed->isChecked());
        // The position buttons form one group in which exactly one is checked.
        const QList<QAbstractButton*> all = Named<QButtonGroup>(form, "PositionButtons")->buttons();
        QCOMPARE(std::count_if(all.begin(), all.end(), [](QAbstractButton* b) { return b->isChecked(); }), 1);
        // The button stands in the grid where the user expects that position.
        auto* centre = Named<QToolButton>(form, "PosCC");
        // A button lies right of the centre one exactly when x is 2 and below it exactly when y is
        // 2; PosCC against itself gives false for both.
        QCOMPARE(pressed->geometry().center().x() > centre->geometry().center().x(), x == 2);
        QCOMPARE(pressed->geometry().center().y() > centre->geometry().center().y(), y == 2);
    }

    void clickedPositionIsStored()
    {
        ProgramState state;
        TFormOption form(state);
        form.show();
        Named<QTabWidget>(form, "PageControl1")->setCurrentWidget(Named<QWidget>(form, "TabSheetInput"));
        // The second click unchecks the first; PosLC is x 0, y 1.
        QTest::mouseClick(Named<QToolButton>(form, "PosRB"), Qt::LeftButton);
        QTest::mouseClick(Named<QToolButton>(form, "PosLC"), Qt::LeftButton);
        QVERIFY(!Named<QToolButton>(form, "PosRB")->isChecked());
        ClickOK(form);
        QCOMPARE(state.GrPicturePosX, uint8_t(0));
        QCOMPARE(state.GrPicturePosY, uint8_t(1));
    }

    void folderEditShowsOnlyWhileTheBoxIsChecked()
    {
        ProgramState state;
        // A ticked box with no folder stored.
        state.PSDir = QString();
        state.UsePSDir = true;
        TFormOption form(state);
        form.show();
        // No folder: the box starts unchecked whatever was stored.
        QVERIFY(!Named<HtmlCheckBox>(form, "CheckBoxPSDir")->isChecked());
        QVERIFY(!Named<QLineEdit>(form, "EditPSDir")->isVisible());

        QTest::mouseClick(Named<HtmlCheckBox>(form, "CheckBoxPSDir"), Qt::LeftButton);
        QVERIFY(Named<QLineEdit>(form, "EditPSDir")->isVisible());
        Named<QLineEdit>(form, "EditPSDir")->setFocus();
        // The typed folder lacks the trailing "/", which OK adds.
        QTest::keyClicks(Named<QLineEdit>(form, "EditPSDir"), QDir::tempPath());
        ClickOK(form);
        QVERIFY(state.UsePSDir);
        QCOMPARE(state.PSDir, QDir::tempPath() + "/");
    }

    // A ticked box with no folder would send every work file to "/"; the
    // box goes off instead and nothing is stored as the folder.
    void emptyFolderUnticksTheBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("nothing typed") << QString();
        // Blanks alone count as no folder.
        QTest::newRow("blanks only") << QStringLiteral("   ");
    }

    void emptyFolderUnticksTheBox()
    {
        QFETCH(QString, typed);
        ProgramState state;
        state.PSDir = QDir::tempPath() + "/";
        state.UsePSDir = true;
        TFormOption form(state);
        form.show();
        QVERIFY(Named<HtmlCheckBox>(form, "CheckBoxPSDir")->isChecked());
        // The edit is emptied before typing, so only the typed text is in it.
        Named<QLineEdit>(form, "EditPSDir")->clear();
        QTest::keyClicks(Named<QLineEdit>(form, "EditPSDir"), typed);
        ClickOK(form);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!state.UsePSDir);
        QCOMPARE(state.PSDir, QString());

        // Opened again, the dialog shows the box off.
        TFormOption again(state);
        again.show();
        QVERIFY(!Named<HtmlCheckBox>(again, "CheckBoxPSDir")->isChecked());
        QVERIFY(!Named<QLineEdit>(again, "EditPSDir")->isVisible());
    }

    void titleEditsChooseTheirMode()
    {
        ProgramState state;
        state.TitleMode = 0;
        TFormOption form(state);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        Named<QTabWidget>(form, "PageControl1")->setCurrentWidget(Named<QWidget>(form, "TabSheetOutput"));
        Named<QTabWidget>(form, "PageControl2")->setCurrentWidget(Named<QWidget>(form, "TabSheetPDF"));
        // TitleMode 0 shows as the no-change radio button.
        QVERIFY(Named<QRadioButton>(form, "RadioNoTitleChange")->isChecked());

        // A click into the suffix edit selects the file-name mode by itself.
        QTest::mouseClick(Named<QLineEdit>(form, "EditTitleSuffix"), Qt::LeftButton);
        QVERIFY(Named<QRadioButton>(form, "RadioTitleFileName")->isChecked());
        QTest::keyClicks(Named<QLineEdit>(form, "EditTitleSuffix"), QStringLiteral("-final"));

        QTest::mouseClick(Named<QRadioButton>(form, "RadioNoTitleChange"), Qt::LeftButton);
        // Choosing the fixed-title mode moves the focus to its edit, so typing goes there without
        // a click; that mode is stored as 2.
        QTest::mouseClick(Named<QRadioButton>(form, "RadioTitleFix"), Qt::LeftButton);
        QVERIFY(Named<QLineEdit>(form, "EditTitleFix")->hasFocus());
        QTest::keyClicks(Named<QLineEdit>(form, "EditTitleFix"), QStringLiteral("Report"));
        ClickOK(form);

        QCOMPARE(state.TitleMode, uint8_t(2));
        // The suffix typed under the other mode is kept, though that mode is no longer chosen.
        QCOMPARE(state.dtSuffix, QStringLiteral("-final"));
        QCOMPARE(state.dtFixCaption, QStringLiteral("Report"));
    }

    void prohibitionRowsAreTheUserSets()
    {
        ProgramState state;
        // The user rows start empty; entries 0 and 1 lie outside the grid and must come back
        // unchanged.
        state.ProhibitionSet = {0, 15, 0, 0, 0};
        TFormOption form(state);
        form.show();
        Named<QTabWidget>(form, "PageControl1")->setCurrentWidget(Named<QWidget>(form, "TabSheetOutput"));
        Named<QTabWidget>(form, "PageControl2")->setCurrentWidget(Named<QWidget>(form, "TabSheetEncryption"));
        // Row 1 denies printing and copying, row 3 annotations.
        QTest::mouseClick(PermissionBox(form, 0, 0), Qt::LeftButton);
        QTest::mouseClick(PermissionBox(form, 0, 2), Qt::LeftButton);
        QTest::mouseClick(PermissionBox(form, 2, 3), Qt::LeftButton);
        SetNameEdit(form, 1)->setFocus();
        // Select all so the name replaces the stored User2 instead of joining it.
        SetNameEdit(form, 1)->selectAll();
        QTest::keyClicks(SetNameEdit(form, 1), QStringLiteral("Read only"));
        ClickOK(form);

        QCOMPARE(state.ProhibitionSet, (std::array<uint8_t, 5>{0, 15, 5, 0, 8}));
        QCOMPARE(state.User2, QStringLiteral("Read only"));
    }

    void storedProhibitionsShowInTheirRows()
    {
        ProgramState state;
        // Read back in the same layout: 1 is printing in row 1, 6 = 2 + 4 is changes and copying
        // in row 2, 8 is annotations in row 3.
        state.ProhibitionSet = {0, 15, 1, 6, 8};
        TFormOption form(state);
        const bool expected[3][4] = {
            {true, false, false, false}, {false, true, true, false}, {false, false, false, true}};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 4; ++col)
                QCOMPARE(PermissionBox(form, row, col)->isChecked(), expected[row][col]);
        }
    }

    void qualityLabelFollowsTheTrackBar()
    {
        ProgramState state;
        TFormOption form(state);
        form.show();
        // A default state shows 75 %, and the label follows every move of the slider.
        QCOMPARE(Named<QLabel>(form, "LabelJPEGQual")->text(), QStringLiteral("75 %"));
        Named<QTabWidget>(form, "PageControl1")->setCurrentWidget(Named<QWidget>(form, "TabSheetOutput"));
        Named<QTabWidget>(form, "PageControl2")->setCurrentWidget(Named<QWidget>(form, "TabSheetGraphics"));
        Named<QSlider>(form, "TrackBarJPEGQual")->setFocus();
        // PageUp moves by 10, to 85; End goes to the maximum, 100, which OK stores.
        QTest::keyClick(Named<QSlider>(form, "TrackBarJPEGQual"), Qt::Key_PageUp);
        QCOMPARE(Named<QLabel>(form, "LabelJPEGQual")->text(), QStringLiteral("85 %"));
        QTest::keyClick(Named<QSlider>(form, "TrackBarJPEGQual"), Qt::Key_End);
        QCOMPARE(Named<QLabel>(form, "LabelJPEGQual")->text(), QStringLiteral("100 %"));
        ClickOK(form);
        QCOMPARE(state.JPEGQual, uint8_t(100));
    }

    void noGhostscriptShowsItAndKeepsTheChoiceEmpty()
    {
        // A state without a pool of installations.
        ProgramState state;
        TFormOption form(state);
        // The combo box holds only the not-found entry, and OK leaves the choice null.
        QCOMPARE(Named<QComboBox>(form, "ComboBoxGhostscript")->count(), 1);
        QCOMPARE(Named<QComboBox>(form, "ComboBoxGhostscript")->currentText(), QStringLiteral("Ghostscript not found"));
        ClickOK(form);
        QCOMPARE(state.ChosenGhostscript, nullptr);
    }

    void ghostscriptComboListsTheInstallations()
    {
        ProgramState state;
        state.GhostscriptPool = std::make_shared<TGhostscriptPool>();
        // Needs at least one installation on the machine.
        if (state.GhostscriptPool->Count() == 0)
            QSKIP("no Ghostscript installed");
        const TGhostscriptPool& pool = *state.GhostscriptPool;
        state.ChosenGhostscript = nullptr;

        TFormOption form(state);
        QCOMPARE(Named<QComboBox>(form, "ComboBoxGhostscript")->count(), pool.Count());
        QCOMPARE(Named<QComboBox>(form, "ComboBoxGhostscript")->itemText(0), pool.Item(0)->DisplayName());
        // No installation chosen yet: nothing is selected, and OK keeps it so.
        QCOMPARE(Named<QComboBox>(form, "ComboBoxGhostscript")->currentIndex(), -1);
        ClickOK(form);
        QCOMPARE(state.ChosenGhostscript, nullptr);

        TFormOption again(state);
        again.show();
        Named<QComboBox>(again, "ComboBoxGhostscript")->setFocus();
        // Home selects the first installation, which OK stores.
        QTest::keyClick(Named<QComboBox>(again, "ComboBoxGhostscript"), Qt::Key_Home);
        ClickOK(again);
        QCOMPARE(state.ChosenGhostscript, pool.Item(0));
    }

    void logSwitchIsTheProcessWideOne()
    {
        // The box shows the process-wide switch, not a field of the state.
        SetProtocolEnabled(true);
        ProgramState state;
        TFormOption form(state);
        form.show();
        QVERIFY(Named<HtmlCheckBox>(form, "CheckBoxCreateProt")->isChecked());
        QTest::mouseClick(Named<HtmlCheckBox>(form, "CheckBoxCreateProt"), Qt::LeftButton);
        // The click alone changes nothing; only OK turns the protocol off.
        QVERIFY(ProtocolEnabled());
        ClickOK(form);
        QVERIFY(!ProtocolEnabled());
    }

    void cancelledOwnerConfirmationKeepsTheDialogOpen()
    {
        // One default-built answer, which unlike one built as {true, text} does not confirm, so
        // the confirmation is cancelled.
        m_host.passwordAnswers = {RecordingDialogHost::PasswordAnswer()};
        ProgramState state = FullState();
        const ProgramState before = state;

        TFormOption form(state);
        form.show();
        // A position change that must not be taken over either.
        QTest::mouseClick(Named<QToolButton>(form, "PosCC"), Qt::LeftButton);
        TypePassword(form, Named<PasswordEdit>(form, "EditProtPassword"), QStringLiteral("NewOwner7"));
        ClickOK(form);

        // Only the owner password changed, so only its confirmation is asked for, with the typed
        // password offered.
        QCOMPARE(m_host.PasswordPrompts(), QStringList{QString::fromUtf8(kRepeatProt)});
        QCOMPARE(m_host.passwordRequests.size(), 1);
        QCOMPARE(m_host.passwordRequests.first().password, QStringLiteral("NewOwner7"));
        QVERIFY(form.isVisible());
        // OK did not accept: the dialog stays open and result() is still 0, Rejected.
        QCOMPARE(form.result(), int(QDialog::Rejected));
        // Nothing else was taken over either.
        CompareEdited(state, before);
        // The typed password stays in the edit for another try.
        QCOMPARE(Named<PasswordEdit>(form, "EditProtPassword")->text(), QStringLiteral("NewOwner7"));
    }

    void confirmedOwnerPasswordStaysWhenTheOpenOneIsNot()
    {
        // The first answer confirms as offered, the second cancels.
        m_host.passwordAnswers = {RecordingDialogHost::ConfirmAsOffered(), RecordingDialogHost::PasswordAnswer()};
        ProgramState state = FullState();

        TFormOption form(state);
        form.show();
        TypePassword(form, Named<PasswordEdit>(form, "EditProtPassword"), QStringLiteral("NewOwner7"));
        TypePassword(form, Named<PasswordEdit>(form, "EditOpenPassword"), QStringLiteral("NewOpen8"));
        ClickOK(form);

        // The owner password is confirmed first, then the open one.
        QCOMPARE(m_host.PasswordPrompts(),
                 (QStringList{QString::fromUtf8(kRepeatProt), QString::fromUtf8(kRepeatOpen)}));
        QVERIFY(form.isVisible());
        // The owner password is stored as soon as it is confirmed, before the open one is refused,
        // and the later Cancel does not undo it.
        QCOMPARE(state.ProtP, QStringLiteral("NewOwner7"));
        QCOMPARE(state.OpenP, QStringLiteral("open1"));

        QTest::mouseClick(Named<QPushButton>(form, "ButtonCancel"), Qt::LeftButton);
        QCOMPARE(state.ProtP, QStringLiteral("NewOwner7"));
        QCOMPARE(state.OpenP, QStringLiteral("open1"));
    }

    void passwordsNeedConfirmationOnlyWhenChanged_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QStringList>("prompts");

        const QString prot = QString::fromUtf8(kRepeatProt);
        const QString open = QString::fromUtf8(kRepeatOpen);
        // Only a password that differs from the stored one is confirmed; the comparison minds
        // case, so OWNER2 needs it, while emptying a password asks nothing.
        QTest::newRow("both unchanged") << QStringLiteral("Owner2") << QStringLiteral("open1") << QStringList();
        QTest::newRow("both changed") << QStringLiteral("Owner3") << QStringLiteral("open2") << QStringList{prot, open};
        QTest::newRow("open changed") << QStringLiteral("Owner2") << QStringLiteral("open2") << QStringList{open};
        QTest::newRow("both emptied") << QString() << QString() << QStringList();
        QTest::newRow("case differs") << QStringLiteral("OWNER2") << QStringLiteral("open1") << QStringList{prot};
    }

    void passwordsNeedConfirmationOnlyWhenChanged()
    {
        QFETCH(QString, owner);
        QFETCH(QString, open);
        QFETCH(QStringList, prompts);

        // Two confirming answers, enough for the row that asks twice; rows that ask less leave
        // answers unused.
        m_host.passwordAnswers = {RecordingDialogHost::ConfirmAsOffered(), RecordingDialogHost::ConfirmAsOffered()};
        ProgramState state = FullState();

        TFormOption form(state);
        form.show();
        TypePassword(form, Named<PasswordEdit>(form, "EditProtPassword"), owner);
        TypePassword(form, Named<PasswordEdit>(form, "EditOpenPassword"), open);
        ClickOK(form);

        QCOMPARE(m_host.PasswordPrompts(), prompts);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(state.ProtP, owner);
        QCOMPARE(state.OpenP, open);
    }

    void theConfirmedPasswordIsTheOneStored()
    {
        // The confirmation's first entry can still be edited; what the user
        // confirmed there is what counts.
        m_host.passwordAnswers = {{true, QStringLiteral("Typed2x")}};
        // The offered "Typed1x" comes back confirmed as "Typed2x", and the confirmed text is the
        // one stored.
        ProgramState state = FullState();

        TFormOption form(state);
        form.show();
        TypePassword(form, Named<PasswordEdit>(form, "EditProtPassword"), QStringLiteral("Typed1x"));
        ClickOK(form);

        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(state.ProtP, QStringLiteral("Typed2x"));
    }

    void supportArchiveIsSavedWhereTheUserSays_data()
    {
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("savedName");
        // A name without extension gains .cab; one already ending in .cab is kept as typed.
        QTest::newRow("default extension added") << QStringLiteral("report") << QStringLiteral("report.cab");
        QTest::newRow("with extension") << QStringLiteral("my support.cab") << QStringLiteral("my support.cab");
    }

    void supportArchiveIsSavedWhereTheUserSays()
    {
        QFETCH(QString, typedName);
        QFETCH(QString, savedName);
        QTemporaryDir dir;
        ProgramState state;
        // A protocol line is written so that the log file exists to go into the archive.
        SetProtocolEnabled(true);
        WriteProtocol(QStringLiteral("a line for the archive"));

        TFormOption form(state);
        form.show();
        QVERIFY(Named<QToolButton>(form, "ButtonSupportInfo")->isEnabled());
        QString filter;
        // The file dialog is handled while the button's click waits on it: the filter in effect is
        // recorded, then the folder and name are entered.
        WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            filter = dialog->selectedNameFilter();
            SaveAs(dialog, dir.path(), typedName);
        });
        QTest::mouseClick(Named<QToolButton>(form, "ButtonSupportInfo"), Qt::LeftButton);

        QCOMPARE(filter, QStringLiteral("Support Infos (*.cab)"));
        QVERIFY2(m_host.messages.isEmpty(), qPrintable(m_host.messages.value(0).message));
        const QString saved = dir.filePath(savedName);
        QVERIFY2(QFile::exists(saved), qPrintable(QDir(dir.path()).entryList(QDir::Files).join('|')));
        // The archive is listed with an external cabinet lister; the listing must name the system
        // text and the protocol file.
        QProcess cab;
        cab.start(QStringLiteral("cabextract"), {QStringLiteral("-l"), saved});
        QVERIFY(cab.waitForFinished(30000));
        const QByteArray listing = cab.readAllStandardOutput();
        QVERIFY2(cab.exitStatus() == QProcess::NormalExit && cab.exitCode() == 0, listing.constData());
        QVERIFY(listing.contains("system.txt"));
        QVERIFY(listing.contains("protokoll.txt"));
        // Saving the archive neither accepts nor rejects the options dialog: result() is still 0
        // and it stays open.
        QCOMPARE(form.result(), 0);
        QVERIFY(form.isVisible());
    }

    void supportArchiveAsksBeforeReplacing_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replace") << true;
        QTest::newRow("keep") << false;
    }

    void supportArchiveAsksBeforeReplacing()
    {
        QFETCH(bool, replace);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("old.cab"));
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an older archive");
        }
        ProgramState state;
        TFormOption form(state);
        form.show();
        bool asked = false;
        WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            // Registered before SaveAs, so the question whether to replace old.cab is answered as
            // soon as it appears.
            WhenModal<QMessageBox>([&](QMessageBox* box) {
                asked = true;
                box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
            });
            SaveAs(dialog, dir.path(), QStringLiteral("old.cab"));
            // Not replacing leaves the user in the file dialog; he cancels it.
            if (dialog->isVisible())
                dialog->reject();
        });
        QTest::mouseClick(Named<QToolButton>(form, "ButtonSupportInfo"), Qt::LeftButton);

        QVERIFY(asked);
        QVERIFY2(m_host.messages.isEmpty(), qPrintable(m_host.messages.value(0).message));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // The old text survives exactly when the answer was No.
        QCOMPARE(content == "an older archive", !replace);
        // A replaced file holds a new archive, which starts with the cabinet signature MSCF.
        if (replace)
            QVERIFY(content.startsWith("MSCF"));
    }

    void logButtonOpensTheLogFile()
    {
        // Earlier records are cleared so only this test's launch is compared.
        DesktopStandIns::Forget(QStringLiteral("xdg-open"));
        SetProtocolEnabled(true);
        WriteProtocol(QStringLiteral("something to read"));
        ProgramState state;
        TFormOption form(state);
        form.show();
        // The tooltip gives the protocol file's name.
        QCOMPARE(Named<QToolButton>(form, "ButtonProtocol")->toolTip(), QStringLiteral("protokoll.txt"));
        QTest::mouseClick(Named<QToolButton>(form, "ButtonProtocol"), Qt::LeftButton);
        // The launch is recorded later, hence the retrying compare; the target is the protocol
        // file in the data folder, as a file URL.
        QTRY_COMPARE(DesktopStandIns::Recorded(QStringLiteral("xdg-open")).join(QLatin1Char('\n')),
                     QUrl::fromLocalFile(GetDataFolder() + "protokoll.txt").toString());
        // Opening the log does not close the dialog.
        QVERIFY(form.isVisible());
    }

    void linkLabelOpensTheHomepage()
    {
        DesktopStandIns::Forget(QStringLiteral("xdg-open"));
        ProgramState state;
        TFormOption form(state);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Clicked at its centre, where the link text is.
        QTest::mouseClick(Named<QLabel>(form, "LinkLabel"), Qt::LeftButton, {},
                          Named<QLabel>(form, "LinkLabel")->rect().center());
        // The link opens HomepageUrl through the same recorded launcher.
        QTRY_COMPARE(DesktopStandIns::Recorded(QStringLiteral("xdg-open")).join(QLatin1Char('\n')),
                     TFormOption::HomepageUrl());
    }

    void mainWindowTakesTheConfirmedSettings()
    {
        TFormMainPDF window;
        QCOMPARE(window.State().Bit, uint8_t(0));
        bool shown = false;
        // The settings action opens the options dialog modally over the main window; the handler
        // picks 40 Bit, renames user set 2 and confirms.
        WhenModal<TFormOption>([&](TFormOption* form) {
            shown = true;
            QCOMPARE(form->parentWidget(), &window);
            Named<QTabWidget>(*form, "PageControl1")->setCurrentWidget(Named<QWidget>(*form, "TabSheetOutput"));
            Named<QTabWidget>(*form, "PageControl2")->setCurrentWidget(Named<QWidget>(*form, "TabSheetEncryption"));
            QTest::mouseClick(Named<HtmlCheckBox>(*form, "CheckBox40Bit"), Qt::LeftButton);
            SetNameEdit(*form, 1)->setFocus();
            SetNameEdit(*form, 1)->selectAll();
            QTest::keyClicks(SetNameEdit(*form, 1), QStringLiteral("Read only"));
            QTest::mouseClick(Named<HtmlButton>(*form, "ButtonOK"), Qt::LeftButton);
        });
        window.findChild<QAction*>(QStringLiteral("menuEinstellungen"))->trigger();

        QVERIFY(shown);
        // The main window's state and its menus follow: 40 Bit becomes Bit 1 with its menu entry
        // checked, and the entry for user set 2 takes the new name.
        QCOMPARE(window.State().Bit, uint8_t(1));
        QVERIFY(window.findChild<QAction*>(QStringLiteral("menuEncryp40"))->isChecked());
        QCOMPARE(window.findChild<QAction*>(QStringLiteral("menuSchutzUser2"))->text(), QStringLiteral("Read only"));
    }

    void mainWindowOpensTheInfoDialog()
    {
        TFormMainPDF window;
        bool shown = false;
        // The info dialog is parented to the main window too and is closed with its OK button.
        WhenModal<TFormInfo>([&](TFormInfo* form) {
            shown = true;
            QCOMPARE(form->parentWidget(), &window);
            QTest::mouseClick(Named<HtmlButton>(*form, "ButtonOK"), Qt::LeftButton);
        });
        window.findChild<QAction*>(QStringLiteral("menuInfo"))->trigger();
        QVERIFY(shown);
    }

    void pagesOpenAtTheFirstOne()
    {
        ProgramState state;
        TFormOption form(state);
        // A fresh dialog opens on its first outer page and its first inner page.
        QCOMPARE(Named<QTabWidget>(form, "PageControl1")->currentWidget(), Named<QWidget>(form, "TabSheetSettings"));
        QCOMPARE(Named<QTabWidget>(form, "PageControl2")->currentWidget(), Named<QWidget>(form, "TabSheetPDF"));
        QCOMPARE(Named<QTabWidget>(form, "PageControl1")->tabText(2), QStringLiteral("Ausgabe"));
        QCOMPARE(Named<QTabWidget>(form, "PageControl2")->tabText(1), QStringLiteral("PDF-Verschlüsselung"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Einstellungen"));
    }
};

KALVINORA_TEST_MAIN(TestOptionsDialog)
#include "TestOptionsDialog.moc"
