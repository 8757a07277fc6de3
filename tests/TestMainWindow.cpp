/*
 * Drives the main window TFormMainPDF through its menus, status-bar images, folder chooser and
 * stored settings, and checks the program state and widgets each action leaves behind. Before
 * every test, init deletes the settings file and points SettingsFileName at it, so a window sees
 * only what the test writes with WriteSettings before constructing it. Widgets and actions are
 * found by object name. The folder dialog is replaced through the window's ChooseFolder hook, and
 * dialog messages are caught by a RecordingDialogHost installed with ScopedDialogHost for the life
 * of the test.
 */
#include "support/RecordingDialogHost.h"
#include "support/TestEnvironment.h"

#include "app/FileBrowser.h"
#include "app/ImageButton.h"
#include "app/TFormMainPDF.h"
#include "core/Settings.h"
#include "core/TMyIniFile.h"
#include "platform/SystemInfo.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>

namespace {

// Writes text as the whole settings file; Truncate drops any bytes left from an earlier write, so
// the window reads exactly these lines.
void WriteSettings(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Finds a QAction anywhere below window by object name, and returns null when no action carries
// that name.
QAction* Action(QObject* window, const char* name) { return window->findChild<QAction*>(QString::fromLatin1(name)); }

// Returns the start button's HTML caption, which names the chosen output format in bold, e.g.
// "<B>PDF</B> erzeugen".
QString StartCaption(QObject* window)
{
    return window->findChild<ImageButton*>(QStringLiteral("ButtonStart"))->HtmlCaption();
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    QString settingsFile() const { return GetDataFolder() + QStringLiteral("settings.ini"); }

private slots:
    // Runs before each test. Removing the file first makes every window start from defaults unless
    // the test writes settings. Assigning through SettingsFileName() makes later windows read and
    // save this path.
    void init()
    {
        QFile::remove(settingsFile());
        SettingsFileName() = settingsFile();
    }

    // The window opens with its browser showing the user's home folder.
    void opensOnTheHomeFolder()
    {
        TFormMainPDF w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // QTRY_COMPARE processes events and retries until the folder matches or its timeout
        // passes, so a folder that is set only after show still counts.
        QTRY_COMPARE(w.Browser()->CurrentFolder(), QDir::homePath());
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("LabelPath"))->text(), QDir::homePath());
    }

    // Opening the format popup fills it with five copies of the main-menu format entries, named
    // with a trailing 2. The default PDF copy is at index 0 and BMP at index 1. Triggering a copy
    // must check the main-menu entry, store the format and rewrite the start caption.
    void popupFormatChoiceChecksTheMainMenu()
    {
        TFormMainPDF w;
        QVERIFY(Action(&w, "menuPDF")->isChecked());
        QCOMPARE(StartCaption(&w), QStringLiteral("<B>PDF</B> erzeugen"));
        w.PopupMenuAusgabeformatPopup();
        const QList<QAction*> copies = w.PopupMenuAusgabeformat()->actions();
        QCOMPARE(copies.size(), 5);
        QCOMPARE(copies[1]->objectName(), QStringLiteral("menuBMP2"));
        QVERIFY(copies[0]->isChecked());
        copies[1]->trigger();
        QVERIFY(Action(&w, "menuBMP")->isChecked());
        QVERIFY(!Action(&w, "menuPDF")->isChecked());
        QCOMPARE(w.State().OutputFormat, uint8_t(ofBMP));
        QCOMPARE(StartCaption(&w), QStringLiteral("<B>BMP</B> erzeugen"));
    }

