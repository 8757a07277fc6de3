#include "core/OwnFiles.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Key = std::pair<quint64, quint64>;  // device, inode

QMutex& RegistryLock()
{
    static QMutex lock;
    return lock;
}

QSet<Key>& Registry()
{
    static QSet<Key> made;
    return made;
}

Key KeyOf(const struct stat& st) { return {quint64(st.st_dev), quint64(st.st_ino)}; }

void Remember(const struct stat& st)
{
    QMutexLocker locker(&RegistryLock());
    Registry().insert(KeyOf(st));
}

void Forget(const struct stat& st)
{
    QMutexLocker locker(&RegistryLock());
    Registry().remove(KeyOf(st));
}

bool Known(const struct stat& st)
{
    QMutexLocker locker(&RegistryLock());
    return Registry().contains(KeyOf(st));
}

QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

void SetError(QString* error, int code)
{
    if (error)
        *error = ErrorText(code);
}

// Removes everything inside the open folder dir; links and files are
// unlinked themselves, folders emptied the same way first.
void EmptyFolder(int dir)
{
    const int listFd = ::dup(dir);
    if (listFd < 0)
        return;
    DIR* list = ::fdopendir(listFd);
    if (!list) {
        ::close(listFd);
        return;
    }
    while (const dirent* entry = ::readdir(list)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st {};
        if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const int inner = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner >= 0) {
                EmptyFolder(inner);
                ::close(inner);
            }
            ::unlinkat(dir, name, AT_REMOVEDIR);
        } else {
            ::unlinkat(dir, name, 0);
        }
    }
    ::closedir(list);
}

}  // namespace

namespace {

// 0, or the error that kept path from being created.
int CreateNew(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    struct stat st {};
    const int code = ::fstat(fd, &st) == 0 ? 0 : errno;
    // The mode is the user's alone whatever the umask says.
    ::fchmod(fd, 0600);
    ::close(fd);
    if (code != 0) {
        ::unlink(name.constData());
        return code;
    }
    Remember(st);
    return 0;
}

}  // namespace

bool CreateOwnFile(const QString& path, QString* error)
{
    const int code = CreateNew(path);
    if (code != 0)
        SetError(error, code);
    return code == 0;
}

QString CreateOwnFileFreeName(const QString& stem, const QString& suffix, QString* error)
{
    for (int n = 0; n < 100; ++n) {
        const QString candidate = stem + (n == 0 ? QString() : QStringLiteral("~%1").arg(n)) + suffix;
        const int code = CreateNew(candidate);
        if (code == 0)
            return candidate;
        SetError(error, code);
        // Only a taken name is worth another try; a folder that refuses
        // refuses every name.
        if (code != EEXIST && code != ELOOP)
            return QString();
    }
    return QString();
}

QString CreateOwnTempFolder(const QString& parent, const QString& prefix, QString* error)
{
    QString base = parent;
    if (!base.endsWith('/'))
        base += '/';
    QByteArray pattern = QFile::encodeName(base + prefix) + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        SetError(error, errno);
        return QString();
    }
    struct stat st {};
    if (::lstat(pattern.constData(), &st) != 0) {
        SetError(error, errno);
        return QString();
    }
    Remember(st);
    return QFile::decodeName(pattern);
}

bool IsOwnFile(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISLNK(st.st_mode) && Known(st);
}

bool RemoveOwnFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode) || !Known(st))
        return false;
    if (::unlink(name.constData()) != 0)
        return false;
    Forget(st);
    return true;
}

bool RemoveOwnFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int dir = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return false;
    struct stat st {};
    if (::fstat(dir, &st) != 0 || !Known(st)) {
        ::close(dir);
        return false;
    }
    EmptyFolder(dir);
    ::close(dir);
    // The name still leads to the folder that was emptied (rmdir never
    // follows a link); anything else under it stays.
    struct stat now {};
    if (::lstat(name.constData(), &now) != 0 || KeyOf(now) != KeyOf(st) || ::rmdir(name.constData()) != 0)
        return false;
    Forget(st);
    return true;
}
