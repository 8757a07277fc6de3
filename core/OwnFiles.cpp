/*
 * Creates files and folders through the platform layer and records each one's file id in a
 * process-wide set guarded by a mutex. The removal calls look up the id now found under the path
 * and act only when it is in the set. An id leaves the set only after a removal succeeds.
 */
#include "core/OwnFiles.h"

#include "platform/FileSystem.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace {

QMutex& RegistryLock()
{
    static QMutex lock;
    return lock;
}

// Keyed by file id rather than by path, so another entry later put under the same name does not
// match.
QSet<platform::FileId>& Registry()
{
    static QSet<platform::FileId> made;
    return made;
}

void Remember(const platform::FileId& id)
{
    QMutexLocker locker(&RegistryLock());
    Registry().insert(id);
}

void Forget(const platform::FileId& id)
{
    QMutexLocker locker(&RegistryLock());
    Registry().remove(id);
}

bool Known(const platform::FileId& id)
{
    QMutexLocker locker(&RegistryLock());
    return Registry().contains(id);
}

void SetError(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
}

platform::MadeEntry CreateNew(const QString& path)
{
    platform::MadeEntry made = platform::CreateNewFile(path);
    if (made.made)
        Remember(made.id);
    return made;
}

}  // namespace

bool CreateOwnFile(const QString& path, QString* error)
{
    const platform::MadeEntry made = CreateNew(path);
    if (!made.made)
        SetError(error, made.error);
    return made.made;
}

QString CreateOwnFileFreeName(const QString& stem, const QString& suffix, QString* error)
{
    // For stem "out" and suffix ".ps", the names tried are out.ps, out~1.ps, and so on up to
    // out~99.ps.
    for (int n = 0; n < 100; ++n) {
        const QString candidate = stem + (n == 0 ? QString() : QStringLiteral("~%1").arg(n)) + suffix;
        const platform::MadeEntry made = CreateNew(candidate);
        if (made.made)
            return candidate;
        SetError(error, made.error);
        // Only a taken name is worth another try; a folder that refuses
        // refuses every name.
        if (!made.nameTaken)
            return QString();
    }
    return QString();
}

QString CreateOwnTempFolder(const QString& parent, const QString& prefix, QString* error)
{
    QString base = parent;
    if (!base.endsWith('/'))
        base += '/';
    const platform::MadeEntry made = platform::CreateUniqueFolder(base + prefix);
    if (!made.made) {
        SetError(error, made.error);
        return QString();
    }
    Remember(made.id);
    return made.path;
}

bool IsOwnFile(const QString& path)
{
    const platform::Entry entry = platform::EntryAt(path);
    // A missing entry or a link is refused before the id lookup.
    return entry.kind != platform::EntryKind::Missing && entry.kind != platform::EntryKind::Link && Known(entry.id);
}

bool RemoveOwnFile(const QString& path)
{
    const platform::Entry entry = platform::EntryAt(path);
    // Forget runs only after the name is gone, so when removal fails the id stays known and a
    // later call can try again.
    if (entry.kind != platform::EntryKind::Other || !Known(entry.id))
        return false;
    if (!platform::RemoveName(path))
        return false;
    Forget(entry.id);
    return true;
}

bool RemoveOwnFolder(const QString& path)
{
    platform::FileId folder;
    // The callback records each id it is asked about; the last one recorded is the one forgotten
    // once the tree is removed.
    const bool removed = platform::RemoveFolderTree(path, [&folder](const platform::FileId& id) {
        folder = id;
        return Known(id);
    });
    if (removed)
        Forget(folder);
    return removed;
}
