/*
 * Builds the two-pane browser: a QFileSystemModel tree that shows only folders on the left, and on
 * the right a FolderListModel seen through FileListFilter, which hides entries the program does
 * not take and sorts folders first. The tree's current index drives the rest.
 * VirtualExplorerTreeviewChange sets the path label, refills the list and emits
 * CurrentFolderChanged. Changes to the list selection update the button signals and the
 * SelectionOrder shared through ProgramState. The constructor puts the SelectedFiles and
 * RefreshFileList hooks into that state, and the destructor removes them again. Two timers smooth
 * disk activity: one merges bursts of folder changes into a single refill, and the other keeps a
 * revealed folder centred while the tree above it is still loading.
 */
#include "app/FileBrowser.h"

#include "app/ExplorerView.h"
#include "app/FileListFilter.h"
#include "app/FileSelection.h"
#include "app/FolderListModel.h"
#include "app/ViewState.h"
#include "core/DesktopOpen.h"
#include "core/LanguageFile.h"
#include "core/Tools.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>

#include <algorithm>

namespace {

// Folder changes on disk come in bursts (a conversion writes several files);
// the list is read once after the burst.
constexpr int kRefillDelayMs = 150;
// This floor applies to both panes: the constructor sets it on each pane widget, and SetLeftWindow
// applies it again, so a stored width cannot squeeze either pane below it.
constexpr int kMinimumPaneWidth = 100;
// After rows arrive in the tree, the scroll waits 30 ms for more of them. Re-centring stops 3000
// ms after the reveal that started it.
constexpr int kScrollSettleMs = 30;
constexpr int kScrollFollowMs = 3000;

}  // namespace

