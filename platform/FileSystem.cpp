/*
 * Wraps POSIX calls for the few jobs Qt's file classes do not cover. The names of links are never
 * followed: lstat, O_NOFOLLOW, O_EXCL and descriptor-relative calls work on the name itself. A
 * FileId built from device and inode lets callers check that a name still leads to the same object
 * between two steps, as RemoveFolderTree does before rmdir. ProcessNamePrefix and
 * RemoveLeftoversOfEndedProcesses work as a pair: names carry the process id, and a later run
 * deletes those whose process has gone. FileReader holds one raw descriptor and records its facts
 * with fstat at open time.
 */
#include "platform/FileSystem.h"

#include "platform/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The C library's message text, decoded with the local 8-bit encoding.
QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

FileId IdOf(const struct stat& st) { return {quint64(st.st_dev), quint64(st.st_ino)}; }

// Removes everything inside the open folder dir; links and files are
// unlinked themselves, folders emptied the same way first.
void EmptyFolder(int dir)
{
    // fdopendir takes over the descriptor it is given and closedir closes it, so it gets a copy.
    // dir itself stays open for fstatat and unlinkat, and the caller still closes it.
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
        // AT_SYMLINK_NOFOLLOW makes a link count as a non-folder, so the link itself is unlinked.
        // An entry that vanished after readdir is skipped.
        if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            // O_NOFOLLOW and O_DIRECTORY make the open fail if the entry became a link or a
            // non-folder after fstatat; nothing is then entered. Each level of nesting holds two
            // more descriptors.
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

Entry EntryAt(const QString& path)
{
    struct stat st {};
    // lstat describes the name itself. Any failure, not only a missing name, gives Missing with a
    // zero id.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    const EntryKind kind = S_ISLNK(st.st_mode)   ? EntryKind::Link
                           : S_ISDIR(st.st_mode) ? EntryKind::Folder
                                                 : EntryKind::Other;
    return {kind, IdOf(st)};
}

MadeEntry CreateNewFile(const QString& path, QFile* file)
{
    MadeEntry result;
    result.path = path;
    const QByteArray name = QFile::encodeName(path);
    // With O_CREAT and O_EXCL any existing name fails, even a link that leads nowhere, so nothing
    // already there is opened.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Only an existing name (EEXIST, or ELOOP for a link) marks the name as taken; other
        // errors would fail for any name.
        result.nameTaken = errno == EEXIST || errno == ELOOP;
        result.error = SystemReason(errno);
        return result;
    }
    struct stat st {};
    // errno is saved now, because the fchmod that follows may overwrite it.
    const int code = ::fstat(fd, &st) == 0 ? 0 : errno;
    // The mode is the user's alone whatever the umask says.
    ::fchmod(fd, 0600);
    if (code != 0)
        result.error = SystemReason(code);
    else if (file && !file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        result.error = file->errorString();
    if (!result.error.isEmpty() || !file)
        ::close(fd);
    if (!result.error.isEmpty()) {
        ::unlink(name.constData());
        return result;
    }
    result.made = true;
    result.id = IdOf(st);
    return result;
}

MadeEntry CreateUniqueFolder(const QString& pathPrefix)
{
    MadeEntry result;
    // mkdtemp replaces the six X characters in place and makes the folder with mode 0700.
    QByteArray pattern = QFile::encodeName(pathPrefix) + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        result.error = SystemReason(errno);
        return result;
    }
    struct stat st {};
    if (::lstat(pattern.constData(), &st) != 0) {
        result.error = SystemReason(errno);
        return result;
    }
    result.made = true;
    result.path = QFile::decodeName(pattern);
    result.id = IdOf(st);
    return result;
}

bool RemoveName(const QString& path) { return ::unlink(QFile::encodeName(path).constData()) == 0; }

bool RemoveFolderTree(const QString& folder, const std::function<bool(const FileId&)>& accept)
{
    const QByteArray name = QFile::encodeName(folder);
    // A link in folder's place makes this open fail, so the result is false and nothing is
    // touched.
    const int dir = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return false;
    struct stat st {};
    // accept sees the id before anything is removed, so a refusal leaves the tree whole.
    if (::fstat(dir, &st) != 0 || !accept(IdOf(st))) {
        ::close(dir);
        return false;
    }
    EmptyFolder(dir);
    ::close(dir);
    // The name still leads to the folder that was emptied (rmdir never
    // follows a link); anything else under it stays.
    struct stat now {};
    // rmdir fails when something is still inside, for example an entry added while emptying, and
    // the result is then false.
    return ::lstat(name.constData(), &now) == 0 && IdOf(now) == IdOf(st) && ::rmdir(name.constData()) == 0;
}

// For example, prefix "doc-" in process 4711 gives "doc-4711-".
QString ProcessNamePrefix(const QString& prefix) { return prefix + QString::number(::getpid()) + '-'; }

