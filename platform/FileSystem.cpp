#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool EnsurePrivateFolder(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    ::mkdir(name.constData(), 0700);
    struct stat st {};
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
    if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
        ::unlink(name.constData());
}

void RemoveEmptyFolder(const QString& folder) { ::rmdir(QFile::encodeName(folder).constData()); }

QString BlankFreeTempFolder()
{
    const QString temp = QDir::tempPath();
    return temp.contains(' ') ? QStringLiteral("/tmp") : temp;
}

bool CanOpenForWriting(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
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
    Close();
    // Without O_NONBLOCK, opening a FIFO waits for a writer for ever.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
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
    m_modified = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
    m_ownerMayWrite = (st.st_mode & S_IWUSR) != 0;
    m_regular = S_ISREG(st.st_mode);
    m_size = qint64(st.st_size);
    return true;
}

qint64 FileReader::Read(char* buffer, qint64 size)
{
    for (;;) {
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
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        m_error = qt_error_string(errno);
        return false;
    }
    return true;
}

}  // namespace platform
