/*
 * Widget tests for the file browser. Each slot builds a FileBrowser on its own ProgramState,
 * points it at a temporary folder under the test home, and drives it with mouse clicks, key
 * presses or direct calls. It then checks the listed rows, the selection and click order kept in
 * the state, the button states, the dialogs recorded by the fixture's m_host, the trash and the
 * saved view state. SetUp installs a counting in-memory registry before each test, so a test can
 * choose the registered Word version and count how often it is read. The row helpers find entries
 * by the exact text of the name column, so names within one test folder must be distinct.
 * UpdateSelectionOrder, CombineHint, CanShowSelection and VirtualExplorerListviewIncrementalSearch
 * are also checked on their own with table data.
 */
#include "support/GuiFixture.h"
#include "support/TestEnvironment.h"

#include "app/ExplorerView.h"
#include "app/FileBrowser.h"
#include "app/FileListFilter.h"
#include "app/FileSelection.h"
#include "app/FolderListModel.h"
#include "app/ViewState.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>

#include <memory>

namespace {

// Registry path whose default value (empty name) holds the Word version string. CountingRegistry
// matches it without regard to letter case.
const QString kCurVer = QStringLiteral("Word.Application\\CurVer");

// A registry that counts how often the Word version is read.
class CountingRegistry : public MemoryRegistry {
public:
    // Counts every read of the Word path under any root and value name, then defers to
    // MemoryRegistry. Values stored with SetString therefore come back unchanged.
    QString ReadString(RegistryRoot root, const QString& path, const QString& name) const override
    {
        // Compared case-insensitively, so a reader that spells the path in other capitals is still
        // counted.
        if (path.compare(kCurVer, Qt::CaseInsensitive) == 0)
            ++reads;
        return MemoryRegistry::ReadString(root, path, name);
    }
    // Mutable because ReadString is const. Tests reset it to zero right before the step they
    // measure.
    mutable int reads = 0;
};

// Gives each test a fresh registry and installs it as the current one. It returns the shared
// pointer so the test can read the count or change values later. An empty wordCurVer leaves the
// key absent, which is the "no Word" row of the table.
std::shared_ptr<CountingRegistry> UseRegistry(const QString& wordCurVer)
{
    auto registry = std::make_shared<CountingRegistry>();
    // Only a non-empty version is written. Storing an empty string would not be the same case as a
    // missing key.
    if (!wordCurVer.isEmpty())
        registry->SetString(RegistryRoot::ClassesRoot, kCurVer, QString(), wordCurVer);
    Registry::SetCurrent(registry);
    return registry;
}

// Opening WriteOnly truncates an existing file. Calling Touch again on a file that MakeFolder
// already made therefore gives it exactly size bytes of fill; for example, a.pdf later gets 123
// bytes of 'a'. The parent folder must already exist.
void Touch(const QString& path, int size = 0, char fill = 'x')
{
    QFile file(path);
    // A failing QVERIFY2 returns from this helper only. The test records the failure and carries
    // on.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(QByteArray(size, fill));
}

// mkpath creates every missing level, so "one/two" also creates "one". It succeeds when the folder
// already exists.
void MakeDir(const QString& path) { QVERIFY2(QDir().mkpath(path), qPrintable(path)); }

// Rows of the file list as the user sees them, top to bottom.
QStringList ListedNames(const FileBrowser& browser)
{
    QStringList names;
    // Reads the view's own model, not a source model behind it. The names therefore come in the
    // order the header sort has put them in.
    const QAbstractItemModel* model = browser.ListView()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, FolderListModel::NameColumn).data().toString();
    return names;
}

// Returns the first row whose name text equals name exactly, including letter case. It returns an
// invalid index when there is none.
QModelIndex ListRow(const FileBrowser& browser, const QString& name)
{
    const QAbstractItemModel* model = browser.ListView()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, FolderListModel::NameColumn);
        if (index.data().toString() == name)
            return index;
    }
    return {};
}

QModelIndex TreeIndex(const FileBrowser& browser, const QString& path)
{
    // The cast relies on the tree being backed by a QFileSystemModel. Its index(path) locates a
    // folder by absolute path.
    auto* model = static_cast<QFileSystemModel*>(browser.TreeView()->model());
    return model->index(path);
}

// Clicks the centre of the row's name cell, with optional modifiers. It returns false without
// clicking when the name is not listed.
bool ClickRow(FileBrowser& browser, const QString& name, Qt::KeyboardModifiers modifiers = {})
{
    const QModelIndex index = ListRow(browser, name);
    if (!index.isValid())
        return false;
    QTreeView* list = browser.ListView();
    // Rows outside the viewport have an empty visualRect, so the row is scrolled into view before
    // its rectangle is taken.
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualRect(index).center());
    return true;
}

// Lets the browser "open" a file by adding it to opened.
void RecordOpened(FileBrowser& browser, QStringList& opened)
{
    // Replaces how the browser opens files. The lambda holds opened by reference and appends each
    // path. Returning true reports the open as done.
    browser.SetFileOpener([&opened](const QString& file) {
        opened << file;
        return true;
    });
}

// Clicks the first of names and adds the others with the Ctrl key held, as
// a person picks several entries.
bool PickRows(FileBrowser& browser, const QStringList& names)
{
    // The first click is plain and clears any earlier selection. Each later Ctrl click toggles one
    // more row. The order of names is therefore the click order that SelectionOrder should record,
    // e.g. {"x.pdf", "z.pdf", "y.pdf"}.
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Stops at the first name that is not listed, so a caller's QVERIFY fails before the later
        // clicks happen.
        if (!ClickRow(browser, names[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier))
            return false;
    }
    return true;
}

bool DoubleClickRow(FileBrowser& browser, const QString& name)
{
    // Same row lookup and scrolling as ClickRow, so a missing name returns false before any event
    // is sent.
    const QModelIndex index = ListRow(browser, name);
    if (!index.isValid())
        return false;
    QTreeView* list = browser.ListView();
    list->scrollTo(index);
    const QPoint at = list->visualRect(index).center();
    // A single click comes first, making the row current and selected as after the first press of
    // a person's double click. The double click then goes to the same point.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    return true;
}