void RemoveLeftoversOfEndedProcesses(const QString& folder, const QString& prefix)
{
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({prefix + '*'}, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        // For example, with prefix "doc-", the name "doc-4711-a" gives rest "4711-a", dash at 4
        // and pid 4711. A name with no dash, or with the dash first, leaves isNumber false and is
        // skipped.
        const QString rest = name.mid(prefix.size());
        const qsizetype dash = rest.indexOf('-');
        bool isNumber = false;
        const qint64 pid = dash > 0 ? rest.left(dash).toLongLong(&isNumber) : 0;
        // The range is checked before the cast to pid_t, so a huge number cannot wrap to another
        // process's id.
        if (!isNumber || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid == ::getpid())
            continue;
        // Still running (or someone else's, which answers EPERM): left alone.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        const QString path = dir.filePath(name);
        // EntryAt does not follow links, so a link under such a name goes through RemoveName and
        // its target is kept.
        if (EntryAt(path).kind == EntryKind::Folder)
            RemoveFolderTree(path, [](const FileId&) { return true; });
        else
            RemoveName(path);
    }
}

void MakeFolderPrivate(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    auto refuse = [&folder](int error) { throw Failure(FailureKind::NotPrivate, folder, SystemReason(error)); };
    struct stat st {};
    // stat follows a link, so a link to a folder of the user's is accepted and the folder it leads
    // to is changed.
    if (::stat(name.constData(), &st) != 0)
        refuse(errno);
    if (!S_ISDIR(st.st_mode))
        refuse(ENOTDIR);
    // Compared with the effective user id, which decides who may chmod.
    if (st.st_uid != ::geteuid())
        refuse(EPERM);
    // Mask 077 covers the group and other bits. Mode 0755 becomes 0700, but 0500 already passes
    // and keeps its owner bits.
    if ((st.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        refuse(errno);
}

qint64 ReserveFileRoom(QFile& file, qint64 size)
{
    if (size <= 0)
        return 0;
    // FALLOC_FL_KEEP_SIZE is Linux-specific. Any failure, such as a file system without support or
    // a file that is not open, counts as nothing reserved.
    return ::fallocate(file.handle(), FALLOC_FL_KEEP_SIZE, 0, size) == 0 ? size : 0;
}

bool EnsurePrivateFolder(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    ::mkdir(name.constData(), 0700);
    struct stat st {};
    // lstat makes a link in the folder's place fail. Ownership is compared with the real user id.
    return ::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

LinkResult MakeSymbolicLink(const QString& target, const QString& link)
{
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0)
        return LinkResult::Made;
    return errno == EEXIST ? LinkResult::NameTaken : LinkResult::Failed;
}

void RemoveSymbolicLink(const QString& link)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(link);
    // Only a symbolic link is unlinked; any other entry under that name stays.
    if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
        ::unlink(name.constData());
}

void RemoveEmptyFolder(const QString& folder) { ::rmdir(QFile::encodeName(folder).constData()); }

QString BlankFreeTempFolder()
{
    const QString temp = QDir::tempPath();
    // The fallback is /tmp without checking that it exists.
    return temp.contains(' ') ? QStringLiteral("/tmp") : temp;
}

bool CanOpenForWriting(const QString& path)
{
    // QFileInfo::isFile follows links, so a link to a regular file passes.
    if (!QFileInfo(path).isFile())
        return false;
    // Opening O_RDWR without O_CREAT or O_TRUNC leaves the contents and the times as they were.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

FileReader::~FileReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileReader::Open(const QString& path)
{
    // Reopening first drops the earlier descriptor.
    Close();
    // Without O_NONBLOCK, opening a FIFO waits for a writer for ever.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // Reset on every Open, so it is false after a success.
    m_notFound = m_fd < 0 && errno == ENOENT;
    if (m_fd < 0) {
        m_error = qt_error_string(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        m_error = qt_error_string(errno);
        Close();
        return false;
    }
    // Whole seconds only; the nanosecond part is dropped.
    m_modified = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
    // Reads only the owner's write bit, not whether the running user may write the file.
    m_ownerMayWrite = (st.st_mode & S_IWUSR) != 0;
    m_regular = S_ISREG(st.st_mode);
    m_size = qint64(st.st_size);
    return true;
}

qint64 FileReader::Read(char* buffer, qint64 size)
{
    for (;;) {
        // A read interrupted by a signal is retried. On a FIFO with no data the non-blocking
        // descriptor fails with EAGAIN, which is reported as -1.
        const ssize_t n = ::read(m_fd, buffer, size_t(size));
        if (n >= 0)
            return qint64(n);
        if (errno != EINTR) {
            m_error = qt_error_string(errno);
            return -1;
        }
    }
}

bool FileReader::Close()
{
    if (m_fd < 0)
        return true;
    // m_fd is cleared before close, so a failing close is never tried again, not even by the
    // destructor.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        m_error = qt_error_string(errno);
        return false;
    }
    return true;
}

}  // namespace platform