FileBrowser::FileBrowser(ProgramState& state, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_messageDialog(&MessageDlg),
      m_openFile([](const QString& file) { return OpenOnDesktop(file); })
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    // Without this, dragging the splitter handle could shrink a pane to nothing.
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter);

    m_panelLeft = new QWidget(m_splitter);
    m_panelLeft->setObjectName(QStringLiteral("PanelLeft"));
    m_panelLeft->setMinimumWidth(kMinimumPaneWidth);
    auto* leftLayout = new QHBoxLayout(m_panelLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_panelRight = new QWidget(m_splitter);
    m_panelRight->setObjectName(QStringLiteral("PanelRight"));
    m_panelRight->setMinimumWidth(kMinimumPaneWidth);
    auto* rightLayout = new QHBoxLayout(m_panelRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    // When the window is resized, the list pane takes all the extra width and the folder pane
    // keeps its size.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);

    m_labelPath = new QLabel;
    m_labelPath->setObjectName(QStringLiteral("LabelPath"));
    // Folder names are shown as literal text and are never read as rich-text markup.
    m_labelPath->setTextFormat(Qt::PlainText);

    // Folder tree: the whole file system, folders only, read lazily and
    // watched for changes.
    m_treeModel = new QFileSystemModel(this);
    // Files are left out of the tree, and so are the . and .. entries. Drive roots are listed on
    // platforms that have them.
    m_treeModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // This works together with the EditKeyPressed trigger below: the edit key renames a folder in
    // place, and the model carries the rename out on disk.
    m_treeModel->setReadOnly(false);
    m_treeModel->setRootPath(QDir::rootPath());
    m_tree = new ExplorerView(m_panelLeft);
    m_tree->setObjectName(QStringLiteral("VirtualExplorerTreeview"));
    m_tree->setModel(m_treeModel);
    // Every column after the name is hidden, however many columns the model reports.
    for (int column = 1; column < m_treeModel->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->setHeaderHidden(true);
    m_tree->setSortingEnabled(true);
    m_tree->sortByColumn(0, Qt::AscendingOrder);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // Files dragged onto the browser are selected by the window, never
    // moved or copied into a folder: no view takes a drop itself.
    m_tree->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_tree->setAcceptDrops(false);
    m_tree->viewport()->setAcceptDrops(false);
    leftLayout->addWidget(m_tree);

    // File list: the entries of the tree's folder that the program can
    // convert or show, in a details view.
    m_listModel = new FolderListModel(this);
    m_listFilter = new FileListFilter(this);
    m_listFilter->setSourceModel(m_listModel);
    m_list = new ExplorerView(m_panelRight);
    m_list->setObjectName(QStringLiteral("VirtualExplorerListview"));
    m_list->setModel(m_listFilter);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    // Ctrl-click and Shift-click select several files, and SelectedFiles returns all of them.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::EditKeyPressed);
    m_list->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_list->setAcceptDrops(false);
    m_list->viewport()->setAcceptDrops(false);
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(FolderListModel::NameColumn, Qt::AscendingOrder);
    QHeaderView* header = m_list->header();
    header->setSectionsMovable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setSortIndicatorShown(true);
    // The name takes what the window gives; the other columns are as wide
    // as their texts, so that the date is never cut off next to empty room.
    header->setSectionResizeMode(FolderListModel::NameColumn, QHeaderView::Stretch);
    // Each column gets three average character widths plus 8 pixels on top of a sample text. The
    // sample date has two digits in its month, day, hour and minute, and it is formatted in the
    // locale's short format, so it is as wide as the dates the column will show.
    header->setMinimumSectionSize(40);
    const QFontMetrics metrics(m_list->font());
    const int padding = 3 * metrics.averageCharWidth() + 8;
    header->resizeSection(FolderListModel::SizeColumn, metrics.horizontalAdvance(QStringLiteral("999,9 MB")) + padding);
    header->resizeSection(FolderListModel::TypeColumn,
                          metrics.horizontalAdvance(QStringLiteral("PostScript-Dokument")) + padding);
    header->resizeSection(FolderListModel::ModifiedColumn,
                          metrics.horizontalAdvance(
                              QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(20, 58)), QLocale::ShortFormat))
                              + padding);
    // A right-click on the header opens ShowColumnMenu at the click position.
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, &FileBrowser::ShowColumnMenu);
    rightLayout->addWidget(m_list);

    // Each FolderChangedOnDisk restarts the single-shot timer. Five changes 40 ms apart therefore
    // lead to one refill, 150 ms after the last change. The refill reloads the folder the list
    // model holds, not the tree's current folder.
    m_refillTimer.setSingleShot(true);
    m_refillTimer.setInterval(kRefillDelayMs);
    connect(&m_refillTimer, &QTimer::timeout, this, [this] { FillList(m_listModel->Folder()); });
    connect(m_listModel, &FolderListModel::FolderChangedOnDisk, &m_refillTimer, qOverload<>(&QTimer::start));

    // The folders above a revealed folder are listed in the background; as
    // their entries arrive the folder moves down and is brought into view
    // again, for a moment or until the user takes over the tree.
    m_scrollTimer.setSingleShot(true);
    m_scrollTimer.setInterval(kScrollSettleMs);
    // This re-centres the tree's current folder only if no user input has cleared the follow and
    // 3000 ms have not yet passed since Reveal.
    connect(&m_scrollTimer, &QTimer::timeout, this, [this] {
        if (m_scrollPending && m_scrollClock.elapsed() < kScrollFollowMs)
            m_tree->scrollTo(m_tree->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
    // Every row insert or layout change restarts the 30 ms timer, so a batch of arrivals leads to
    // a single scroll after the batch ends.
    const auto followReveal = [this] {
        if (m_scrollPending && m_scrollClock.elapsed() < kScrollFollowMs)
            m_scrollTimer.start();
    };
    connect(m_treeModel, &QAbstractItemModel::rowsInserted, this, followReveal);
    connect(m_treeModel, &QAbstractItemModel::layoutChanged, this, followReveal);
    // Mouse presses reach the viewport, the scroll bar takes its own clicks and wheel turns, and
    // keys go to the tree itself. All three are watched, so any of these inputs stops the tree
    // from jumping under the user.
    m_tree->viewport()->installEventFilter(this);
    m_tree->verticalScrollBar()->installEventFilter(this);
    m_tree->installEventFilter(this);
    // The list follows the current index rather than the selection, because Reveal moves the
    // current index.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FileBrowser::VirtualExplorerTreeviewChange);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FileBrowser::VirtualExplorerListviewChange);
    // A reset of the list (another folder) empties the selection without a
    // selection signal.
    connect(m_listFilter, &QAbstractItemModel::modelReset, this, &FileBrowser::VirtualExplorerListviewChange);
    // activated is emitted on a double-click or on Enter, depending on the platform's style.
    connect(m_list, &QAbstractItemView::activated, this, &FileBrowser::VirtualExplorerListviewDblClick);

    // m_leftWindow is 180 unless SetLeftWindow has changed it.
    m_splitter->setSizes({m_leftWindow, 400});

    // These hooks let code that holds only the ProgramState read the selection and trigger a
    // refill.
    m_state.SelectedFilesHook = [this] { return SelectedFiles(); };
    m_state.RefreshFileListHook = [this] { RefreshFileList(); };

    // The browser starts in the home folder. RestoreViewState may move it afterwards.
    BrowseTo(QDir::homePath());
}

// The hooks are cleared first, so calls through ProgramState cannot reach a browser that is being
// destroyed.
FileBrowser::~FileBrowser()
{
    m_state.SelectedFilesHook = nullptr;
    m_state.RefreshFileListHook = nullptr;
    // The label is the window's once it sits in the window's layout.
    if (m_labelPath && !m_labelPath->parent())
        delete m_labelPath;
}

// The filter never consumes an event; it only ends the follow and then lets the event through.
bool FileBrowser::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress: m_scrollPending = false; break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

QTreeView* FileBrowser::TreeView() const { return m_tree; }

QTreeView* FileBrowser::ListView() const { return m_list; }

QString FileBrowser::CurrentFolder() const
{
    const QModelIndex current = m_tree->currentIndex();
    return current.isValid() ? m_treeModel->filePath(current) : QString();
}

// Returns false for an empty path, a path that is not a folder, or one the model cannot index. A
// successful call that changes the current index triggers VirtualExplorerTreeviewChange, which
// fills the list.
bool FileBrowser::Reveal(const QString& folder, bool collapseFirst)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // The path is resolved against the working directory and cleaned, so /home/a/../b/ is looked
    // up as /home/b.
    const QModelIndex index = m_treeModel->index(QDir::cleanPath(QDir(folder).absolutePath()));
    if (!index.isValid())
        return false;
    if (collapseFirst)
        m_tree->collapseAll();
    // Every ancestor is expanded while walking up from the folder, so the folder is visible even
    // after collapseAll.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        m_tree->expand(parent);
    m_tree->setCurrentIndex(index);
    m_tree->expand(index);
    m_tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // This starts the follow window that the scroll timer and eventFilter check.
    m_scrollPending = true;
    m_scrollClock.start();
    return true;
}

bool FileBrowser::BrowseTo(const QString& folder) { return Reveal(folder, true); }

// An invalid current index, as can happen while the model is resetting, leaves the label and the
// list as they are.
void FileBrowser::VirtualExplorerTreeviewChange()
{
    const QModelIndex current = m_tree->currentIndex();
    if (!current.isValid())
        return;
    const QString folder = m_treeModel->filePath(current);
    m_labelPath->setText(QDir::toNativeSeparators(folder));
    FillList(folder);
    emit CurrentFolderChanged(folder);
}

// The Word generation is read again on every fill, and SetWordGeneration refilters only when the
// value has changed.
void FileBrowser::FillList(const QString& folder)
{
    m_listFilter->SetWordGeneration(RegisteredWordGeneration());
    m_listModel->Fill(folder);
}

// Folders navigate the tree; files go to the opener, and its result is ignored.
void FileBrowser::VirtualExplorerListviewDblClick(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString path = index.data(FolderListModel::FilePathRole).toString();
    if (index.data(FolderListModel::IsFolderRole).toBool())
        BrowseTo(path);
    else
        m_openFile(path);
}

// Each path is keyed by its canonical form. A missing file has an empty canonical path, so it
// falls back to its cleaned absolute path and still counts once. Example: given a.pdf, ./a.pdf and
// b.pdf from another folder, wanted holds two keys. The folder of a.pdf opens, only a.pdf is
// selected, and the call returns 2 - 1 = 1.
int FileBrowser::SelectGivenFiles(const QStringList& paths)
{
    // The same file named twice, or through a link, counts once.
    QStringList wanted;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        const QString canonical = info.canonicalFilePath();
        const QString key = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
        if (!wanted.contains(key))
            wanted << key;
    }
    if (wanted.isEmpty())
        return 0;
    // If the folder cannot be opened, every wanted file counts as left out.
    if (!BrowseTo(QFileInfo(wanted.first()).absolutePath()))
        return int(wanted.size());

    QItemSelection selection;
    QStringList order;
    QModelIndex first;
    // Listed entries are keyed the same way the given paths were, so a file that was named through
    // a link still matches its entry.
    for (int row = 0; row < m_listFilter->rowCount(); ++row) {
        const QModelIndex index = m_listFilter->index(row, FolderListModel::NameColumn);
        const QString listed = index.data(FolderListModel::FilePathRole).toString();
        const QString canonical = QFileInfo(listed).canonicalFilePath();
        if (!wanted.contains(canonical.isEmpty() ? listed : canonical))
            continue;
        // The selection spans the whole row, from the name column to the last column.
        selection.select(index, index.siblingAtColumn(m_listFilter->columnCount() - 1));
        order << listed;
        if (!first.isValid())
            first = index;
    }
    // NoUpdate moves only the focus, so the select call below is the only thing that changes the
    // selection.
    if (first.isValid()) {
        m_list->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        m_list->scrollTo(first);
    }
    // ClearAndSelect replaces any earlier selection. It also fires VirtualExplorerListviewChange,
    // which adjusts SelectionOrder itself, so the given order has to be written after this call or
    // it would be overwritten.
    m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Combined in the order they were given, as far as that order is known.
    std::stable_sort(order.begin(), order.end(), [&wanted](const QString& a, const QString& b) {
        const auto rank = [&wanted](const QString& p) {
            const QString c = QFileInfo(p).canonicalFilePath();
            return wanted.indexOf(c.isEmpty() ? p : c);
        };
        return rank(a) < rank(b);
    });
    m_state.SelectionOrder = order;
    m_connectHint = CombineHint(m_connectCaption, m_state.SelectionOrder);
    emit ImageConnectHintChanged(m_connectHint);
    // The count includes files that were not found in the opened folder and wanted keys that match
    // no listed entry.
    return int(wanted.size() - order.size());
}