// Joins each name onto folder with QDir::filePath and keeps the order given. The test compares the
// result with the state's lists as exact strings, order included.
QStringList Paths(const QString& folder, const QStringList& names)
{
    QStringList paths;
    for (const QString& name : names)
        paths << QDir(folder).filePath(name);
    return paths;
}

// Minimal SettingsHost for SaveSettings and LoadSettings. It exposes the state and forwards
// view-state snapshots and restores to the browser. It keeps references, so the state and the
// browser must outlive it; the tests declare it after both.
class SettingsWindow : public SettingsHost {
public:
    SettingsWindow(ProgramState& state, FileBrowser& browser) : m_state(state), m_browser(browser) {}
    ProgramState& State() override { return m_state; }
    void RestoreViewState(const QByteArray& stream) override { m_browser.RestoreViewState(stream); }
    QByteArray SnapshotViewState() override { return m_browser.SnapshotViewState(); }

private:
    ProgramState& m_state;
    FileBrowser& m_browser;
};

}  // namespace

// The GuiFixture base supplies m_host, which records each message shown and answers it from
// messageAnswers.
class TestFileBrowser : public GuiFixture {
    Q_OBJECT

    std::unique_ptr<FileBrowser> MakeBrowser(ProgramState& state)
    {
        // A fixed 900×600 size keeps the rows and header sections that later clicks aim at inside
        // the window.
        auto browser = std::make_unique<FileBrowser>(state);
        browser->resize(900, 600);
        browser->show();
        // Mouse events need an exposed window. On a timeout this only warns, and the later
        // comparisons report what went wrong.
        if (!QTest::qWaitForWindowExposed(browser.get()))
            qWarning("browser window not exposed");
        return browser;
    }

    std::unique_ptr<QTemporaryDir> MakeFolder(const QStringList& files, const QStringList& folders = {})
    {
        // The folder is created under the test home. QTemporaryDir deletes it with its contents
        // when the returned pointer goes out of scope at the end of the test.
        auto dir = std::make_unique<QTemporaryDir>(TestEnvironment::Home() + QStringLiteral("/files-XXXXXX"));
        // Folders are made before files, so nested names such as "sub/inner.ps" find their parent.
        // A nested file whose folder is not listed would fail in Touch.
        for (const QString& f : folders)
            MakeDir(dir->filePath(f));
        for (const QString& f : files)
            Touch(dir->filePath(f));
        return dir;
    }

    // Each test starts with no Word version registered, so Word documents stay out of the list
    // unless the test installs a version.
    void SetUp() override { UseRegistry(QString()); }

private slots:
    void startsAtHomeWithTheWholeFileSystemAbove()
    {
        ProgramState state;
        auto browser = MakeBrowser(state);
        QCOMPARE(browser->CurrentFolder(), QDir::homePath());
        QCOMPARE(browser->LabelPath()->text(), QDir::toNativeSeparators(QDir::homePath()));
        // The file system root is the top of the tree, and home is shown
        // expanded below it.
        QTreeView* tree = browser->TreeView();
        // The first child under the tree's root index is the file system root. The tree therefore
        // starts above "/", not at home.
        QCOMPARE(tree->model()->index(0, 0, tree->rootIndex()).data(QFileSystemModel::FilePathRole).toString(),
                 QDir::rootPath());
        QVERIFY(tree->isExpanded(TreeIndex(*browser, QDir::homePath())));
        // findChild locates the panels, views and label by these object names.
        QVERIFY(browser->findChild<QWidget*>(QStringLiteral("PanelLeft")));
        QVERIFY(browser->findChild<QWidget*>(QStringLiteral("PanelRight")));
        QCOMPARE(browser->findChild<QTreeView*>(QStringLiteral("VirtualExplorerTreeview")), tree);
        QCOMPARE(browser->findChild<QTreeView*>(QStringLiteral("VirtualExplorerListview")), browser->ListView());
        QCOMPARE(browser->LabelPath()->objectName(), QStringLiteral("LabelPath"));
        // With nothing selected, both the delete button and the show button start disabled.
        QVERIFY(!browser->ButtonDelFileEnabled());
        QVERIFY(!browser->ButtonShowPDFEnabled());
    }

    void listShowsWhatCanBeConvertedOrShown_data()
    {
        // Each row gives a registered Word version string and whether Word documents should then
        // be listed. By this table, versions 8, 11 and 12 enable them; 6, 14, a non-numeric suffix
        // and a missing key do not.
        QTest::addColumn<QString>("curVer");
        QTest::addColumn<bool>("wordDocuments");
        QTest::newRow("Word 2003") << "Word.Application.11" << true;
        QTest::newRow("Word 97") << "Word.Application.8" << true;
        QTest::newRow("office backend") << "Word.Application.12" << true;
        QTest::newRow("Word 95") << "Word.Application.6" << false;
        QTest::newRow("unknown version") << "Word.Application.14" << false;
        QTest::newRow("no Word") << "" << false;
        QTest::newRow("version no number") << "Word.Application.x" << false;
    }

    void listShowsWhatCanBeConvertedOrShown()
    {
        QFETCH(QString, curVer);
        QFETCH(bool, wordDocuments);
        UseRegistry(curVer);
        // Mixes extensions in both letter cases, a hidden file, a name without extension, and
        // folders named like files. This shows which of them the list filter keeps.
        auto dir = MakeFolder({"a.doc",  "b.docx", "c.prn",  "d.png", "f.txt",  "g.pdf",  "H.PS",  "i.lnk", "j.tiff",
                               "k.pcx",  "l.gif",  "m.jpeg", "n.rtf", "o.dotm", "p.xls",  "r",     "s.zip", "t.DOC",
                               ".q.pdf", "u.bmp",  "v.jpg",  "w.tif", "x.dot",  "y.docm", "z.dotx"},
                              {"e.zip", "sub", "report.pdf.d"});
        ProgramState state;
        auto browser = MakeBrowser(state);
        QVERIFY(browser->BrowseTo(dir->path()));

        // Always listed: the print, image, PDF, PostScript and link files, the hidden .q.pdf, and
        // the folders "sub" and "report.pdf.d". Never listed: f.txt, p.xls, r, s.zip and the
        // folder e.zip.
        QStringList expected{"c.prn",  "d.png",  "g.pdf", "H.PS",  "i.lnk", "j.tiff", "k.pcx",       "l.gif",
                             "m.jpeg", ".q.pdf", "u.bmp", "v.jpg", "w.tif", "sub",    "report.pdf.d"};
        // The Word formats appear only with a supported version. This includes t.DOC in capitals
        // and the template and macro variants.
        if (wordDocuments)
            expected << QStringList{"a.doc", "b.docx", "n.rtf", "o.dotm", "t.DOC", "x.dot", "y.docm", "z.dotx"};
        QStringList listed = ListedNames(*browser);
        // Both lists are sorted because this test checks only membership. Row order is tested
        // separately.
        listed.sort();
        expected.sort();
        QCOMPARE(listed, expected);
    }

