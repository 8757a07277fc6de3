/*
 * Drives the main window TFormMainPDF through whole conversion runs as a user would: a first start
 * that asks for the language, a PDF run and then a BMP run over three kinds of input, a run
 * cancelled while it works, and a run whose failures end in one summary. Every test builds its
 * inputs in a QTemporaryDir and works the window with clicks, keys and menu actions. The fixture's
 * m_host records message boxes and answers the language question, so an empty m_host.messages
 * means no box interrupted a run. Checks made right after a start click assume the run has ended
 * by the time the click returns.
 */
#include "support/GuiFixture.h"
#include "support/TestEnvironment.h"

#include "app/FileBrowser.h"
#include "app/ImageButton.h"
#include "app/TFormMainPDF.h"
#include "core/StartupStep.h"
#include "core/TMyIniFile.h"
#include "core/Tools.h"
#include "platform/SystemPaths.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

class TestMainWindowConversion : public GuiFixture {
    Q_OBJECT

private slots:
    // A person's first day: an empty home, the language chosen at the first
    // start, three files converted into PDF, then into BMP pages.
    void firstStartConvertsThreeFiles()
    {
        QTemporaryDir work;
        // The folder name holds a blank, so every input and output path built from it carries a
        // blank through the conversion.
        const QString folder = work.filePath(QStringLiteral("Meine Dateien"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(TestEnvironment::FixturePath(QStringLiteral("threepages.ps")), folder + "/report.ps"));
        QVERIFY(
            QFile::copy(TestEnvironment::FixturePath(QStringLiteral("office/fixture.docx")), folder + "/letter.docx"));
        // The JPEG input is drawn here rather than copied: a plain 400 × 300 image of one colour,
        // which the BMP run later turns into the single page photo1.bmp.
        QImage photo(400, 300, QImage::Format_RGB32);
        photo.fill(QColor(30, 120, 200));
        QVERIFY(photo.save(folder + "/photo.jpg", "JPEG"));

        // The answer must be queued before ToolsStartup, which asks for it exactly once on this
        // first start and writes it to the settings file, as the next two checks show.
        m_host.languageAnswer = QStringLiteral("english.lng");
        ToolsStartup(QStringList());
        QCOMPARE(m_host.languageRequests, 1);
        QCOMPARE(TMyIniFile(SettingsFileName()).ReadString("Allgemein", "LgFile", ""), QStringLiteral("english.lng"));

        TFormMainPDF window;
        ShowWithFilesSelected(window, folder, {"report.ps", "photo.jpg", "letter.docx"});
        // All three must be selected, or the run would convert fewer files and the count in the
        // summary would not match.
        QCOMPARE(window.Browser()->SelectedFiles().size(), 3);

        auto* start = window.findChild<ImageButton*>(QStringLiteral("ButtonStart"));
        QVERIFY(start->isEnabled());
        QTest::mouseClick(start, Qt::LeftButton);

        // One summary at the end, no message box.
        QVERIFY(m_host.messages.isEmpty());
        // Summary() can be null, so the pointer is checked before its text is read.
        QVERIFY(window.Summary());
        QVERIFY2(window.Summary()->Text()->text().contains(QLatin1String("3 document(s) converted successfully.")),
                 qPrintable(window.Summary()->Text()->text()));
        // Outputs are written beside their inputs, so the summary's folder is the input folder
        // itself.
        QCOMPARE(window.Summary()->OutputFolder(), folder);
        for (const char* pdf : {"report.pdf", "photo.pdf", "letter.pdf"})
            QVERIFY2(QFile::exists(folder + "/" + pdf), pdf);
        QVERIFY(!QFile::exists(folder + "/photo.ps"));  // work files are removed by default
        // The start button is enabled again once the run is over, ready for the second run below.
        QVERIFY(start->isEnabled());

        // BMP pages, chosen on the start button's own menu.
        window.PopupMenuAusgabeformatPopup();
        QAction* bmp = window.PopupMenuAusgabeformat()->findChild<QAction*>(QStringLiteral("menuBMP2"));
        QVERIFY(bmp);
        bmp->trigger();
        QCOMPARE(start->HtmlCaption(), QStringLiteral("Create <B>BMP</B>"));
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(m_host.messages.isEmpty());
        QVERIFY(window.Summary()->Text()->text().contains(QLatin1String("3 document(s) converted successfully.")));
        // One BMP per page, numbered from 1: the three-page PostScript gives report1 to report3,
        // the photo and the letter one page each.
        for (const char* page : {"report1.bmp", "report2.bmp", "report3.bmp", "photo1.bmp", "letter1.bmp"})
            QVERIFY2(QFile::exists(folder + "/" + page), page);
    }

    // The window answers clicks while Ghostscript works: cancel ends the
    // file being converted at once, and the run with it.
    void cancelDuringARun_data()
    {
        // Both rows cancel the same kind of run; only the way of cancelling differs, a click on
        // the cancel button or Escape in the file list.
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("Escape key") << true;
    }
    void cancelDuringARun()
    {
        QFETCH(bool, byEscape);
        QTemporaryDir work;
        for (const char* name : {"a.ps", "b.ps", "c.ps"})
            QVERIFY(QFile::copy(TestEnvironment::FixturePath(QStringLiteral("threepages.ps")), work.filePath(name)));
        TFormMainPDF window;
        // PDF is chosen as the output through its menu action before the files are shown and the
        // run is started.
        window.findChild<QAction*>(QStringLiteral("menuPDF"))->trigger();
        ShowWithFilesSelected(window, work.path(), {"a.ps", "b.ps", "c.ps"});

        auto* start = window.findChild<ImageButton*>(QStringLiteral("ButtonStart"));
        auto* cancel = window.findChild<ImageButton*>(QStringLiteral("ButtonCancel"));
        // While no run is going the cancel button is disabled; the timer below records whether it
        // is enabled once the run is under way.
        QVERIFY(!cancel->isEnabled());
        bool cancelWasEnabled = false;
        // The Escape row sends its key to the list view, so the window is made active, and waited
        // for, before the run starts.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // A zero-delay timer fires only when an event loop runs; queued before the start click, it
        // fires inside the run the click begins, so it finds the run in progress and cancels it
        // there.
        QTimer::singleShot(0, cancel, [&] {
            cancelWasEnabled = cancel->isEnabled();
            if (byEscape)
                QTest::keyClick(window.Browser()->ListView(), Qt::Key_Escape);
            else
                QTest::mouseClick(cancel, Qt::LeftButton);
        });
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(cancelWasEnabled);
        QVERIFY(!cancel->isEnabled());
        // No PDF at all: a.ps is stopped before its output is written, and b.ps and c.ps are never
        // begun because cancelling ends the whole run.
        QVERIFY(!QFile::exists(work.filePath("a.pdf")));
        QVERIFY(!QFile::exists(work.filePath("b.pdf")));
        QVERIFY(!QFile::exists(work.filePath("c.pdf")));
        QVERIFY(window.Summary());
        // Only the stopped file is listed as a problem; the two files never started are not.
        QCOMPARE(window.Summary()->Problems()->count(), 1);
        // The problem line names the file by its canonical path, so the expected text is built
        // from the same resolved path.
        const QString a = QFileInfo(work.filePath("a.ps")).canonicalFilePath();
        // The problem line is the path, a colon and a blank, then the text JobStoppedMessage gives
        // for that file with the arguments false and 300.
        QCOMPARE(window.Summary()->Problems()->item(0)->text(),
                 a + QStringLiteral(": ") + JobStoppedMessage(a, false, 300));
        // A cancelled run still ends with its summary on screen.
        QVERIFY(window.Summary()->isVisible());
    }

    // A run with failures tells everything once, at its end: what was
    // converted, every failed file with its reason, where the output is and
    // whether it is encrypted; its buttons open the folder and the file.
    void runWithFailuresIsSummedUpOnce()
    {
        // Four inputs, one good and three bad in different ways: a zero-byte PostScript file,
        // plain text under a .ps name, and a PDF holding only its header line.
        QTemporaryDir work;
        QVERIFY(QFile::copy(TestEnvironment::FixturePath(QStringLiteral("threepages.ps")), work.filePath("good.ps")));
        QFile empty(work.filePath("empty.ps"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QFile letter(work.filePath("letter.ps"));
        QVERIFY(letter.open(QIODevice::WriteOnly));
        letter.write("Dear reader,\nno PostScript here.\n");
        letter.close();
        QFile scan(work.filePath("scan.pdf"));
        QVERIFY(scan.open(QIODevice::WriteOnly));
        scan.write("%PDF-1.4\n");
        scan.close();

        TFormMainPDF window;
        window.findChild<QAction*>(QStringLiteral("menuPDF"))->trigger();
        // Encryption is switched off through its menu action before the run, so the summary
        // reports the output as unencrypted.
        window.findChild<QAction*>(QStringLiteral("menuEncrypNo"))->trigger();
        QStringList opened;
        // The hook takes the place of opening a target on the desktop; here it only records each
        // target so the two summary buttons can be checked.
        window.OpenOnDesktopHook = [&opened](const QString& target) { opened << target; };
        ShowWithFilesSelected(window, work.path(), {"good.ps", "empty.ps", "letter.ps", "scan.pdf"});
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Ctrl+Return starts, as the start button does.
        QTest::keyClick(window.Browser()->ListView(), Qt::Key_Return, Qt::ControlModifier);

        // If a box was shown, the message of the first one is printed with the failure.
        QVERIFY2(m_host.messages.isEmpty(),
                 qPrintable(m_host.messages.isEmpty() ? QString() : m_host.messages.first().message));
        QPointer<RunSummaryDialog> summary = window.Summary();
        QVERIFY(summary);
        QVERIFY(summary->isVisible());
        QStringList problems;
        for (int i = 0; i < summary->Problems()->count(); ++i)
            problems << summary->Problems()->item(i)->text();
        // One problem line per bad input; the good file yields none.
        QCOMPARE(problems.size(), 3);
        for (const char* name : {"empty.ps", "letter.ps", "scan.pdf"}) {
            const QString path = work.filePath(QLatin1String(name));
            // Each bad file is found by its path followed by ": ", since the lines are not checked
            // in a fixed order.
            const auto it = std::find_if(problems.cbegin(), problems.cend(), [&path](const QString& p) {
                return p.startsWith(path + QStringLiteral(": "));
            });
            QVERIFY2(it != problems.cend(), qPrintable(problems.join('\n')));
            // The path and ": " take path.size() + 2 characters, so the line must be at least
            // three longer to hold a reason; for a 20-character path it must exceed 24.
            QVERIFY2(it->size() > path.size() + 4, qPrintable(*it));  // a reason follows
        }
        QCOMPARE(summary->OutputFolder(), work.path());
        // With exactly one output the summary names that file, which its open-file button opens.
        QCOMPARE(summary->SingleOutput(), work.filePath("good.pdf"));
        QVERIFY(summary->Text()->text().contains(QLatin1String("1")));
        QVERIFY(summary->OpenFolderButton()->isVisible() && summary->OpenFileButton()->isVisible());
        QTest::mouseClick(summary->OpenFolderButton(), Qt::LeftButton);
        QTest::mouseClick(summary->OpenFileButton(), Qt::LeftButton);
        // The hook saw the folder first and the file second, in the order of the two clicks.
        QCOMPARE(opened, QStringList({work.path(), work.filePath("good.pdf")}));
        // The list on screen shows the new output.
        QTRY_COMPARE(window.Browser()->ListView()->model()->rowCount(), 5);
        // The next run replaces the summary.
        SelectFiles(window.Browser()->ListView(), {"good.pdf"});
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(window.Browser()->ListView(), Qt::Key_Return, Qt::ControlModifier);
        // The old summary must be deleted or hidden: QPointer turns null when the dialog is
        // deleted, and a hidden one passes too.
        QTRY_VERIFY(summary.isNull() || !summary->isVisible());
    }
};

KALVINORA_TEST_MAIN(TestMainWindowConversion)
#include "TestMainWindowConversion.moc"