// selectedIndexes yields each cell of each selected row, in no fixed order. Keeping only the name
// cells gives one entry per row, and sorting by row gives the on-screen order from top to bottom,
// whatever the order of the clicks.
QStringList FileBrowser::SelectedFiles() const
{
    QModelIndexList rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedIndexes()) {
        if (index.column() == FolderListModel::NameColumn)
            rows << index;
    }
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList files;
    for (const QModelIndex& index : rows)
        files << index.data(FolderListModel::FilePathRole).toString();
    return files;
}

// This also runs when the list is reset. SelectedFiles is then empty, so the delete button is
// reported as disabled.
void FileBrowser::VirtualExplorerListviewChange()
{
    const QStringList selected = SelectedFiles();
    m_delFileEnabled = !selected.isEmpty();
    emit ButtonDelFileEnabledChanged(m_delFileEnabled);
    m_showPDFEnabled = CanShowSelection(selected);
    emit ButtonShowPDFEnabledChanged(m_showPDFEnabled);
    // The new selection is passed to UpdateSelectionOrder, and the hint is then rebuilt from the
    // order it leaves.
    UpdateSelectionOrder(m_state.SelectionOrder, selected);
    m_connectHint = CombineHint(m_connectCaption, m_state.SelectionOrder);
    emit ImageConnectHintChanged(m_connectHint);
}

