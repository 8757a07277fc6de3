#include "core/PathAliases.h"

#include "core/OwnFiles.h"
#include "core/Settings.h"
#include "platform/FileSystem.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

namespace {

struct Aliases {
    QString folder;
    QStringList links;
    int counter = 0;
};

Aliases& State()
{
    static Aliases aliases;
    return aliases;
}

// Conversions run side by side make and resolve aliases at once.
QRecursiveMutex& Lock()
{
    static QRecursiveMutex lock;
    return lock;
}

// A folder of its own for this process: made new, so that no folder someone
// prepared under a guessed name is ever used.
QString AliasFolder()
{
    Aliases& a = State();
    if (!a.folder.isEmpty())
        return a.folder;
    QString parent = GetDataFolder() + QStringLiteral("links");
    QString prefix = QStringLiteral("run-");
    if (parent.contains(' ')) {
        parent = platform::BlankFreeTempFolder();
        prefix = QStringLiteral("kalvinora-links-");
    } else if (!platform::EnsurePrivateFolder(parent)) {
        // The parent is only a shelf in the user's own data folder; a link
        // in its place is not used.
        return QString();
    }
    const QString folder = CreateOwnTempFolder(parent, prefix);
    if (folder.isEmpty())
        return QString();
    a.folder = folder + '/';
    return a.folder;
}

}  // namespace

QString MakePathAlias(const QString& target, const QString& suffix)
{
    const QMutexLocker locker(&Lock());
    const QString folder = AliasFolder();
    if (folder.isEmpty())
        return QString();
    Aliases& a = State();
    // A link is always made new: an existing name is never reused.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString alias = folder + QStringLiteral("p%1").arg(++a.counter) + suffix;
        const platform::LinkResult made = platform::MakeSymbolicLink(target, alias);
        if (made == platform::LinkResult::Made) {
            a.links << alias;
            return alias;
        }
        if (made != platform::LinkResult::NameTaken)
            return QString();
    }
    return QString();
}

QString UnaliasPath(const QString& path)
{
    const QMutexLocker locker(&Lock());
    const Aliases& a = State();
    if (a.folder.isEmpty() || !path.startsWith(a.folder))
        return path;
    const qsizetype slash = path.indexOf('/', a.folder.size());
    const QString alias = slash < 0 ? path : path.left(slash);
    if (!a.links.contains(alias))
        return path;
    const QString target = QFile::symLinkTarget(alias);
    if (target.isEmpty())
        return path;
    return slash < 0 ? target : target + path.mid(slash);
}

void RemovePathAlias(const QString& alias)
{
    const QMutexLocker locker(&Lock());
    Aliases& a = State();
    if (!a.links.removeOne(alias))
        return;
    platform::RemoveSymbolicLink(alias);
}

void ReleasePathAliases()
{
    const QMutexLocker locker(&Lock());
    Aliases& a = State();
    if (a.folder.isEmpty())
        return;
    for (const QString& alias : QStringList(a.links))
        RemovePathAlias(alias);
    // Only an empty folder goes: what someone else put there stays.
    platform::RemoveEmptyFolder(a.folder);
    a = Aliases();
}
