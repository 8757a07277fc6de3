/*
 * Drives the main window through Qt Test: each slot builds a fresh TFormMainPDF and acts on it
 * through its widgets, actions, keys, mouse events or public handlers. It then checks the program
 * state, the browser, the settings file or the files on disk. Data-driven slots pair a _data
 * function, which fills named columns row by row, with a test that fetches those columns. Several
 * tests write the settings file before the window is constructed, because the window reads it when
 * built; one test reads the file back after the window is gone. The fixture's m_host supplies
 * queued answers to questions and collects the messages the window raises.
 */
#include "support/GuiFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "app/Application.h"
#include "app/FileBrowser.h"
#include "app/FolderListModel.h"
#include "app/ImageButton.h"
#include "app/TFormMainPDF.h"
#include "core/MessageDlg.h"
#include "core/Settings.h"
#include "core/TMyIniFile.h"
#include "platform/PrinterSystem.h"
#include "platform/SystemInfo.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSet>
#include <QMimeData>
#include <QStatusBar>
#include <QTreeView>
#include <QUrl>
#include <QTemporaryDir>

namespace {

// Reads the rich-text caption of the start button, which names the chosen output format in bold.
// The dereference requires that the window has built an ImageButton named ButtonStart, since
// findChild returns null otherwise.
QString StartCaption(QObject* window)
{
    return window->findChild<ImageButton*>(QStringLiteral("ButtonStart"))->HtmlCaption();
}

}  // namespace

