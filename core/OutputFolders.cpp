/*
 * Checks which folders may take output and keeps the remembered folders newest first, with no two
 * entries that differ only in case.
 */
#include "core/OutputFolders.h"

#include "core/ProgramState.h"

#include <QDir>

bool IsLocalOutputFolder(const QString& folder)
{
    const bool network = folder.startsWith(QLatin1String("//")) || folder.startsWith(QLatin1String("\\\\"))
                         || folder.contains(QLatin1String("://"));
    return !network && QDir::isAbsolutePath(folder);
}

void RememberOutputFolder(QStringList& history, const QString& folder)
{
    history.prepend(folder);
    // Works back from the end so that removeAt never shifts an entry still to be checked; the
    // newly added folder at index 0 always stays. Example: [b, a, B] plus "A" gives [A, b].
    for (qsizetype i = history.size() - 1; i > 0; --i) {
        for (qsizetype j = 0; j < i; ++j) {
            if (history[j].compare(history[i], Qt::CaseInsensitive) == 0) {
                history.removeAt(i);
                break;
            }
        }
    }
    while (history.size() > ProgramState::kOutputDirHistoryMax)
        history.removeLast();
}