    void wordVersionIsReadOncePerFill()
    {
        // Version 6 is not supported, so the 40 .doc files stay hidden while the 40 .jpg files
        // show.
        auto registry = UseRegistry(QStringLiteral("Word.Application.6"));
        QStringList files;
        for (int i = 0; i < 40; ++i)
            files << QStringLiteral("doc%1.doc").arg(i) << QStringLiteral("pic%1.jpg").arg(i);
        auto dir = MakeFolder(files);
        ProgramState state;
        auto browser = MakeBrowser(state);
        // Reset after MakeBrowser, since building the browser already fills the list for home.
        // Only the reads caused by BrowseTo are counted.
        registry->reads = 0;
        QVERIFY(browser->BrowseTo(dir->path()));
        // One read for a folder holding 40 .doc files: the version is looked up once per fill, not
        // once per file.
        QCOMPARE(registry->reads, 1);
        QCOMPARE(ListedNames(*browser).size(), 40);

        // Word registered meanwhile: the next fill asks again and lists them.
        registry->SetString(RegistryRoot::ClassesRoot, kCurVer, QString(), QStringLiteral("Word.Application.11"));
        // After version 11 is stored, a refill reads the key once more (two reads in total) and
        // now lists 40 + 40 = 80 rows.
        browser->RefreshFileList();
        QCOMPARE(registry->reads, 2);
        QCOMPARE(ListedNames(*browser).size(), 80);
    }

