/*
 * Serves one folder's entries as table rows for a details view and keeps them current with as few
 * model signals as it can. Fill reads the folder through ReadFolder. A new folder resets the whole
 * model and moves the watcher to it. A re-read of the same folder removes vanished rows in runs,
 * updates changed rows in place and appends new names at the end, so rows stay in the order they
 * were first seen, not sorted. data answers per column and role, caching type texts and icons by
 * lower-cased suffix; setData renames the file on disk and then patches its row.
 */
#include "app/FolderListModel.h"

#include "core/LanguageFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeData>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

FolderListModel::FolderListModel(QObject* parent) : QAbstractTableModel(parent)
{
    // A session without an icon theme of its own (a bare window manager)
    // still shows each file type's icon: the freedesktop theme most
    // desktops ship stands in where the current theme has none.
    const QString theme = QIcon::themeName();
    // An empty name or hicolor counts as no usable theme; any other theme the session chose is
    // left alone.
    if (theme.isEmpty() || theme == QLatin1String("hicolor")) {
        QStringList paths = QIcon::themeSearchPaths();
        // Adds every icons folder found in the generic data locations that is not already
        // searched, so themes installed there can be found.
        for (const QString& folder : QStandardPaths::locateAll(
                 QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory)) {
            if (!paths.contains(folder))
                paths << folder;
        }
        QIcon::setThemeSearchPaths(paths);
        // The first searched folder that holds the fallback theme's index file decides; when none
        // has it, the theme name stays as it was.
        for (const QString& folder : paths) {
            if (QFileInfo::exists(folder + QStringLiteral("/Adwaita/index.theme"))) {
                QIcon::setThemeName(QStringLiteral("Adwaita"));
                break;
            }
        }
    }
    // The watcher can report any directory it watches; only a change of the current folder is
    // passed on, and nothing is re-read here, since the owner calls Fill when it chooses.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        if (path == m_folder)
            emit FolderChangedOnDisk();
    });
}

QVector<FolderListModel::Entry> FolderListModel::ReadFolder(const QString& folder)
{
    QVector<Entry> entries;
    // An empty path yields no entries instead of the listing of the working directory that QDir of
    // an empty path would give.
    if (folder.isEmpty())
        return entries;
    const QFileInfoList infos =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    entries.reserve(infos.size());
    for (const QFileInfo& info : infos) {
        Entry e;
        e.name = info.fileName();
        e.isFolder = info.isDir();
        // Folders keep size 0, so a changing directory size never counts as a change of their row
        // in Fill, and their size cell stays blank.
        e.size = e.isFolder ? 0 : info.size();
        e.modified = info.lastModified();
        entries << e;
    }
    return entries;
}

void FolderListModel::Fill(const QString& folder)
{
    QVector<Entry> fresh = ReadFolder(folder);
    // A different folder, including a switch to or from empty text, resets the model, so views
    // drop their selections, and the watch moves with it.
    if (folder != m_folder) {
        beginResetModel();
        m_folder = folder;
        m_entries = std::move(fresh);
        endResetModel();
        // The old watch goes before the new one is added, so at most the current folder is
        // watched.
        if (!m_watcher.directories().isEmpty())
            m_watcher.removePaths(m_watcher.directories());
        // A missing or empty path is not watched; a later Fill of the same folder adds the watch
        // once the folder exists.
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            m_watcher.addPath(folder);
        return;
    }
    // A folder removed and made again is no longer watched.
    if (!m_watcher.directories().contains(folder) && QFileInfo(folder).isDir())
        m_watcher.addPath(folder);

    // Maps each name in the new read to its index there; names in one folder are unique, so each
    // key appears once.
    QHash<QString, qsizetype> freshRow;
    for (qsizetype i = 0; i < fresh.size(); ++i)
        freshRow.insert(fresh[i].name, i);

    // Rows that went, in runs, from the end so the row numbers stay right.
    for (qsizetype row = m_entries.size() - 1; row >= 0; --row) {
        if (freshRow.contains(m_entries[row].name))
            continue;
        // Example: old rows a, b, c, d with b and c gone: at row 2 first walks back to 1, rows 1
        // to 2 go in one signal, row is set to 1 and the loop goes on at 0.
        qsizetype first = row;
        while (first > 0 && !freshRow.contains(m_entries[first - 1].name))
            --first;
        beginRemoveRows(QModelIndex(), int(first), int(row));
        m_entries.remove(first, row - first + 1);
        endRemoveRows();
        row = first;
    }

    // Collects the names of the rows that stayed, so the pass below can tell which fresh entries
    // are new.
    QSet<QString> known;
    for (qsizetype row = 0; row < m_entries.size(); ++row) {
        known.insert(m_entries[row].name);
        const Entry& now = fresh[freshRow.value(m_entries[row].name)];
        // Compares every field, so a new size or modification time repaints the whole row without
        // moving it.
        if (!(now == m_entries[row])) {
            m_entries[row] = now;
            emit dataChanged(index(int(row), 0), index(int(row), ColumnCount - 1));
        }
    }

    QVector<Entry> added;
    for (const Entry& e : fresh) {
        if (!known.contains(e.name))
            added << e;
    }
    if (!added.isEmpty()) {
        // New names are appended after the existing rows, in read order; SortKeyRole supplies the
        // values for any sorting.
        const int first = int(m_entries.size());
        beginInsertRows(QModelIndex(), first, first + int(added.size()) - 1);
        m_entries += added;
        endInsertRows();
    }
}

