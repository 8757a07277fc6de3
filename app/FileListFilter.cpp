/*
 * Decides which entries of a folder the file list shows and in what order. FileListFilter passes
 * each source row through VirtualExplorerListviewEnumFolder together with the Word generation the
 * browser last set, which comes from RegisteredWordGeneration on every list fill. Rows are sorted
 * by the model's sort key, with folders ahead of files and a name comparison to break ties.
 */
#include "app/FileListFilter.h"

#include "app/FolderListModel.h"
#include "support/OfficeDetection.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>

int RegisteredWordGeneration()
{
    // A version text that is no number names no Word the program knows; the
    // list then simply shows no Word documents instead of failing to fill.
    try {
        return GetOfficeVersion(QStringLiteral("Word"));
    } catch (const std::exception&) {
        // Six lies outside the range 1 to 5 that VirtualExplorerListviewEnumFolder accepts for
        // Word documents.
        return 6;
    }
}

// The suffix is the text after the last dot, lowercased, so "scan.tar.PS" gives ".ps". A name
// without a dot gives an empty extension, which matches neither set. A folder is shown unless its
// name ends in .zip.
bool VirtualExplorerListviewEnumFolder(const QString& name, bool isFolder, int wordGeneration)
{
    // Everything the conversion run takes (PostScript, pictures), plus what
    // the list offers to show or open (PDF, TIFF, PCX, shortcuts).
    static const QSet<QString> alwaysShown{
        QStringLiteral(".pdf"), QStringLiteral(".lnk"),  QStringLiteral(".ps"),   QStringLiteral(".prn"),
        QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".bmp"),  QStringLiteral(".png"),
        QStringLiteral(".gif"), QStringLiteral(".tif"),  QStringLiteral(".tiff"), QStringLiteral(".pcx"),
    };
    static const QSet<QString> wordDocuments{
        QStringLiteral(".doc"),  QStringLiteral(".dot"),  QStringLiteral(".rtf"),  QStringLiteral(".docx"),
        QStringLiteral(".docm"), QStringLiteral(".dotx"), QStringLiteral(".dotm"),
    };
    const QString suffix = QFileInfo(name).suffix();
    const QString ext = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toLower();
    if (alwaysShown.contains(ext))
        return true;
    // Word types are shown only for generations 1 to 5.
    if (wordGeneration >= 1 && wordGeneration <= 5 && wordDocuments.contains(ext))
        return true;
    return isFolder && ext != QLatin1String(".zip");
}

FileListFilter::FileListFilter(QObject* parent) : QSortFilterProxyModel(parent)
{
    // Numeric mode sorts "file9" before "file10".
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    // With dynamic sorting, rows whose data changes are sorted again and the order is kept.
    setSortRole(FolderListModel::SortKeyRole);
    setDynamicSortFilter(true);
}

void FileListFilter::SetWordGeneration(int generation)
{
    // Returning early avoids refiltering on every fill when the generation is unchanged.
    if (generation == m_wordGeneration)
        return;
    m_wordGeneration = generation;
    invalidateFilter();
}

bool FileListFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // The name and folder roles are read from column 0 of the source row.
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return VirtualExplorerListviewEnumFolder(index.data(FolderListModel::FileNameRole).toString(),
                                             index.data(FolderListModel::IsFolderRole).toBool(), m_wordGeneration);
}

// In an ascending sort folders come before files. Qt inverts the comparison for a descending sort,
// so folders then come last.
bool FileListFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const bool leftFolder = left.data(FolderListModel::IsFolderRole).toBool();
    const bool rightFolder = right.data(FolderListModel::IsFolderRole).toBool();
    if (leftFolder != rightFolder)
        return leftFolder;
    const QVariant a = left.data(FolderListModel::SortKeyRole);
    const QVariant b = right.data(FolderListModel::SortKeyRole);
    int order = 0;
    // The comparison is chosen by the type of the left key: whole numbers, date-times, and
    // otherwise text through the collator.
    if (a.typeId() == QMetaType::LongLong)
        order = a.toLongLong() < b.toLongLong() ? -1 : (a.toLongLong() > b.toLongLong() ? 1 : 0);
    else if (a.typeId() == QMetaType::QDateTime)
        order = a.toDateTime() < b.toDateTime() ? -1 : (a.toDateTime() > b.toDateTime() ? 1 : 0);
    else
        order = m_collator.compare(a.toString(), b.toString());
    if (order != 0)
        return order < 0;
    // Equal keys keep a stable, name-based order.
    return m_collator.compare(left.data(FolderListModel::FileNameRole).toString(),
                              right.data(FolderListModel::FileNameRole).toString())
           < 0;
}