    void listIsSortedByNameWithFoldersFirstAndByColumnOnClick()
    {
        auto dir = MakeFolder({}, {"m", "z-folder"});
        Touch(dir->filePath("a.pdf"), 10);
        Touch(dir->filePath("b.pdf"), 2000);
        Touch(dir->filePath("c.pdf"), 300);
        ProgramState state;
        auto browser = MakeBrowser(state);
        QVERIFY(browser->BrowseTo(dir->path()));
        // Default order is by name with folders first: "m" and "z-folder", then a.pdf, b.pdf and
        // c.pdf.
        QCOMPARE(ListedNames(*browser), QStringList({"m", "z-folder", "a.pdf", "b.pdf", "c.pdf"}));

        // Sizes sort as numbers, not as text.
        QHeaderView* header = browser->ListView()->header();
        // Aims 10 pixels into the size section, halfway down the header, so the click lands on
        // that column whatever its width.
        const QPoint sizeHeader(header->sectionViewportPosition(FolderListModel::SizeColumn) + 10,
                                header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sizeHeader);
        QCOMPARE(header->sortIndicatorSection(), int(FolderListModel::SizeColumn));
        // Ascending by size compares numbers: 10, 300, 2000 gives a, c, b. As text, "2000" would
        // sort before "300". Folders stay on top.
        QCOMPARE(ListedNames(*browser), QStringList({"m", "z-folder", "a.pdf", "c.pdf", "b.pdf"}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sizeHeader);
        // The second click reverses the whole list, folder grouping included: b, c, a, then
        // "z-folder" and "m".
        QCOMPARE(ListedNames(*browser), QStringList({"b.pdf", "c.pdf", "a.pdf", "z-folder", "m"}));

        const QModelIndex size = ListRow(*browser, "b.pdf").siblingAtColumn(FolderListModel::SizeColumn);
        // Size cells are right-aligned and carry text. The header lets columns be moved, and the
        // type column is resized by the user.
        QVERIFY(size.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
        QVERIFY(!size.data().toString().isEmpty());
        QVERIFY(header->sectionsMovable());
        QCOMPARE(header->sectionResizeMode(FolderListModel::TypeColumn), QHeaderView::Interactive);
    }

    void selectionOrderFollowsTheClicks()
    {
        auto dir = MakeFolder({"x.pdf", "y.pdf", "z.pdf"});
        ProgramState state;
        auto browser = MakeBrowser(state);
        // The caption set here opens the hint text, followed by a colon.
        browser->SetConnectCaption(QStringLiteral("combine output document"));
        QVERIFY(browser->BrowseTo(dir->path()));

        QVERIFY(PickRows(*browser, {"x.pdf", "z.pdf", "y.pdf"}));
        const QString folder = dir->path();
        // SelectionOrder keeps click order (x, z, y), while SelectedFiles follows list order (x,
        // y, z).
        QCOMPARE(state.SelectionOrder, Paths(folder, {"x.pdf", "z.pdf", "y.pdf"}));
        QCOMPARE(state.SelectedFiles(), Paths(folder, {"x.pdf", "y.pdf", "z.pdf"}));
        // The hint lists the picked paths in click order, one per <br>, inside <html> tags.
        QCOMPARE(browser->ImageConnectHint(),
                 QStringLiteral("<html>combine output document:<br><br>%1/x.pdf<br>%1/z.pdf<br>%1/y.pdf</html>")
                     .arg(folder));

        // The spy is created only now, so it sees only the hint changes caused by the click below.
        QSignalSpy hints(browser.get(), &FileBrowser::ImageConnectHintChanged);
        QVERIFY(ClickRow(*browser, "z.pdf", Qt::ControlModifier));
        // Ctrl-clicking z deselects it. It leaves the order and the others keep their relative
        // order, giving x, y.
        QCOMPARE(state.SelectionOrder, Paths(folder, {"x.pdf", "y.pdf"}));
        QCOMPARE(state.SelectedFiles(), Paths(folder, {"x.pdf", "y.pdf"}));
        QVERIFY(!hints.isEmpty());
        QCOMPARE(hints.last().first().toString(),
                 QStringLiteral("<html>combine output document:<br><br>%1/x.pdf<br>%1/y.pdf</html>").arg(folder));

        // A plain click starts a new selection.
        QVERIFY(ClickRow(*browser, "y.pdf"));
        // A plain click replaces the whole selection, so the order holds only y.
        QCOMPARE(state.SelectionOrder, Paths(folder, {"y.pdf"}));
    }

    void selectionOrderIgnoresLetterCase_data()
    {
        // UpdateSelectionOrder edits order in place to match selected. Entries still selected keep
        // their place and their spelling, compared without regard to case. Entries no longer
        // selected leave. New ones are appended in the order of selected. For example, order
        // {A.pdf} with selected {a.pdf, b.pdf} becomes {A.pdf, b.pdf}.
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("same file in other case stays once")
            << QStringList{"/d/A.pdf"} << QStringList{"/d/a.pdf", "/d/b.pdf"} << QStringList{"/d/A.pdf", "/d/b.pdf"};
        QTest::newRow("deselected entry goes whatever its case")
            << QStringList{"/d/A.pdf", "/d/B.pdf"} << QStringList{"/d/b.pdf"} << QStringList{"/d/B.pdf"};
        QTest::newRow("empty selection clears") << QStringList{"/d/a.pdf"} << QStringList{} << QStringList{};
        QTest::newRow("new entries in list order")
            << QStringList{"/d/c.pdf"} << QStringList{"/d/a.pdf", "/d/b.pdf", "/d/c.pdf"}
            << QStringList{"/d/c.pdf", "/d/a.pdf", "/d/b.pdf"};
    }

    void selectionOrderIgnoresLetterCase()
    {
        QFETCH(QStringList, order);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, expected);
        UpdateSelectionOrder(order, selected);
        QCOMPARE(order, expected);
    }

    void combineHintEscapesFileNames()
    {
        // Characters with HTML meaning are escaped: "<b>&" becomes "&lt;b&gt;&amp;". An empty list
        // leaves only the caption, the colon and one <br>.
        QCOMPARE(CombineHint(QStringLiteral("Zusammenfassen"), {QStringLiteral("/d/<b>&.ps")}),
                 QStringLiteral("<html>Zusammenfassen:<br><br>/d/&lt;b&gt;&amp;.ps</html>"));
        QCOMPARE(CombineHint(QStringLiteral("Zusammenfassen"), {}), QStringLiteral("<html>Zusammenfassen:<br></html>"));
    }

    void showButtonWantsOneViewableFile_data()
    {
        // The show button needs exactly one selected entry of a viewable kind. By this table that
        // is xls or xlsx in any case, pdf or png, and not ps, pcx, a name without extension, none
        // or two entries.
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("one sheet") << QStringList{"/d/table.xls"} << true;
        QTest::newRow("one sheet, capitals") << QStringList{"/d/TABLE.XLSX"} << true;
        QTest::newRow("one PDF") << QStringList{"/d/a.pdf"} << true;
        QTest::newRow("one PNG") << QStringList{"/d/a.png"} << true;
        QTest::newRow("two PDFs") << QStringList{"/d/a.pdf", "/d/b.pdf"} << false;
        QTest::newRow("one PostScript file") << QStringList{"/d/a.ps"} << false;
        QTest::newRow("one PCX") << QStringList{"/d/a.pcx"} << false;
        QTest::newRow("nothing") << QStringList{} << false;
        QTest::newRow("folder without extension") << QStringList{"/d/sub"} << false;
    }

    void showButtonWantsOneViewableFile()
    {
        QFETCH(QStringList, selected);
        QFETCH(bool, enabled);
        QCOMPARE(CanShowSelection(selected), enabled);
    }

    void buttonsFollowTheSelection()
    {
        auto dir = MakeFolder({"a.pdf", "b.pdf", "c.ps"});
        ProgramState state;
        auto browser = MakeBrowser(state);
        QVERIFY(browser->BrowseTo(dir->path()));
        QSignalSpy del(browser.get(), &FileBrowser::ButtonDelFileEnabledChanged);
        QSignalSpy show(browser.get(), &FileBrowser::ButtonShowPDFEnabledChanged);

        // After one PDF is picked, both buttons are on and the show signal last carried true.
        QVERIFY(ClickRow(*browser, "a.pdf"));
        QVERIFY(browser->ButtonDelFileEnabled());
        QVERIFY(browser->ButtonShowPDFEnabled());
        QCOMPARE(show.last().first().toBool(), true);

        // A second PDF keeps delete on but turns show off, because show wants a single entry.
        QVERIFY(ClickRow(*browser, "b.pdf", Qt::ControlModifier));
        QVERIFY(browser->ButtonDelFileEnabled());
        QVERIFY(!browser->ButtonShowPDFEnabled());
        QCOMPARE(show.last().first().toBool(), false);

        // A single .ps file is deletable but not viewable.
        QVERIFY(ClickRow(*browser, "c.ps"));
        QVERIFY(browser->ButtonDelFileEnabled());
        QVERIFY(!browser->ButtonShowPDFEnabled());

        // Clearing the selection from code, without any click, also updates the buttons and emits
        // false for delete.
        browser->ListView()->clearSelection();
        QVERIFY(!browser->ButtonDelFileEnabled());
        QCOMPARE(del.last().first().toBool(), false);
    }

    void deleteNeedsYes_data()
    {
        // Every answer except Yes must leave the files in place: No, a closed dialog and OK.
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << int(mrNo);
        QTest::newRow("closed") << int(mrCancel);
        QTest::newRow("OK") << int(mrOk);
    }

    void deleteNeedsYes()
    {
        QFETCH(int, answer);
        auto dir = MakeFolder({"a.pdf", "b.ps"});
        ProgramState state;
        auto browser = MakeBrowser(state);
        // The answer is set before the click, and the host hands it back when the question is
        // asked.
        m_host.messageAnswers = {answer};
        QVERIFY(browser->BrowseTo(dir->path()));
        QVERIFY(PickRows(*browser, {"a.pdf", "b.ps"}));

        browser->ButtonDelFileClick();
        // Exactly one question. The checks below fix its empty title, its German text, its
        // confirmation type and its Yes/No buttons.
        QCOMPARE(m_host.messages.size(), 1);
        const RecordingDialogHost::Message& question = m_host.messages.first();
        QCOMPARE(question.title, QString());
        QCOMPARE(question.message, QStringLiteral("Sollen die ausgewählten Dateien wirklich gelöscht werden?"));
        QCOMPARE(question.type, mtConfirmation);
        QCOMPARE(question.buttons, MsgButtons({mbYes, mbNo}));
        QVERIFY(QFileInfo::exists(dir->filePath("a.pdf")));
        QVERIFY(QFileInfo::exists(dir->filePath("b.ps")));
        // A refused delete also leaves the selection as it was.
        QCOMPARE(state.SelectedFiles(), Paths(dir->path(), {"a.pdf", "b.ps"}));
    }

    void deleteAnsweredYesMovesFilesToTheTrash()
    {
        // "other" is both listed as a folder and given a file inside it, so the link made below
        // points at a folder with content.
        auto dir = MakeFolder({"a.pdf", "b.ps", "keep.pdf", "other/inside.pdf"}, {"sub", "other"});
        Touch(dir->filePath("a.pdf"), 123, 'a');
        Touch(dir->filePath("sub/inner.doc"), 7);
        // "link" is a symbolic link to "other". Deleting it must move the link, not the folder it
        // leads to.
        QVERIFY(QFile::link(dir->filePath("other"), dir->filePath("link")));
        ProgramState state;
        auto browser = MakeBrowser(state);
        m_host.messageAnswers = {mrYes};
        QVERIFY(browser->BrowseTo(dir->path()));
        // The selection holds a rewritten file, a plain file, a folder with content and a link.
        QVERIFY(PickRows(*browser, {"a.pdf", "b.ps", "sub", "link"}));

        browser->ButtonDelFileClick();
        // One question and nothing after it.
        QCOMPARE(m_host.messages.size(), 1);
        // Files and folders go as the list shows them: the folder with what
        // it holds, the link itself and not the folder it leads to.
        for (const char* gone : {"a.pdf", "b.ps", "sub", "link"})
            QVERIFY2(!QFileInfo::exists(dir->filePath(gone)) && !QFileInfo(dir->filePath(gone)).isSymLink(), gone);
        // Entries that were not picked stay, including the file reached through the link.
        QVERIFY(QFileInfo::exists(dir->filePath("keep.pdf")));
        QVERIFY(QFileInfo::exists(dir->filePath("other/inside.pdf")));
        // The trash is looked up under the test home, in share/Trash. Items land in its files
        // folder under their own names.
        const QString trash = TestEnvironment::Home() + QStringLiteral("/share/Trash/files/");
        // A size of 123 shows that the rewritten a.pdf arrived with its content.
        QCOMPARE(QFileInfo(trash + "a.pdf").size(), 123);
        QVERIFY(QFileInfo::exists(trash + "b.ps"));
        QCOMPARE(QFileInfo(trash + "sub/inner.doc").size(), 7);
        // The trash holds the link itself, still a symbolic link.
        QVERIFY(QFileInfo(trash + "link").isSymLink());

        // The list follows the folder by itself.
        QTRY_COMPARE(ListedNames(*browser), QStringList({"other", "keep.pdf"}));
        // The deleted entries leave both the selection and the click order.
        QCOMPARE(state.SelectedFiles(), QStringList());
        QCOMPARE(state.SelectionOrder, QStringList());
    }

    // What cannot go to the trash stays, and the user is told which items
    // those are; a delete never ends in silence.
    void deleteThatCannotReachTheTrashSaysSo()
    {
        auto dir = MakeFolder({"a.pdf"}, {"sub"});
        const QString trash = TestEnvironment::Home() + QStringLiteral("/share/Trash");
        // Removes the trash folder and puts a plain file in its place, so nothing can be moved
        // into it.
        QDir(trash).removeRecursively();
        Touch(trash);  // a file where the trash folder belongs
        ProgramState state;
        auto browser = MakeBrowser(state);
        m_host.messageAnswers = {mrYes};
        QVERIFY(browser->BrowseTo(dir->path()));
        QVERIFY(PickRows(*browser, {"a.pdf", "sub"}));

        browser->ButtonDelFileClick();
        // Removed right after the click so the plain file does not stay under the test home.
        QFile::remove(trash);
        // Both the file and the folder stay where they were.
        QVERIFY(QFileInfo::exists(dir->filePath("a.pdf")));
        QVERIFY(QFileInfo(dir->filePath("sub")).isDir());
        // Nothing was parked in the program's current folder instead.
        QVERIFY(!QFileInfo::exists(QDir::current().filePath("files")));
        QVERIFY(!QFileInfo::exists(QDir::current().filePath("info")));
        // Two messages: the Yes/No question and then the report.
        QCOMPARE(m_host.messages.size(), 2);
        // The report lists the failed entries in list order, folders first. That is "sub" before
        // a.pdf, not the click order.
        QCOMPARE(m_host.messages.last().message,
                 QStringLiteral("Diese Einträge konnten nicht in den Papierkorb verschoben werden:\n\n")
                     + dir->filePath("sub") + "\n" + dir->filePath("a.pdf"));
    }

    void showOpensTheSelectedFile()
    {
        auto dir = MakeFolder({"a.pdf", "b.pdf"});
        ProgramState state;
        auto browser = MakeBrowser(state);
        QStringList opened;
        RecordOpened(*browser, opened);
        QVERIFY(browser->BrowseTo(dir->path()));
        // With nothing selected, the show button opens nothing.
        browser->ButtonShowPDFClick();
        QVERIFY(opened.isEmpty());

        QVERIFY(ClickRow(*browser, "b.pdf"));
        browser->ButtonShowPDFClick();
        // After one file is selected, the opener is called once with its full path.
        QCOMPARE(opened, Paths(dir->path(), {"b.pdf"}));
    }

    void doubleClickOpensFilesAndEntersFolders_data()
    {
        // Each row enters a different kind of folder: a plain one, a hidden one and a symbolic
        // link to a folder.
        QTest::addColumn<QString>("folder");
        QTest::newRow("folder") << "sub";
        QTest::newRow("hidden folder") << ".hidden";
        QTest::newRow("folder shortcut") << "link";
    }

    void doubleClickOpensFilesAndEntersFolders()
    {
        QFETCH(QString, folder);
        auto dir = MakeFolder({"a.pdf", "sub/inner.ps", ".hidden/inner.ps", "elsewhere/inner.ps"},
                              {"sub", ".hidden", "elsewhere"});
        QVERIFY(QFile::link(dir->filePath("elsewhere"), dir->filePath("link")));
        ProgramState state;
        auto browser = MakeBrowser(state);
        QStringList opened;
        RecordOpened(*browser, opened);
        QVERIFY(browser->BrowseTo(dir->path()));

        // Double-clicking a file hands it to the opener and leaves the current folder as it is.
        QVERIFY(DoubleClickRow(*browser, "a.pdf"));
        QCOMPARE(opened, Paths(dir->path(), {"a.pdf"}));
        QCOMPARE(browser->CurrentFolder(), dir->path());

        QVERIFY(DoubleClickRow(*browser, folder));
        const QString target = dir->filePath(folder);
        // Entering a folder does not open it: the opener still holds one path.
        QCOMPARE(opened.size(), 1);
        // For the link row, the current folder is the link's own path, not the folder it points
        // to.
        QCOMPARE(browser->CurrentFolder(), target);
        // Both the entered folder and its parent are expanded in the tree.
        QVERIFY(browser->TreeView()->isExpanded(TreeIndex(*browser, target)));
        QVERIFY(browser->TreeView()->isExpanded(TreeIndex(*browser, dir->path())));
        QCOMPARE(browser->LabelPath()->text(), QDir::toNativeSeparators(target));
        QCOMPARE(ListedNames(*browser), QStringList{"inner.ps"});
        // Entering a folder clears the click order and disables delete.
        QVERIFY(state.SelectionOrder.isEmpty());
        QVERIFY(!browser->ButtonDelFileEnabled());
    }

    void clickingAFolderInTheTreeShowsItsFiles()
    {
        auto dir = MakeFolder({"a.pdf", "one/b.ps"}, {"one", "two"});
        ProgramState state;
        auto browser = MakeBrowser(state);
        // Spies on folder changes. BrowseTo reports the new folder as the signal's first argument.
        QSignalSpy folders(browser.get(), &FileBrowser::CurrentFolderChanged);
        QVERIFY(browser->BrowseTo(dir->path()));
        QCOMPARE(folders.last().first().toString(), dir->path());

        QTreeView* tree = browser->TreeView();
        const QModelIndex one = TreeIndex(*browser, dir->filePath("one"));
        QVERIFY(one.isValid());
        tree->scrollTo(one);
        // QTRY because the tree may not have laid out the new row yet, and a click on an empty
        // rectangle would miss.
        QTRY_VERIFY(!tree->visualRect(one).isEmpty());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(one).center());
        // A single click on a tree folder makes it current, updates the label and lists its files.
        QCOMPARE(browser->CurrentFolder(), dir->filePath("one"));
        QCOMPARE(browser->LabelPath()->text(), QDir::toNativeSeparators(dir->filePath("one")));
        QCOMPARE(ListedNames(*browser), QStringList{"b.ps"});
    }