// Each private slot is one Qt Test case run against a fresh window. GuiFixture is the base and
// provides Named, ShowMainWindow, SettingsFile and m_host, which the slots use throughout.
class TestMainWindow : public GuiFixture {
    Q_OBJECT

private slots:
    // The window opens with its browser showing the user's home folder.
    void opensOnTheHomeFolder()
    {
        TFormMainPDF w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // QTRY_COMPARE polls, so the browser may reach its folder only after events have been
        // processed; the path label must then show the same text.
        QTRY_COMPARE(w.Browser()->CurrentFolder(), QDir::homePath());
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("LabelPath"))->text(), QDir::homePath());
    }

    // The browser answers the program state's hooks for as long as it lives
    // and clears them when it goes: it must go while the window, and with it
    // the state, is still whole, not with the window's remaining children.
    void browserGoesBeforeTheState()
    {
        // Built on the heap so the test can delete it at a chosen point while watching the
        // browser's destroyed signal; a stack object would be destroyed only after the checks.
        auto* w = new TFormMainPDF;
        w->show();
        bool windowWhole = false;
        bool hooksCleared = false;
        // The lambda captures w and both flags by reference and runs inside delete, at the moment
        // the browser's QObject is torn down.
        connect(w->Browser(), &QObject::destroyed, this, [&] {
            // Once the window's own destructor has finished, the object is
            // only a QMainWindow any more, and its state is gone.
            windowWhole = qobject_cast<TFormMainPDF*>(static_cast<QObject*>(w)) != nullptr;
            // State() can only be reached while the derived part still exists, so the hooks are
            // read only when the cast succeeded.
            if (windowWhole)
                hooksCleared = !w->State().SelectedFilesHook && !w->State().RefreshFileListHook;
        });
        // Checked before deletion so that the later check shows a real change: the live browser
        // has set this hook.
        QVERIFY(w->State().SelectedFilesHook);
        delete w;
        QVERIFY(windowWhole);
        QVERIFY(hooksCleared);
    }

    // "Open with" in a file manager starts the window with files: their
    // folder opens with them selected, ready for the start button.
    void givenFilesAreSelected_data()
    {
        // given are the command-line files, selected is the expected selection in list order,
        // combineOrder is the order kept for combining, and leftOut is the count reported in the
        // status bar.
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("combineOrder");
        QTest::addColumn<int>("leftOut");
        QTest::newRow("two files of one folder")
            << QStringList{"one/a.ps", "one/b.pdf"} << QStringList{"one/a.ps", "one/b.pdf"}
            << QStringList{"one/a.ps", "one/b.pdf"} << 0;
        // The file: prefix makes the test pass URLs instead of paths. The selection still comes
        // out in list order (a, b), while the combine order keeps the given order (b, a).
        QTest::newRow("given as addresses, in reverse")
            << QStringList{"file:one/b.pdf", "file:one/a.ps"} << QStringList{"one/a.ps", "one/b.pdf"}
            << QStringList{"one/b.pdf", "one/a.ps"} << 0;
        // The folder comes from the first given file that can be shown, here one. c.ps in two
        // cannot be selected alongside it, so it is left out (count 1), and the combine order
        // keeps b before a.
        QTest::newRow("files of two folders")
            << QStringList{"one/b.pdf", "two/c.ps", "one/a.ps"} << QStringList{"one/a.ps", "one/b.pdf"}
            << QStringList{"one/b.pdf", "one/a.ps"} << 1;
        // gone.ps does not exist and notes.txt is not shown by the list, so two files are left out
        // and only a.ps remains.
        QTest::newRow("a missing file and one the list does not show")
            << QStringList{"one/a.ps", "one/gone.ps", "one/notes.txt"} << QStringList{"one/a.ps"}
            << QStringList{"one/a.ps"} << 2;
        // A single file from two makes two the folder, with nothing left out.
        QTest::newRow("only another folder's file")
            << QStringList{"two/c.ps"} << QStringList{"two/c.ps"} << QStringList{"two/c.ps"} << 0;
    }
    void givenFilesAreSelected()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, combineOrder);
        QFETCH(int, leftOut);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("one")) && QDir(dir.path()).mkpath(QStringLiteral("two")));
        // other.ps is never given, so a selection that simply took the whole folder would fail.
        // notes.txt exists on disk but is not listed, so it counts as left out rather than
        // missing.
        for (const char* name : {"one/a.ps", "one/b.pdf", "one/notes.txt", "one/other.ps", "two/c.ps"})
            QVERIFY(TestFiles::WriteFile(dir.filePath(QLatin1String(name)), "%!PS\n"));
        // Maps names relative to the temporary folder to full paths, for comparison with what the
        // browser reports.
        const auto full = [&dir](const QStringList& names) {
            QStringList paths;
            for (const QString& n : names)
                paths << dir.filePath(n);
            return paths;
        };
        // The first argument stands for the program name, as in argv; the files follow it.
        QStringList arguments{QStringLiteral("kalvinora")};
        // For "file:one/b.pdf", mid(5) drops the five-character prefix, and the rest becomes a
        // file URL of dir/one/b.pdf through QUrl::fromLocalFile.
        for (const QString& g : given)
            arguments << (g.startsWith(QLatin1String("file:")) ? QUrl::fromLocalFile(dir.filePath(g.mid(5))).toString()
                                                               : dir.filePath(g));

        TFormMainPDF w;
        ShowMainWindow(w, arguments);
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // The browser must open the folder of the first expected file, not the folder of the first
        // given argument.
        QCOMPARE(w.Browser()->CurrentFolder(), QFileInfo(full(selected).first()).absolutePath());
        QCOMPARE(w.Browser()->SelectedFiles(), full(selected));
        // SelectionOrder keeps the order of the arguments, while SelectedFiles and the browser
        // report list order; the two differ in the reversed and two-folder rows.
        QCOMPARE(w.State().SelectionOrder, full(combineOrder));
        QCOMPARE(w.State().SelectedFiles(), full(selected));
        // The delete button becomes enabled because the start leaves a selection.
        QVERIFY(w.findChild<QWidget*>(QStringLiteral("ButtonDelFile"))->isEnabled());
        const QString note = w.statusBar()->currentMessage();
        // With nothing left out the status bar stays empty; otherwise its note starts with the
        // count and a space, e.g. "2 " for the missing-file row.
        if (leftOut == 0)
            QVERIFY2(note.isEmpty(), qPrintable(note));
        else
            QVERIFY2(note.startsWith(QString::number(leftOut) + QLatin1Char(' ')), qPrintable(note));
    }

    // Dropping files from a file manager onto the tree or the list selects
    // them in their folder; nothing is copied or moved, whatever action the
    // source offers.
    void droppedFilesAreSelectedNeverMoved_data()
    {
        QTest::addColumn<bool>("ontoTree");
        QTest::addColumn<int>("offered");
        QTest::addColumn<bool>("taken");
        // Action flags are stored as int in the data table and turned back into Qt::DropActions in
        // the test.
        const int moveOrCopy = int(Qt::MoveAction | Qt::CopyAction);
        QTest::newRow("onto the list") << false << moveOrCopy << true;
        QTest::newRow("onto the tree") << true << moveOrCopy << true;
        QTest::newRow("linked onto the list") << false << int(Qt::LinkAction | Qt::MoveAction) << true;
        // The source would delete its files once the drop was taken.
        QTest::newRow("a source that only moves") << false << int(Qt::MoveAction) << false;
    }
    void droppedFilesAreSelectedNeverMoved()
    {
        QFETCH(bool, ontoTree);
        QFETCH(int, offered);
        QFETCH(bool, taken);
        // Separate source and target folders. target holds sub and x.pdf, so any copy or move into
        // it would change its listing.
        QTemporaryDir target, source;
        QVERIFY(QDir(target.path()).mkpath(QStringLiteral("sub")));
        QVERIFY(TestFiles::WriteFile(target.filePath(QStringLiteral("x.pdf")), "%PDF-1.4\n"));
        QVERIFY(TestFiles::WriteFile(source.filePath(QStringLiteral("s1.ps")), "%!PS\n"));
        QVERIFY(TestFiles::WriteFile(source.filePath(QStringLiteral("s2.ps")), "%!PS\n"));
        TFormMainPDF w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Starting in target means that a taken drop must visibly switch the browser to the source
        // folder.
        QVERIFY(w.Browser()->BrowseTo(target.path()));
        QTreeView* view = ontoTree ? w.Browser()->TreeView() : w.Browser()->ListView();

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(source.filePath(QStringLiteral("s1.ps"))),
                      QUrl::fromLocalFile(source.filePath(QStringLiteral("s2.ps")))});
        // The events go straight to the viewport. The enter event carries the same acceptance rule
        // as the drop, so both are checked against taken.
        const QPoint at(5, 5);
        const Qt::DropActions actions(offered);
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QCOMPARE(enter.isAccepted(), taken);
        QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &drop);
        QCOMPARE(drop.isAccepted(), taken);
        // A taken drop must not report MoveAction, because the source would then delete its files.
        if (taken)
            QVERIFY(drop.dropAction() != Qt::MoveAction);

        // A refused drop leaves the browser in target; a taken one moves it to the files' own
        // folder and selects both.
        QCOMPARE(w.Browser()->CurrentFolder(), taken ? source.path() : target.path());
        if (taken)
            QCOMPARE(w.Browser()->SelectedFiles(),
                     QStringList({source.filePath(QStringLiteral("s1.ps")), source.filePath(QStringLiteral("s2.ps"))}));
        // Both folders must be unchanged afterwards: the sources are still there, and nothing has
        // arrived in target or in sub.
        QCOMPARE(QDir(source.path()).entryList(QDir::Files), QStringList({"s1.ps", "s2.ps"}));
        QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"sub", "x.pdf"}));
        QVERIFY(QDir(target.filePath(QStringLiteral("sub"))).isEmpty());
    }

    // The list's columns fill its width. The modified column ends inside the viewport, extra width
    // goes mainly to the name column, and the modified column stays wide enough for a date.
    void listColumnsGrowWithTheWindow()
    {
        TFormMainPDF w;
        w.resize(800, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QHeaderView* header = w.Browser()->ListView()->header();
        // Right edge of a column in viewport coordinates: its start position plus its width.
        const auto rightEdge = [header](int column) {
            return header->sectionViewportPosition(column) + header->sectionSize(column);
        };
        QTRY_VERIFY(rightEdge(FolderListModel::ModifiedColumn) <= header->viewport()->width());
        const int nameWidth = header->sectionSize(FolderListModel::NameColumn);
        w.resize(1200, 600);
        // The window grows by 400 pixels in width, and the name column must take more than half of
        // that.
        QTRY_VERIFY(header->sectionSize(FolderListModel::NameColumn) > nameWidth + 200);
        QVERIFY(rightEdge(FolderListModel::ModifiedColumn) <= header->viewport()->width());
        // A fixed sample time in the current locale's short format measures the text the modified
        // column must fit.
        const QString date = QLocale().toString(QDateTime(QDate(2024, 12, 28), QTime(20, 58)), QLocale::ShortFormat);
        QVERIFY(header->sectionSize(FolderListModel::ModifiedColumn) > header->fontMetrics().horizontalAdvance(date));
    }

    // The list shows each file type's own icon from the icon theme.
    void listShowsFileTypeIcons()
    {
        // Skipped where the freedesktop icon theme's index file is absent, since the icons could
        // not be looked up.
        if (!QFileInfo::exists(QStringLiteral("/usr/share/icons/Adwaita/index.theme")))
            QSKIP("no freedesktop icon theme installed");
        QTemporaryDir dir;
        // All three files hold the same single byte, so any difference in icons must come from
        // their names.
        for (const char* name : {"a.pdf", "b.jpg", "c.ps"})
            QVERIFY(TestFiles::WriteFile(dir.filePath(QLatin1String(name)), "x"));
        TFormMainPDF w;
        QVERIFY(w.Browser()->BrowseTo(dir.path()));
        QAbstractItemModel* model = w.Browser()->ListView()->model();
        // Polls until the model has listed all three files, since the listing may arrive after
        // BrowseTo returns.
        QTRY_COMPARE(model->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            const QIcon icon = model->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
            // Each icon must be non-null and carry a theme name, which shows it came from the icon
            // theme; the row's text labels any failure.
            QVERIFY2(!icon.isNull() && !icon.name().isEmpty(), qPrintable(model->index(row, 0).data().toString()));
        }
        // Not one generic picture for all: a photo looks unlike a document.
        QSet<QString> names;
        for (int row = 0; row < 3; ++row)
            names << model->index(row, 0).data(Qt::DecorationRole).value<QIcon>().name();
        // At least two distinct icon names among the three files; a single generic icon for all
        // would give one.
        QVERIFY2(names.size() >= 2, qPrintable(names.values().join(',')));
    }

    // Keyboard: access keys on the menus, F10 to the menu bar.
    void menusAreReachedByKeyboard()
    {
        TFormMainPDF w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Collects each visible top menu's access key, so that a second menu with the same key
        // fails the check.
        QSet<QChar> keys;
        for (QAction* menu : w.menuBar()->actions()) {
            if (!menu->isVisible())
                continue;
            // The character after the first ampersand is the access key. It is compared in lower
            // case, so A and a count as the same key.
            const qsizetype amp = menu->text().indexOf('&');
            QVERIFY2(amp >= 0, qPrintable(menu->text()));
            QVERIFY2(!keys.contains(menu->text().at(amp + 1).toLower()), qPrintable(menu->text()));
            keys.insert(menu->text().at(amp + 1).toLower());
        }
        // The menuBeenden action must also carry an access key.
        QVERIFY(Named<QAction>(w, "menuBeenden")->text().contains('&'));
        // F10 must activate the menu bar with its first menu, which QTRY_VERIFY waits for.
        QTest::keyClick(&w, Qt::Key_F10);
        QTRY_VERIFY(w.menuBar()->activeAction() != nullptr);
        QCOMPARE(w.menuBar()->activeAction(), w.menuBar()->actions().first());
    }

    // Delete in the file list deletes the selected files, after the
    // question; No leaves them.
    void deleteKeyAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("gone");
        // The answer is passed as int through the table and queued as the reply to the delete
        // question.
        QTest::newRow("yes") << int(mrYes) << true;
        QTest::newRow("no") << int(mrNo) << false;
    }
    void deleteKeyAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, gone);
        QTemporaryDir dir;
        QVERIFY(TestFiles::WriteFile(dir.filePath(QStringLiteral("old.ps")), "%!PS\n"));
        QVERIFY(TestFiles::WriteFile(dir.filePath(QStringLiteral("keep.ps")), "%!PS\n"));
        TFormMainPDF w;
        // Queued before the window is shown, so the question raised by the Delete key takes this
        // answer.
        m_host.messageAnswers = {answer};
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Only old.ps is selected, so keep.ps must survive whatever the answer.
        w.OpenGivenFiles({dir.filePath(QStringLiteral("old.ps"))});
        // The list needs keyboard focus before the key click is delivered to it.
        w.Browser()->ListView()->setFocus();
        QTest::keyClick(w.Browser()->ListView(), Qt::Key_Delete);
        // Exactly one message was raised, the question itself: no error follows either answer.
        QCOMPARE(m_host.messages.size(), 1);
        QCOMPARE(QFileInfo::exists(dir.filePath(QStringLiteral("old.ps"))), !gone);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("keep.ps"))));
    }

    // A window stored maximized opens maximized; its normal size stays
    // inside the screen, so that un-maximizing gives a usable window.
    void maximizedWindowComesBackMaximized_data()
    {
        QTest::addColumn<QString>("stored");
        // Rows hold the [FormMain] rectangle as CRLF-separated ini lines; Maximized=1 is appended
        // in the test.
        QTest::newRow("normal rectangle stored") << QStringLiteral("Left=100\r\nTop=80\r\nRight=700\r\nBottom=580");
        // %1 and %2 are filled in at run time with the screen's width and height.
        QTest::newRow("screen-sized rectangle stored") << QStringLiteral("Left=0\r\nTop=0\r\nRight=%1\r\nBottom=%2");
        // Top=-300 puts most of the normal rectangle above the screen, so the window must pull it
        // back down.
        QTest::newRow("rectangle above the screen")
            << QStringLiteral("Left=-50\r\nTop=-300\r\nRight=550\r\nBottom=200");
    }
    void maximizedWindowComesBackMaximized()
    {
        QFETCH(QString, stored);
        const QSize screen = platform::ScreenSize();
        QVERIFY(screen.isValid());
        // Only the screen-sized row contains placeholders; the other rows pass through unchanged.
        if (stored.contains(QLatin1String("%1")))
            stored = stored.arg(screen.width()).arg(screen.height());
        // Written before the window is constructed, because the window reads its placement when
        // built.
        QVERIFY(TestFiles::WriteFile(
            GuiFixture::SettingsFile(),
            (QStringLiteral("[FormMain]\r\n") + stored + QStringLiteral("\r\nMaximized=1\r\n")).toLatin1()));
        TFormMainPDF w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.isMaximized());
        const QRect normal = w.normalGeometry();
        // At least one side of the normal size must be smaller than the screen, so that leaving
        // the maximized state visibly changes the window.
        QVERIFY2(normal.width() < screen.width() || normal.height() < screen.height(),
                 qPrintable(QString::number(normal.width())));
        // The whole normal rectangle lies on the screen, measured from the origin; for the row
        // above the screen, the top must have been moved to zero or below it.
        QVERIFY(QRect(QPoint(0, 0), screen).contains(normal));
        w.showNormal();
        QTRY_VERIFY(!w.isMaximized());
        // After un-maximizing, the title bar is reachable again.
        QVERIFY(w.geometry().top() >= 0);
    }

    // The output-format popup holds copies of the main menu's format entries. Choosing a copy must
    // check the main entry, set the state and update the start button's caption.
    void popupFormatChoiceChecksTheMainMenu()
    {
        TFormMainPDF w;
        QVERIFY(Named<QAction>(w, "menuPDF")->isChecked());
        QCOMPARE(StartCaption(&w), QStringLiteral("<B>PDF</B> erzeugen"));
        // Fills the popup from the main menu, the same step the popup runs before it appears.
        w.PopupMenuAusgabeformatPopup();
        const QList<QAction*> copies = w.PopupMenuAusgabeformat()->actions();
        // Five copies, the BMP copy second under the name menuBMP2; the first copy is checked
        // because PDF is the default.
        QCOMPARE(copies.size(), 5);
        QCOMPARE(copies[1]->objectName(), QStringLiteral("menuBMP2"));
        QVERIFY(copies[0]->isChecked());
        copies[1]->trigger();
        QVERIFY(Named<QAction>(w, "menuBMP")->isChecked());
        QVERIFY(!Named<QAction>(w, "menuPDF")->isChecked());
        // The copy sets the same OutputFormat value as the main BMP entry would.
        QCOMPARE(w.State().OutputFormat, uint8_t(ofBMP));
        QCOMPARE(StartCaption(&w), QStringLiteral("<B>BMP</B> erzeugen"));
    }

    void formatMenuSetsTheState_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("format");
        // Each format entry stores its own OutputFormat number: PDF 0, JPEG 2, PCX 3, TIFF 4.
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
        // OutputFormat=4 in [Allgemein] is TIFF, matching the number menuTIF sets, so the stored
        // value must check that entry and name it on the button.
        QVERIFY(TestFiles::WriteFile(GuiFixture::SettingsFile(), "[Allgemein]\r\nOutputFormat=4\r\n"));
        TFormMainPDF w;
        QVERIFY(Named<QAction>(w, "menuTIF")->isChecked());
        QCOMPARE(StartCaption(&w), QStringLiteral("<B>TIFF</B> erzeugen"));
    }

    void encryptionSwitchesKeyHintAndProtection()
    {
        TFormMainPDF w;
        // Shown so that isVisible reflects each label's own visibility rather than that of a
        // hidden window.
        w.show();
        auto* key = w.findChild<QLabel*>(QStringLiteral("ImageSchluessel"));
        auto* keyOff = w.findChild<QLabel*>(QStringLiteral("ImageSchluesselDis"));
        auto* protection = w.findChild<QMenu*>(QStringLiteral("menuSchutzCap"));
        // Without encryption, the disabled key image is shown and the protection menu is disabled.
        QVERIFY(!key->isVisible() && keyOff->isVisible());
        QVERIFY(!protection->isEnabled());

        Named<QAction>(w, "menuEncryp40")->trigger();
        // 40-bit encryption stores Bit as 1, and the key image takes the entry's text as its
        // tooltip.
        QCOMPARE(w.State().Bit, uint8_t(1));
        QVERIFY(key->isVisible() && !keyOff->isVisible());
        QCOMPARE(key->toolTip(), Named<QAction>(w, "menuEncryp40")->text());
        QVERIFY(protection->isEnabled());

        Named<QAction>(w, "menuEncrypNo")->trigger();
        QCOMPARE(w.State().Bit, uint8_t(0));
        QVERIFY(!key->isVisible() && keyOff->isVisible());
        QVERIFY(!protection->isEnabled());
    }

    void protectionEntriesSetType_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("type");
        // Protection types: none 0, full 1, and user set n stores n+1, so user set 3 gives 4 (and
        // user set 2 gives 3 in the restart test).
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
        Named<QAction>(w, "menuEncryp128")->trigger();
        // Copies the main menu's encryption choice into the status-bar popup, so its 128-bit entry
        // becomes checked with the same text.
        w.SyncEncryptionPopup();
        QVERIFY(Named<QAction>(w, "pMenuEncrypNo128")->isChecked());
        QCOMPARE(Named<QAction>(w, "pMenuEncrypNo128")->text(), Named<QAction>(w, "menuEncryp128")->text());
        // Emitting triggered on the popup menu itself with pMenuEncrypNo stands in for a user's
        // choice there, which must switch encryption off in both state and main menu.
        emit w.ElPopupMenuEncrypt()->triggered(Named<QAction>(w, "pMenuEncrypNo"));
        QCOMPARE(w.State().Bit, uint8_t(0));
        QVERIFY(Named<QAction>(w, "menuEncrypNo")->isChecked());
    }

    void combineTogglesImages()
    {
        TFormMainPDF w;
        // Shown so that the labels can be clicked and their visibility checked; only one of the
        // pair is visible at a time.
        w.show();
        auto* on = w.findChild<QLabel*>(QStringLiteral("ImageConnect"));
        auto* off = w.findChild<QLabel*>(QStringLiteral("ImageConnectDis"));
        QVERIFY(!on->isVisible() && off->isVisible());
        // A left click on the off image switches combining on and also checks menuConnect.
        QTest::mouseClick(off, Qt::LeftButton);
        QVERIFY(w.State().CombineOutput);
        QVERIFY(Named<QAction>(w, "menuConnect")->isChecked());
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
        // Covers the off state first; the left click at the end of each pass switches modes, so
        // the second pass tests the on image and the last click leaves combining off.
        for (const bool combined : {false, true}) {
            QCOMPARE(w.State().CombineOutput, combined);
            QLabel* shown = combined ? on : off;
            QVERIFY(shown->isVisible());
            for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
                QTest::mouseClick(shown, button);
                QCOMPARE(w.State().CombineOutput, combined);
                QCOMPARE(Named<QAction>(w, "menuConnect")->isChecked(), combined);
                QVERIFY(shown->isVisible());
                // No popup may have opened for the right or middle button.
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
        // Eleven folders, one more than the history keeps.
        for (int i = 0; i < 11; ++i) {
            made << dirs.filePath(QStringLiteral("out%1").arg(i));
            QDir().mkpath(made.last());
        }
        QString next;
        // Stands in for the folder dialog and returns whatever next holds; an empty string acts as
        // a cancelled dialog.
        w.ChooseFolder = [&](const QString&, const QString&) { return next; };
        next = made[0];
        w.SpeedButtonOutDirSelectClick();
        // Choosing the same folder twice must leave a single history entry.
        w.SpeedButtonOutDirSelectClick();
        QCOMPARE(w.State().OutputDirHistory, QStringList{made[0]});
        QCOMPARE(w.State().OutputDir, made[0]);
        // After out1 to out10 the history holds the ten newest folders, out10 first, and out0 has
        // dropped off the end.
        for (int i = 1; i < 11; ++i) {
            next = made[i];
            w.SpeedButtonOutDirSelectClick();
        }
        QCOMPARE(w.State().OutputDirHistory.size(), 10);
        QCOMPARE(w.State().OutputDirHistory.first(), made[10]);
        QVERIFY(!w.State().OutputDirHistory.contains(made[0]));
        // The menu: input folder entry plus the history, the current one checked.
        const QList<QAction*> entries = w.PopupMenuOutputDirs()->actions();
        // The input-folder entry comes first, then the ten history entries; the newest, at index
        // 1, is checked as the current output folder.
        QCOMPARE(entries.size(), 11);
        QVERIFY(entries[1]->isChecked());
        QVERIFY(!entries[0]->isChecked());

        // Picking an older entry moves it to the top.
        entries[5]->trigger();
        QCOMPARE(w.State().OutputDir, made[6]);
        QCOMPARE(w.State().OutputDirHistory.first(), made[6]);

        // Back to "next to the input".
        Named<QAction>(w, "menuEingabeverzeichnis")->trigger();
        // An empty OutputDir means output goes next to the input files.
        QVERIFY(w.State().OutputDir.isEmpty());
        QVERIFY(w.OutputToInputChecked());

        // Cancelling the folder dialog changes nothing.
        next.clear();
        w.SpeedButtonOutDirSelectClick();
        QVERIFY(w.State().OutputDir.isEmpty());
    }

    // Stored entries that differ only in letter case are both kept on load. They collapse when the
    // history next changes, keeping the first spelling.
    void historyCollapsesLetterCase()
    {
        QVERIFY(TestFiles::WriteFile(
            GuiFixture::SettingsFile(),
            "[Ausgabe]\r\nHistCount=2\r\nHistory0=/Data/Out\r\nHistory1=/data/out\r\nOutputToInput=1\r\n"));
        TFormMainPDF w;
        QCOMPARE(w.State().OutputDirHistory.size(), 2);  // kept as stored until the history changes
        w.AddOutputDirHistory(QStringLiteral("/other"));
        QCOMPARE(w.State().OutputDirHistory, (QStringList{"/other", "/Data/Out"}));
    }

    void networkLocationsAreRefused()
    {
        TFormMainPDF w;
        // A path starting with two slashes is refused: no output folder, no history entry, and one
        // error message.
        w.ChooseFolder = [](const QString&, const QString&) { return QStringLiteral("//server/share"); };
        w.SpeedButtonOutDirSelectClick();
        QVERIFY(w.State().OutputDir.isEmpty());
        QVERIFY(w.State().OutputDirHistory.isEmpty());
        QCOMPARE(m_host.messages.size(), 1);
        QCOMPARE(m_host.messages.first().message,
                 QStringLiteral("Für die Konvertierung sind nur lokale Laufwerke zulässig."));
        QCOMPARE(m_host.messages.first().type, mtError);
    }

    void storedHistoryChoiceAtStart()
    {
        // With OutputToInput=0, the first stored history entry becomes the output folder at start
        // and the input-folder entry is unchecked.
        QVERIFY(TestFiles::WriteFile(GuiFixture::SettingsFile(),
                                     "[Ausgabe]\r\nHistCount=1\r\nHistory0=/srv/out\r\nOutputToInput=0\r\n"));
        TFormMainPDF w;
        QCOMPARE(w.State().OutputDir, QStringLiteral("/srv/out"));
        QVERIFY(!w.OutputToInputChecked());
    }

    // A new user gets the built-in printer, without the red request to
    // choose one; the request comes only when there is no printer to take.
    void firstStartTakesTheBuiltInPrinter()
    {
        {
            // The first window runs without settings and must take the built-in printer and show
            // its name on the panel.
            TFormMainPDF w;
            auto* panel = w.findChild<QLabel*>(QStringLiteral("PrinterPanel"));
            QCOMPARE(w.State().Printer, QStringLiteral("Kalvinora PostScript"));
            QCOMPARE(panel->text(), QStringLiteral("Kalvinora PostScript"));
        }
        // A machine without any printer: the first window stored its printer.
        QFile::remove(GuiFixture::SettingsFile());
        PrinterSystem::Instance().RemovePrinter(PrinterSystem::BuiltInPrinterName());
        // The guard restores the printer system when the test ends, also when a check returns
        // early.
        const auto restore = qScopeGuard([] { PrinterSystem::Instance().Reset(); });
        {
            TFormMainPDF w;
            auto* panel = w.findChild<QLabel*>(QStringLiteral("PrinterPanel"));
            QVERIFY(w.State().Printer.isEmpty());
            // With no printer to take, the panel shows the request in red markup.
            QVERIFY2(panel->text().contains(QLatin1String("#FF0000")), qPrintable(panel->text()));
        }
    }

    void printerChoice()
    {
        TFormMainPDF w;
        auto* panel = w.findChild<QLabel*>(QStringLiteral("PrinterPanel"));
        // Fills the printer popup from the printer system; at least one entry must exist.
        w.BuildPrinterMenu();
        QList<QAction*> entries = w.PopupMenuPrinter()->actions();
        QVERIFY(!entries.isEmpty());
        // A known index is set beforehand so the test can see whether choosing a printer resets
        // it.
        w.State().PrinterIndex = 3;
        entries.first()->trigger();
        QCOMPARE(w.State().Printer, entries.first()->text());
        // The panel shows the printer's name HTML-escaped, as it renders rich text.
        QCOMPARE(panel->text(), entries.first()->text().toHtmlEscaped());
        QCOMPARE(w.State().PrinterIndex, 3);  // the same printer: the cached index stays
    }

    void storedRectangleBeyondTheScreenIsMovedBack()
    {
        const QSize screen = platform::ScreenSize();
        QVERIFY(screen.isValid());
        // A 500-pixel-wide window whose right edge lies 200 pixels past the screen. On a 1920-wide
        // screen it is stored at 1620 to 2120 and must open at 1420 with its width kept.
        const int right = screen.width() + 200;
        QVERIFY(TestFiles::WriteFile(
            GuiFixture::SettingsFile(),
            QStringLiteral("[FormMain]\r\nLeft=%1\r\nTop=10\r\nRight=%2\r\nBottom=500\r\nMaximized=0\r\n")
                .arg(right - 500)
                .arg(right)
                .toLatin1()));
        TFormMainPDF w;
        QCOMPARE(w.geometry().left(), screen.width() - 500);
        QCOMPARE(w.geometry().width(), 500);
    }

    void helpPageThatCannotBeWrittenIsReported()
    {
        // Creating a folder at the page's path, with a subfolder inside it, stops the help page
        // from being written as a file there.
        const QString page = GetDataFolder() + QStringLiteral("FAQ.htm");
        QVERIFY(QDir().mkpath(page + QStringLiteral("/blocked")));  // a folder where the page belongs
        TFormMainPDF w;
        Named<QAction>(w, "menuFAQ")->trigger();
        // Removed before the checks, so the folder is gone even if a check fails.
        QDir(page).removeRecursively();
        QCOMPARE(m_host.messages.size(), 1);
        QCOMPARE(m_host.messages.first().type, mtError);
        // One error message, naming the path that could not be written.
        QVERIFY(m_host.messages.first().message.contains(page));
    }

    void settingsAndPlacementSurviveARestart_data()
    {
        // Each row pairs an encryption entry with the Bit value it stores, and a protection entry
        // with its stored Type.
        QTest::addColumn<QString>("encryption");
        QTest::addColumn<QString>("protection");
        QTest::addColumn<QString>("bit");
        QTest::addColumn<QString>("type");
        QTest::newRow("128 bits, full protection") << "menuEncryp128"
                                                   << "menuSchutzFull"
                                                   << "128"
                                                   << "1";
        QTest::newRow("AES, second user set") << "menuEncryp256"
                                              << "menuSchutzUser2"
                                              << "256"
                                              << "3";
    }
    void settingsAndPlacementSurviveARestart()
    {
        QFETCH(QString, encryption);
        QFETCH(QString, protection);
        QFETCH(QString, bit);
        QFETCH(QString, type);
        {
            TFormMainPDF w;
            // Placed at 30,40 with size 600 by 500, so the stored right and bottom edges are 630
            // and 540: left plus width, and top plus height.
            w.setGeometry(30, 40, 600, 500);
            Named<QAction>(w, "menuJPEG")->trigger();
            Named<QAction>(w, qPrintable(encryption))->trigger();
            Named<QAction>(w, qPrintable(protection))->trigger();
            // Closed inside the block, so settings are saved and the window destroyed before the
            // file is read.
            w.close();
        }
        // OutputFormat 2 is JPEG, matching the format table above.
        const TMyIniFile ini(GuiFixture::SettingsFile());
        QCOMPARE(ini.ReadString("Allgemein", "OutputFormat", ""), QStringLiteral("2"));
        QCOMPARE(ini.ReadString("Protection", "Bit", ""), bit);
        QCOMPARE(ini.ReadString("Protection", "Type", ""), type);
        QCOMPARE(ini.ReadString("FormMain", "Right", ""), QStringLiteral("630"));
        QCOMPARE(ini.ReadString("FormMain", "Bottom", ""), QStringLiteral("540"));
        // A second window built from the saved file must restore the same checked entries and the
        // exact rectangle.
        TFormMainPDF again;
        QVERIFY(Named<QAction>(again, "menuJPEG")->isChecked());
        QVERIFY(Named<QAction>(again, qPrintable(encryption))->isChecked());
        QVERIFY(Named<QAction>(again, qPrintable(protection))->isChecked());
        QCOMPARE(again.geometry(), QRect(30, 40, 600, 500));
    }
};

KALVINORA_TEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