    // Each row pairs a main-menu entry with the OutputFormat number it must store: PDF 0, JPEG 2,
    // PCX 3, TIFF 4. BMP is covered by the popup test.
    void formatMenuSetsTheState_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("format");
        QTest::newRow("PDF") << "menuPDF" << 0;
        QTest::newRow("JPEG") << "menuJPEG" << 2;
        QTest::newRow("PCX") << "menuPCX" << 3;
        QTest::newRow("TIFF") << "menuTIF" << 4;
    }

    void formatMenuSetsTheState()
    {
        QFETCH(QString, entry);
        QFETCH(int, format);
        TFormMainPDF w;
        w.findChild<QAction*>(entry)->trigger();
        QCOMPARE(int(w.State().OutputFormat), format);
    }

    void storedTiffIsCheckedAtStart()
    {
        // OutputFormat 4 is TIFF, as the data rows above map it, so construction alone must check
        // menuTIF and set the caption.
        WriteSettings(settingsFile(), "[Allgemein]\r\nOutputFormat=4\r\n");
        TFormMainPDF w;
        QVERIFY(Action(&w, "menuTIF")->isChecked());
        QCOMPARE(StartCaption(&w), QStringLiteral("<B>TIFF</B> erzeugen"));
    }

    void encryptionSwitchesKeyHintAndProtection()
    {
        TFormMainPDF w;
        // The window is shown because isVisible is false for any child of a hidden window, and the
        // checks below compare visibility.
        w.show();
        auto* key = w.findChild<QLabel*>(QStringLiteral("ImageSchluessel"));
        auto* keyOff = w.findChild<QLabel*>(QStringLiteral("ImageSchluesselDis"));
        auto* protection = w.findChild<QMenu*>(QStringLiteral("menuSchutzCap"));
        // Without encryption the disabled key image shows and the protection submenu is disabled.
        QVERIFY(!key->isVisible() && keyOff->isVisible());
        QVERIFY(!protection->isEnabled());

        // 40-bit encryption is stored as Bit 1. It swaps the two key images, copies the menu
        // entry's text into the key tooltip and enables protection. Choosing no encryption must
        // restore the first state.
        Action(&w, "menuEncryp40")->trigger();
        QCOMPARE(w.State().Bit, uint8_t(1));
        QVERIFY(key->isVisible() && !keyOff->isVisible());
        QCOMPARE(key->toolTip(), Action(&w, "menuEncryp40")->text());
        QVERIFY(protection->isEnabled());

        Action(&w, "menuEncrypNo")->trigger();
        QCOMPARE(w.State().Bit, uint8_t(0));
        QVERIFY(!key->isVisible() && keyOff->isVisible());
        QVERIFY(!protection->isEnabled());
    }

    // Protection entries map to Type: none 0, full 1, user set 3 to 4.
    void protectionEntriesSetType_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("type");
        QTest::newRow("none") << "menuSchutzNo" << 0;
        QTest::newRow("full") << "menuSchutzFull" << 1;
        QTest::newRow("user set 3") << "menuSchutzUser3" << 4;
    }

    void protectionEntriesSetType()
    {
        QFETCH(QString, entry);
        QFETCH(int, type);
        TFormMainPDF w;
        w.findChild<QAction*>(entry)->trigger();
        QCOMPARE(int(w.State().Type), type);
    }

    void statusBarEncryptionPopupMirrorsTheMenu()
    {
        TFormMainPDF w;
        Action(&w, "menuEncryp128")->trigger();
        // SyncEncryptionPopup must check the status-bar entry matching the main-menu choice and
        // give it the same text.
        w.SyncEncryptionPopup();
        QVERIFY(Action(&w, "pMenuEncrypNo128")->isChecked());
        QCOMPARE(Action(&w, "pMenuEncrypNo128")->text(), Action(&w, "menuEncryp128")->text());
        // Emitting the popup menu's triggered signal with the no-encryption entry reaches the
        // window's handler as a click in that menu would. It must set Bit 0 and check the
        // main-menu entry.
        emit w.ElPopupMenuEncrypt()->triggered(Action(&w, "pMenuEncrypNo"));
        QCOMPARE(w.State().Bit, uint8_t(0));
        QVERIFY(Action(&w, "menuEncrypNo")->isChecked());
    }

    // A left click on the disabled image turns combining on, checks menuConnect and swaps the
    // shown image; a left click on the lit image turns it off again.
    void combineTogglesImages()
    {
        TFormMainPDF w;
        w.show();
        auto* on = w.findChild<QLabel*>(QStringLiteral("ImageConnect"));
        auto* off = w.findChild<QLabel*>(QStringLiteral("ImageConnectDis"));
        QVERIFY(!on->isVisible() && off->isVisible());
        QTest::mouseClick(off, Qt::LeftButton);
        QVERIFY(w.State().CombineOutput);
        QVERIFY(Action(&w, "menuConnect")->isChecked());
        QVERIFY(on->isVisible() && !off->isVisible());
        QTest::mouseClick(on, Qt::LeftButton);
        QVERIFY(!w.State().CombineOutput);
    }

    // The right button on either combine image neither switches the mode
    // nor opens a menu: that place of the status bar has no popup.
    void rightClickOnTheCombineImageChangesNothing()
    {
        TFormMainPDF w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* on = w.findChild<QLabel*>(QStringLiteral("ImageConnect"));
        auto* off = w.findChild<QLabel*>(QStringLiteral("ImageConnectDis"));
        // The first pass starts uncombined. The left click ending each pass toggles the mode, so
        // the second pass sees combined and its final click returns to uncombined, which the check
        // after the loop confirms.
        for (const bool combined : {false, true}) {
            QCOMPARE(w.State().CombineOutput, combined);
            QLabel* shown = combined ? on : off;
            QVERIFY(shown->isVisible());
            for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
                QTest::mouseClick(shown, button);
                QCOMPARE(w.State().CombineOutput, combined);
                QCOMPARE(Action(&w, "menuConnect")->isChecked(), combined);
                QVERIFY(shown->isVisible());
                // activePopupWidget is null while no popup menu is open.
                QVERIFY(!QApplication::activePopupWidget());
            }
            QTest::mouseClick(shown, Qt::LeftButton);
        }
        QVERIFY(!w.State().CombineOutput);
    }

    void outputDirectoryHistory()
    {
        TFormMainPDF w;
        QTemporaryDir dirs;
        QStringList made;
        // Eleven folders, one more than the history keeps, so the oldest has to drop out.
        for (int i = 0; i < 11; ++i) {
            made << dirs.filePath(QStringLiteral("out%1").arg(i));
            QDir().mkpath(made.last());
        }
        QString next;
        // The hook returns whatever next holds instead of opening a dialog; an empty string acts
        // as a cancelled dialog.
        w.ChooseFolder = [&](const QString&, const QString&) { return next; };
        next = made[0];
        w.SpeedButtonOutDirSelectClick();
        // Choosing the same folder twice must not add a second entry.
        w.SpeedButtonOutDirSelectClick();
        QCOMPARE(w.State().OutputDirHistory, QStringList{made[0]});
        QCOMPARE(w.State().OutputDir, made[0]);
        for (int i = 1; i < 11; ++i) {
            next = made[i];
            w.SpeedButtonOutDirSelectClick();
        }
        // After made[1] to made[10] the history is capped at 10 with the newest first, so made[0]
        // is gone.
        QCOMPARE(w.State().OutputDirHistory.size(), 10);
        QCOMPARE(w.State().OutputDirHistory.first(), made[10]);
        QVERIFY(!w.State().OutputDirHistory.contains(made[0]));
        // The menu: input folder entry plus the history, the current one checked.
        const QList<QAction*> entries = w.PopupMenuOutputDirs()->actions();
        // One input-folder entry plus ten history entries gives 11. Entry 1 is the current folder
        // made[10] and is checked; entry 0, the input-folder choice, is not.
        QCOMPARE(entries.size(), 11);
        QVERIFY(entries[1]->isChecked());
        QVERIFY(!entries[0]->isChecked());

        // Picking an older entry moves it to the top.
        entries[5]->trigger();
        // Entry 5 is history index 4. The history runs made[10], made[9], made[8], made[7],
        // made[6], so index 4 is made[6].
        QCOMPARE(w.State().OutputDir, made[6]);
        QCOMPARE(w.State().OutputDirHistory.first(), made[6]);

        // Back to "next to the input".
        Action(&w, "menuEingabeverzeichnis")->trigger();
        // Writing next to the input is stored as an empty OutputDir.
        QVERIFY(w.State().OutputDir.isEmpty());
        QVERIFY(w.OutputToInputChecked());

        // Cancelling the folder dialog changes nothing.
        next.clear();
        // With next cleared the hook returns an empty path, and the output folder has to stay
        // empty.
        w.SpeedButtonOutDirSelectClick();
        QVERIFY(w.State().OutputDir.isEmpty());
    }

    void historyCollapsesLetterCase()
    {
        // Two stored entries differing only in letter case are loaded as they stand. Adding a new
        // folder puts it first and keeps only the first-stored spelling, /Data/Out.
        WriteSettings(settingsFile(), "[Ausgabe]\r\nHistCount=2\r\nHistory0=/Data/Out\r\nHistory1=/data/out\r\nOutputToInput=1\r\n");
        TFormMainPDF w;
        QCOMPARE(w.State().OutputDirHistory.size(), 2);  // kept as stored until the history changes
        w.AddOutputDirHistory(QStringLiteral("/other"));
        // The extra parentheses keep the braced list's comma from splitting the macro arguments.
        QCOMPARE(w.State().OutputDirHistory, (QStringList{"/other", "/Data/Out"}));
    }

    void networkLocationsAreRefused()
    {
        RecordingDialogHost dialogs;
        ScopedDialogHost host(&dialogs);
        TFormMainPDF w;
        // A path starting with two slashes must be rejected with exactly one error message,
        // leaving both OutputDir and the history empty.
        w.ChooseFolder = [](const QString&, const QString&) { return QStringLiteral("//server/share"); };
        w.SpeedButtonOutDirSelectClick();
        QVERIFY(w.State().OutputDir.isEmpty());
        QVERIFY(w.State().OutputDirHistory.isEmpty());
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages.first().message, QStringLiteral("Für die Konvertierung sind nur lokale Laufwerke zulässig."));
        QCOMPARE(dialogs.messages.first().type, mtError);
    }

    void storedHistoryChoiceAtStart()
    {
        // OutputToInput=0 with one stored entry makes that entry the output folder at start and
        // leaves the input-folder choice unchecked.
        WriteSettings(settingsFile(), "[Ausgabe]\r\nHistCount=1\r\nHistory0=/srv/out\r\nOutputToInput=0\r\n");
        TFormMainPDF w;
        QCOMPARE(w.State().OutputDir, QStringLiteral("/srv/out"));
        QVERIFY(!w.OutputToInputChecked());
    }

    void printerChoice()
    {
        TFormMainPDF w;
        auto* panel = w.findChild<QLabel*>(QStringLiteral("PrinterPanel"));
        // Before any printer is stored the panel's text carries the colour #FF0000.
        QVERIFY(panel->text().contains(QLatin1String("#FF0000")));  // no printer stored yet
        w.BuildPrinterMenu();
        QList<QAction*> entries = w.PopupMenuPrinter()->actions();
        QVERIFY(!entries.isEmpty());
        // PrinterIndex is preset to 3 to see whether choosing an entry rewrites it; the test
        // expects it to stay 3.
        w.State().PrinterIndex = 3;
        entries.first()->trigger();
        QCOMPARE(w.State().Printer, entries.first()->text());
        // The panel shows the chosen name HTML-escaped, so markup characters in a printer name
        // appear as text.
        QCOMPARE(panel->text(), entries.first()->text().toHtmlEscaped());
        QCOMPARE(w.State().PrinterIndex, 3);  // the same printer: the cached index stays
    }

    void storedRectangleBeyondTheScreenIsMovedBack()
    {
        const QSize screen = platform::ScreenSize();
        QVERIFY(screen.isValid());
        // The stored rectangle is 500 wide and ends 200 pixels past the right screen edge. On a
        // 1920-wide screen it runs from 1620 to 2120, and the window must keep width 500 but start
        // at 1420 so its right edge meets the screen's edge.
        const int right = screen.width() + 200;
        WriteSettings(settingsFile(), QStringLiteral("[FormMain]\r\nLeft=%1\r\nTop=10\r\nRight=%2\r\nBottom=500\r\nMaximized=0\r\n")
                                          .arg(right - 500)
                                          .arg(right)
                                          .toLatin1());
        TFormMainPDF w;
        QCOMPARE(w.geometry().left(), screen.width() - 500);
        QCOMPARE(w.geometry().width(), 500);
    }

    void helpPageThatCannotBeWrittenIsReported()
    {
        const QString page = GetDataFolder() + QStringLiteral("FAQ.htm");
        // mkpath of a child creates the page path itself as a folder, so writing FAQ.htm there
        // fails. The folder is removed before the checks, so a failed QCOMPARE does not leave it
        // behind.
        QVERIFY(QDir().mkpath(page + QStringLiteral("/blocked")));  // a folder where the page belongs
        RecordingDialogHost dialogs;
        ScopedDialogHost host(&dialogs);
        TFormMainPDF w;
        Action(&w, "menuFAQ")->trigger();
        QDir(page).removeRecursively();
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages.first().type, mtError);
        QVERIFY(dialogs.messages.first().message.contains(page));
    }

    void settingsAndPlacementSurviveARestart()
    {
        {
            TFormMainPDF w;
            w.setGeometry(30, 40, 600, 500);
            Action(&w, "menuJPEG")->trigger();
            Action(&w, "menuEncryp128")->trigger();
            Action(&w, "menuSchutzFull")->trigger();
            // Closing inside the inner block saves the choices and placement before the file is
            // read raw below.
            w.close();
        }
        const TMyIniFile ini(settingsFile());
        // JPEG is stored as 2 and 128-bit encryption as the text 128. The rectangle is stored as
        // Right = 30 + 600 = 630 and Bottom = 40 + 500 = 540.
        QCOMPARE(ini.ReadString("Allgemein", "OutputFormat", ""), QStringLiteral("2"));
        QCOMPARE(ini.ReadString("Protection", "Bit", ""), QStringLiteral("128"));
        QCOMPARE(ini.ReadString("FormMain", "Right", ""), QStringLiteral("630"));
        QCOMPARE(ini.ReadString("FormMain", "Bottom", ""), QStringLiteral("540"));
        // A second window reading the same file must restore all three menu choices and the exact
        // geometry.
        TFormMainPDF again;
        QVERIFY(Action(&again, "menuJPEG")->isChecked());
        QVERIFY(Action(&again, "menuEncryp128")->isChecked());
        QVERIFY(Action(&again, "menuSchutzFull")->isChecked());
        QCOMPARE(again.geometry(), QRect(30, 40, 600, 500));
    }
};

KALVINORA_TEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