    void incrementalSearchComparesTheStartOfTheText_data()
    {
        // VirtualExplorerListviewIncrementalSearch returns zero when item starts with search,
        // ignoring case, and otherwise a negative or positive value by order. For example,
        // "beta.pdf" against "br" is negative because "be" sorts before "br".
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("sign");
        QTest::newRow("prefix") << "bravo.pdf"
                                << "br" << 0;
        QTest::newRow("other case") << "Bravo.pdf"
                                    << "bRA" << 0;
        QTest::newRow("item before") << "beta.pdf"
                                     << "br" << -1;
        QTest::newRow("item after") << "charlie.pdf"
                                    << "br" << 1;
    }

    void incrementalSearchComparesTheStartOfTheText()
    {
        QFETCH(QString, item);
        QFETCH(QString, search);
        QFETCH(int, sign);
        const int result = VirtualExplorerListviewIncrementalSearch(item, search);
        // Only the sign is compared, so any magnitude passes.
        QCOMPARE(result < 0 ? -1 : (result > 0 ? 1 : 0), sign);
    }

    void typingInTheListFindsTheItem()
    {
        auto dir = MakeFolder({"alpha.pdf", "beta.pdf", "bravo.pdf", "Charlie.pdf"});
        ProgramState state;
        auto browser = MakeBrowser(state);
        QVERIFY(browser->BrowseTo(dir->path()));
        QTreeView* list = browser->ListView();
        list->setFocus();
        // "br" skips beta.pdf, since "be" is not "br", and lands on bravo.pdf. Landing there also
        // selects it in the state.
        QTest::keyClicks(list, QStringLiteral("br"));
        QCOMPARE(list->currentIndex().siblingAtColumn(0).data().toString(), QStringLiteral("bravo.pdf"));
        QCOMPARE(state.SelectedFiles(), Paths(dir->path(), {"bravo.pdf"}));

        // Waiting past the keyboard input interval starts a new search, so "c" is matched alone.
        QTest::qWait(QApplication::keyboardInputInterval() + 100);
        QTest::keyClicks(list, QStringLiteral("c"));
        // The search ignores case: "c" finds Charlie.pdf.
        QCOMPARE(state.SelectedFiles(), Paths(dir->path(), {"Charlie.pdf"}));
    }