void FileBrowser::SetConnectCaption(const QString& caption)
{
    m_connectCaption = caption;
    m_connectHint = CombineHint(m_connectCaption, m_state.SelectionOrder);
    emit ImageConnectHintChanged(m_connectHint);
}

// Stopping the timer keeps a pending burst refill from reading the same folder a second time right
// afterwards.
void FileBrowser::RefreshFileList()
{
    m_refillTimer.stop();
    FillList(m_listModel->Folder());
}

// Only mrYes goes ahead; any other answer, including a closed dialog, cancels. Items are deleted
// one at a time so that each failure can be named on its own.
void FileBrowser::ButtonDelFileClick()
{
    const int answer = m_messageDialog(
        QString(), LangString("Main", "ConfirmDel", "Sollen die ausgewählten Dateien wirklich gelöscht werden?"),
        mtConfirmation, MsgButtons({mbYes, mbNo}), 0);
    if (answer != mrYes)
        return;
    // Every selected item goes, folders included, as the list shows it: a
    // link is moved, not what it points to. Whatever cannot go to the trash
    // is named, so that a refused delete never looks like a done one. The
    // list follows through the folder's change notification.
    QStringList kept;
    for (const QString& item : SelectedFiles()) {
        if (!ShellDeleteFiles(this, {item}, dfSilent | dfAllowUndo))
            kept << QDir::toNativeSeparators(item);
    }
    if (!kept.isEmpty())
        m_messageDialog(
            QString(),
            FillPlaceholders(
                LangString("Main", "DelFailed", "Diese Einträge konnten nicht in den Papierkorb verschoben werden:%s"),
                {QStringLiteral("\n\n") + kept.join('\n')}),
            mtError, MsgButtons({mbOK}), 0);
}