QString FolderListModel::FilePath(int row) const
{
    // An out-of-range row gives empty text, which callers can test for.
    if (row < 0 || row >= m_entries.size())
        return {};
    return QDir(m_folder).filePath(m_entries[row].name);
}

int FolderListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

int FolderListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

// Cached by lower-cased suffix, so every file with the same suffix, and every file without one,
// shows the text found for the first of them.
QString FolderListModel::TypeText(const Entry& entry) const
{
    if (entry.isFolder)
        return LangString("Main", "ListTypeFolder", "Dateiordner");
    const QString suffix = QFileInfo(entry.name).suffix().toLower();
    auto it = m_typeCache.constFind(suffix);
    if (it != m_typeCache.constEnd())
        return *it;
    // The name decides, as in a file manager; reading every file's content
    // would make large folders slow.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(entry.name, QMimeDatabase::MatchExtension);
    const QString text = type.comment();
    m_typeCache.insert(suffix, text);
    return text;
}

QIcon FolderListModel::Icon(const Entry& entry) const
{
    if (entry.isFolder)
        return m_iconProvider.icon(QAbstractFileIconProvider::Folder);
    const QString suffix = QFileInfo(entry.name).suffix().toLower();
    auto it = m_iconCache.constFind(suffix);
    if (it != m_iconCache.constEnd())
        return *it;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(entry.name, QMimeDatabase::MatchExtension);
    // Falls back from the type's own icon name to its generic icon name and then to the provider's
    // plain file icon.
    const QIcon icon =
        QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(),
                                                           m_iconProvider.icon(QAbstractFileIconProvider::File)));
    m_iconCache.insert(suffix, icon);
    return icon;
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end answer nothing, which covers an index held across a Fill that shrank the
    // list.
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const Entry& e = m_entries[index.row()];
    switch (role) {
    case FilePathRole: return FilePath(index.row());
    case FileNameRole: return e.name;
    case IsFolderRole: return e.isFolder;
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case NameColumn: return e.name;
        case SizeColumn:
            // The traditional format uses powers of 1024 with one decimal: in an English locale
            // 1536 bytes show as 1.5 KB.
            return e.isFolder ? QString() : QLocale().formattedDataSize(e.size, 1, QLocale::DataSizeTraditionalFormat);
        case TypeColumn: return TypeText(e);
        case ModifiedColumn: return QLocale().toString(e.modified, QLocale::ShortFormat);
        }
        break;
    // Raw values for sorting: size as a number and date as QDateTime, so both order by value and
    // not by their formatted text; folders sort as size 0.
    case SortKeyRole:
        switch (index.column()) {
        case NameColumn: return e.name;
        case SizeColumn: return QVariant::fromValue<qlonglong>(e.size);
        case TypeColumn: return TypeText(e);
        case ModifiedColumn: return e.modified;
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == NameColumn)
            return Icon(e);
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    return {};
}

QVariant FolderListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    // The size header is right-aligned like its cells; this is checked before the DisplayRole
    // filter below would reject the role.
    if (role == Qt::TextAlignmentRole && section == SizeColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn: return LangString("Main", "ListColName", "Name");
    case SizeColumn: return LangString("Main", "ListColSize", "Größe");
    case TypeColumn: return LangString("Main", "ListColType", "Typ");
    case ModifiedColumn: return LangString("Main", "ListColModified", "Änderungsdatum");
    }
    return {};
}

Qt::ItemFlags FolderListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only the name column is editable; setData turns the edit into a rename on disk.
    if (index.isValid() && index.column() == NameColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool FolderListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != NameColumn || index.row() >= m_entries.size())
        return false;
    const QString newName = value.toString();
    Entry& e = m_entries[index.row()];
    // An unchanged name counts as success without touching the disk.
    if (newName == e.name)
        return true;
    // Rejects empty text and names that would leave the folder or point at it or its parent.
    if (newName.isEmpty() || newName.contains(QLatin1Char('/')) || newName == QLatin1String(".")
        || newName == QLatin1String(".."))
        return false;
    QDir folder(m_folder);
    // Renaming never replaces another file.
    if (QFileInfo::exists(folder.filePath(newName)) || QFileInfo(folder.filePath(newName)).isSymLink())
        return false;
    // Renames relative to the current folder; on failure the row stays unchanged and the edit is
    // refused.
    if (!folder.rename(e.name, newName))
        return false;
    const QFileInfo info(folder.filePath(newName));
    e.name = newName;
    // Only name and modification time are refreshed; size and folder flag carry over, and the row
    // keeps its position.
    e.modified = info.lastModified();
    // The whole row is signalled because the type and icon columns follow from the new suffix.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}