    void typingInTheTreeFindsTheFolder()
    {
        auto dir = MakeFolder({}, {"one", "other", "two"});
        ProgramState state;
        auto browser = MakeBrowser(state);
        QVERIFY(browser->BrowseTo(dir->path()));
        QTreeView* tree = browser->TreeView();
        // Waits until the tree has loaded all three subfolders. Typing before then could miss
        // rows.
        QTRY_COMPARE(tree->model()->rowCount(TreeIndex(*browser, dir->path())), 3);
        tree->setFocus();
        QTest::keyClicks(tree, QStringLiteral("ot"));
        // "ot" passes "one" and reaches "other". Typing in the tree also changes the current
        // folder.
        QCOMPARE(browser->CurrentFolder(), dir->filePath("other"));
    }

    void refreshReadsTheFolderAgainAndKeepsTheSelection()
    {
        auto dir = MakeFolder({"a.pdf", "c.pdf", "d.pdf", "sub/inner.ps"}, {"sub"});
        ProgramState state;
        auto browser = MakeBrowser(state);
        QVERIFY(browser->BrowseTo(dir->path()));
        QTreeView* tree = browser->TreeView();
        tree->expand(TreeIndex(*browser, dir->filePath("sub")));
        // Picks d, a, c in that order. c.pdf will be removed next.
        QVERIFY(PickRows(*browser, {"d.pdf", "a.pdf", "c.pdf"}));

        // A conversion writes a new file and a file is removed; nothing has
        // had time to notice yet.
        Touch(dir->filePath("b.pdf"));
        QVERIFY(QFile::remove(dir->filePath("c.pdf")));
        // Checked at once, before any file system notice can arrive: the list still shows the old
        // contents.
        QCOMPARE(ListedNames(*browser), QStringList({"sub", "a.pdf", "c.pdf", "d.pdf"}));

        // Refresh is called on the state, which passes it on to the browser.
        state.RefreshFileList();
        QCOMPARE(ListedNames(*browser), QStringList({"sub", "a.pdf", "b.pdf", "d.pdf"}));
        // The vanished c.pdf drops out of the selection and the click order. d and a keep their
        // order.
        QCOMPARE(state.SelectedFiles(), Paths(dir->path(), {"a.pdf", "d.pdf"}));
        QCOMPARE(state.SelectionOrder, Paths(dir->path(), {"d.pdf", "a.pdf"}));
        QCOMPARE(browser->CurrentFolder(), dir->path());
        // Refreshing keeps both the tree's expansions, including "sub" that was expanded by hand.
        QVERIFY(tree->isExpanded(TreeIndex(*browser, dir->path())));
        QVERIFY(tree->isExpanded(TreeIndex(*browser, dir->filePath("sub"))));
    }