// Only the topmost selected file is opened.
void FileBrowser::ButtonShowPDFClick()
{
    const QStringList selected = SelectedFiles();
    // Without a selection there is nothing to open (the button is disabled
    // then anyway); an empty name would only start the desktop's opener for
    // nothing.
    if (selected.isEmpty())
        return;
    m_openFile(selected.first());
}

// The menu is built fresh each time from the header's current hidden state. Its actions are
// destroyed with the menu when exec returns.
void FileBrowser::ShowColumnMenu(const QPoint& position)
{
    QHeaderView* header = m_list->header();
    QMenu menu(this);
    for (int column = 0; column < FolderListModel::ColumnCount; ++column) {
        QAction* action = menu.addAction(m_listModel->headerData(column, Qt::Horizontal).toString());
        action->setCheckable(true);
        action->setChecked(!header->isSectionHidden(column));
        // The name column always stays: it is what the user selects.
        action->setEnabled(column != FolderListModel::NameColumn);
        connect(action, &QAction::toggled, this,
                [header, column](bool shown) { header->setSectionHidden(column, !shown); });
    }
    menu.exec(header->mapToGlobal(position));
}

// The walk is depth first and visits a parent before its children. It descends only into expanded
// folders, so a restore expands outer folders before inner ones.
void FileBrowser::CollectExpanded(const QModelIndex& parent, QStringList& folders) const
{
    const int rows = m_treeModel->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_treeModel->index(row, 0, parent);
        if (!m_tree->isExpanded(index))
            continue;
        folders << m_treeModel->filePath(index);
        CollectExpanded(index, folders);
    }
}

QByteArray FileBrowser::SnapshotViewState() const
{
    ViewState view;
    view.CurrentFolder = CurrentFolder();
    CollectExpanded(QModelIndex(), view.ExpandedFolders);
    return view.Serialize();
}

// The stream is parsed before anything is collapsed, so data that cannot be read leaves the tree
// untouched.
bool FileBrowser::RestoreViewState(const QByteArray& stream)
{
    const std::optional<ViewState> view = ViewState::Parse(stream);
    if (!view)
        return false;
    m_tree->collapseAll();
    // Folders that are gone since the view was saved are passed over.
    for (const QString& folder : view->ExpandedFolders) {
        // Relative paths and folders that no longer exist are skipped.
        if (!QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir())
            continue;
        const QModelIndex index = m_treeModel->index(QDir::cleanPath(folder));
        if (index.isValid())
            m_tree->expand(index);
    }
    if (QDir::isAbsolutePath(view->CurrentFolder))
        Reveal(view->CurrentFolder, false);
    // If no current folder was restored, the tree falls back to the home folder, so the list is
    // never left without a folder.
    if (!m_tree->currentIndex().isValid())
        Reveal(QDir::homePath(), false);
    return true;
}

// A hidden pane's widget width is not its real width, so the stored width is reported instead.
int FileBrowser::LeftWindow() const { return m_panelLeft->isVisible() ? m_panelLeft->width() : m_leftWindow; }

// Example: the splitter is at 180 + 620 = 800 and SetLeftWindow(50) is called. The stored width
// becomes 100 and the sizes become 100 and 700. If the splitter has no sizes yet, the total is
// taken as the stored width plus 400.
void FileBrowser::SetLeftWindow(int width)
{
    m_leftWindow = std::max(width, kMinimumPaneWidth);
    const QList<int> sizes = m_splitter->sizes();
    const int total = sizes.size() == 2 && sizes[0] + sizes[1] > 0 ? sizes[0] + sizes[1] : m_leftWindow + 400;
    m_splitter->setSizes({m_leftWindow, std::max(total - m_leftWindow, kMinimumPaneWidth)});
}
