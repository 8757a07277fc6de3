#pragma once

#include <QDateTime>
#include <QString>

// The few file-system operations the program needs beyond what Qt offers:
// symbolic links, folders that must belong to the user alone, and whether a
// file can be opened for writing.
namespace platform {

// Makes folder if it is missing (readable by the user alone). True when it
// is a real folder owned by the user running the program; a link in its
// place, or a folder of someone else's, gives false.
bool EnsurePrivateFolder(const QString& folder);

enum class LinkResult { Made, NameTaken, Failed };
// Makes a symbolic link named link that leads to target. An existing name is
// never replaced: it gives NameTaken.
LinkResult MakeSymbolicLink(const QString& target, const QString& link);

// Removes link if it is a symbolic link (never what it leads to, never a
// file or folder of that name).
void RemoveSymbolicLink(const QString& link);

// Removes folder if it is empty; a folder with anything in it stays.
void RemoveEmptyFolder(const QString& folder);

// A temporary folder whose path has no blank, for names that a command line
// cannot quote; no trailing delimiter.
QString BlankFreeTempFolder();

// Whether the existing regular file path can be opened for reading and
// writing just now (nothing else holds it locked, the file system is not
// read-only, the user may write it). The file is not changed.
bool CanOpenForWriting(const QString& path);

// A file opened for reading, with the facts of the opened file itself (not
// of whatever the name leads to a moment later). Any path the system opens
// for reading opens, a folder too: reading one then fails. Opening never
// waits: a FIFO without a writer opens at once (IsRegular tells it apart).
class FileReader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // False when the file cannot be opened or its facts cannot be read
    // (NotFound tells whether it does not exist at all).
    bool Open(const QString& path);
    bool NotFound() const { return m_notFound; }
    QDateTime Modified() const { return m_modified; }
    bool OwnerMayWrite() const { return m_ownerMayWrite; }
    // A plain file, rather than a folder, FIFO or device.
    bool IsRegular() const { return m_regular; }
    qint64 Size() const { return m_size; }
    // Up to size bytes; 0 at the end, -1 on failure (ErrorText says why).
    qint64 Read(char* buffer, qint64 size);
    // False when closing reports a failure (ErrorText says why).
    bool Close();
    QString ErrorText() const { return m_error; }

private:
    int m_fd = -1;
    QDateTime m_modified;
    bool m_ownerMayWrite = false;
    bool m_notFound = false;
    bool m_regular = false;
    qint64 m_size = 0;
    QString m_error;
};

}  // namespace platform