    void listFollowsChangesOnDisk()
    {
        auto dir = MakeFolder({"a.pdf"});
        ProgramState state;
        auto browser = MakeBrowser(state);
        QVERIFY(browser->BrowseTo(dir->path()));
        Touch(dir->filePath("new.ps"));
        // Without any refresh call, the list picks up a new file once the file system reports it.
        QTRY_COMPARE(ListedNames(*browser), QStringList({"a.pdf", "new.ps"}));
    }

    void renameInPlaceNeverReplacesAFile()
    {
        auto dir = MakeFolder({"a.pdf"});
        Touch(dir->filePath("b.pdf"), 5, 'b');
        ProgramState state;
        auto browser = MakeBrowser(state);
        QVERIFY(browser->BrowseTo(dir->path()));
        QAbstractItemModel* model = browser->ListView()->model();

        // Renaming through the model refuses a name that already exists and a name that leaves the
        // folder. It returns false and changes nothing on disk.
        QVERIFY(!model->setData(ListRow(*browser, "a.pdf"), QStringLiteral("b.pdf")));
        QVERIFY(!model->setData(ListRow(*browser, "a.pdf"), QStringLiteral("../a.pdf")));
        QVERIFY(QFileInfo::exists(dir->filePath("a.pdf")));
        // b.pdf keeps its 5 bytes, so it was not overwritten.
        QCOMPARE(QFileInfo(dir->filePath("b.pdf")).size(), 5);

        QVERIFY(ClickRow(*browser, "a.pdf"));
        QTreeView* list = browser->ListView();
        // F2 opens the inline editor, which takes focus. Ctrl+A selects the old name so the typed
        // text replaces it.
        QTest::keyClick(list, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != list);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("renamed.pdf"));
        QTest::keyClick(editor, Qt::Key_Return);
        // QTRY because the rename may finish after Return. Afterwards the list shows the new name
        // in name order.
        QTRY_VERIFY(QFileInfo::exists(dir->filePath("renamed.pdf")));
        QVERIFY(!QFileInfo::exists(dir->filePath("a.pdf")));
        QCOMPARE(ListedNames(*browser), QStringList({"b.pdf", "renamed.pdf"}));
    }

    void viewStateRoundTrip()
    {
        // "gone" is expanded in the first browser and deleted before the restore. The saved state
        // then names a folder that no longer exists.
        auto dir = MakeFolder({"one/two/deep.pdf"}, {"one/two", "other/inner", "gone"});
        QByteArray stream;
        {
            ProgramState state;
            auto browser = MakeBrowser(state);
            QVERIFY(browser->BrowseTo(dir->filePath("one/two")));
            browser->TreeView()->expand(TreeIndex(*browser, dir->filePath("other")));
            browser->TreeView()->expand(TreeIndex(*browser, dir->filePath("gone")));
            stream = browser->SnapshotViewState();
        }
        // The stream parses on its own into a ViewState holding the current folder and the
        // expanded folders.
        const std::optional<ViewState> view = ViewState::Parse(stream);
        QVERIFY(view);
        QCOMPARE(view->CurrentFolder, dir->filePath("one/two"));
        QVERIFY(view->ExpandedFolders.contains(dir->filePath("other")));
        QVERIFY(QDir(dir->filePath("gone")).removeRecursively());

        ProgramState state;
        auto browser = MakeBrowser(state);
        QCOMPARE(browser->CurrentFolder(), QDir::homePath());
        // Restoring succeeds even though "gone" is missing.
        QVERIFY(browser->RestoreViewState(stream));
        QCOMPARE(browser->CurrentFolder(), dir->filePath("one/two"));
        QCOMPARE(browser->LabelPath()->text(), QDir::toNativeSeparators(dir->filePath("one/two")));
        QCOMPARE(ListedNames(*browser), QStringList{"deep.pdf"});
        QTreeView* tree = browser->TreeView();
        QVERIFY(tree->isExpanded(TreeIndex(*browser, dir->filePath("other"))));
        // "one" is expanded so that the current folder one/two can be seen in the tree.
        QVERIFY(tree->isExpanded(TreeIndex(*browser, dir->filePath("one"))));
        // Only the saved expansions come back: other/inner was never expanded.
        QVERIFY(!tree->isExpanded(TreeIndex(*browser, dir->filePath("other/inner"))));
    }

    void viewStateSurvivesTheSettingsFile()
    {
        // Enough expanded folders with long names to need several chunks.
        QStringList folders;
        for (int i = 0; i < 40; ++i)
            folders << QStringLiteral("folder-with-a-rather-long-name-number-%1").arg(i);
        auto dir = MakeFolder({}, folders);
        {
            ProgramState state;
            // Only with SaveAllowed does SaveSettings write the settings file.
            state.SaveAllowed = true;
            auto browser = MakeBrowser(state);
            QVERIFY(browser->BrowseTo(dir->filePath(folders.last())));
            for (const QString& f : folders)
                browser->TreeView()->expand(TreeIndex(*browser, dir->filePath(f)));
            // More than 2000 bytes, so the saved stream must be split and joined again correctly.
            QVERIFY(browser->SnapshotViewState().size() > 2000);
            SettingsWindow window(state, *browser);
            SaveSettings(window);
        }
        ProgramState state;
        auto browser = MakeBrowser(state);
        SettingsWindow window(state, *browser);
        // A fresh state and browser read everything back through LoadSettings.
        LoadSettings(window);
        QCOMPARE(browser->CurrentFolder(), dir->filePath(folders.last()));
        for (const QString& f : folders)
            QVERIFY2(browser->TreeView()->isExpanded(TreeIndex(*browser, dir->filePath(f))), qPrintable(f));
    }

    void damagedViewStateIsIgnored_data()
    {
        QTest::addColumn<QByteArray>("stream");
        ViewState good;
        good.CurrentFolder = QStringLiteral("/");
        good.ExpandedFolders = QStringList{QStringLiteral("/")};
        // Every row except the empty and text rows derives from this valid stream. It changes a
        // few bytes at fixed offsets, appends a byte, or cuts the stream short.
        const QByteArray valid = good.Serialize();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("hello world, this is no view");
        QTest::newRow("other version") << QByteArray(valid).replace(4, 1, QByteArray(1, char(2)));
        QTest::newRow("trailing byte") << valid + QByteArray(1, 'x');
        QTest::newRow("huge count") << QByteArray(valid).replace(4 + 1 + 4 + 1, 4, QByteArray(4, char(0xff)));
        QTest::newRow("huge length") << QByteArray(valid).replace(4 + 1, 4, QByteArray(4, char(0x7f)));
        QByteArray badText = valid;
        badText[4 + 1 + 4] = char(0xff);
        QTest::newRow("not UTF-8") << badText;
        // One row for every proper prefix, from 1 byte up to one byte short of the full stream.
        for (int cut = 1; cut < valid.size(); ++cut)
            QTest::newRow(qPrintable(QStringLiteral("cut at %1").arg(cut))) << valid.left(cut);
    }

    void damagedViewStateIsIgnored()
    {
        QFETCH(QByteArray, stream);
        auto dir = MakeFolder({}, {"here"});
        ProgramState state;
        auto browser = MakeBrowser(state);
        QVERIFY(browser->BrowseTo(dir->filePath("here")));
        // A damaged stream is refused as a whole. The current folder and the tree's expansions
        // stay as they were.
        QVERIFY(!browser->RestoreViewState(stream));
        QCOMPARE(browser->CurrentFolder(), dir->filePath("here"));
        QVERIFY(browser->TreeView()->isExpanded(TreeIndex(*browser, dir->path())));
    }

    void viewStateWithVanishedFoldersKeepsTheTree()
    {
        auto dir = MakeFolder({}, {"here", "there"});
        ViewState view;
        view.CurrentFolder = dir->filePath("gone");
        // Mixes a folder that exists, one that vanished and a relative path.
        view.ExpandedFolders =
            QStringList{dir->path(), dir->filePath("there"), dir->filePath("gone"), QStringLiteral("relative/path")};
        ProgramState state;
        auto browser = MakeBrowser(state);
        QVERIFY(browser->BrowseTo(dir->filePath("here")));
        // The restore still reports success. The vanished current folder is skipped, so "here"
        // stays current.
        QVERIFY(browser->RestoreViewState(view.Serialize()));
        QCOMPARE(browser->CurrentFolder(), dir->filePath("here"));
        // Saved folders that still exist are expanded.
        QVERIFY(browser->TreeView()->isExpanded(TreeIndex(*browser, dir->filePath("there"))));
    }

    void folderPaneWidth()
    {
        ProgramState state;
        auto browser = MakeBrowser(state);
        // The width is set on the left panel and read back unchanged.
        browser->SetLeftWindow(250);
        QCOMPARE(browser->PanelLeft()->width(), 250);
        QCOMPARE(browser->LeftWindow(), 250);
        browser->SetLeftWindow(20);
        // Widths below 100 are raised to 100.
        QCOMPARE(browser->PanelLeft()->width(), 100);
    }

    void stateForgetsTheBrowserWithIt()
    {
        auto dir = MakeFolder({"a.pdf"});
        // The state outlives the browser made in the block below.
        ProgramState state;
        {
            auto browser = MakeBrowser(state);
            QVERIFY(browser->BrowseTo(dir->path()));
            QVERIFY(ClickRow(*browser, "a.pdf"));
            QCOMPARE(state.SelectedFiles().size(), 1);
        }
        // Once the browser is gone, the state reports an empty selection, and RefreshFileList runs
        // without it.
        QVERIFY(state.SelectedFiles().isEmpty());
        state.RefreshFileList();
    }

    void labelPathLeavesWithTheWindowThatHoldsIt()
    {
        ProgramState state;
        QWidget window;
        // QPointer becomes null if the label is deleted, so the check below shows whether it
        // survived.
        QPointer<QLabel> label;
        {
            auto browser = MakeBrowser(state);
            label = browser->LabelPath();
            // The label is moved into another window. Destroying the browser must then leave it
            // alive with its text.
            label->setParent(&window);
        }
        QVERIFY(label);
        QVERIFY(!label->text().isEmpty());
    }
};

KALVINORA_TEST_MAIN(TestFileBrowser)
#include "TestFileBrowser.moc"
