#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <functional>

class QFile;

// The few file-system operations the program needs beyond what Qt offers:
// symbolic links, folders that must belong to the user alone, files made new
// without ever following a link, and whether a file can be opened for
// writing.
namespace platform {

// Which file a name leads to: two names lead to the same file exactly when
// their ids are equal (while that file exists).
struct FileId {
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};
inline size_t qHash(const FileId& id, size_t seed = 0) { return qHashMulti(seed, id.device, id.inode); }

// What stands under a name. The last part of the name is never followed:
// a link is a Link, whatever it leads to (or if it leads nowhere).
enum class EntryKind { Missing, Link, Folder, Other };
struct Entry {
    EntryKind kind = EntryKind::Missing;
    FileId id;
};
Entry EntryAt(const QString& path);

// A file or folder made new, or why not.
struct MadeEntry {
    bool made = false;
    // Something already has the name (even a link leading nowhere): another
    // name may still work, where any other failure would fail for every name.
    bool nameTaken = false;
    QString path;
    FileId id;
    QString error;  // the system's reason when not made
};

// Makes path a new, empty file readable and writable by the user alone
// (mode 0600 whatever the umask). Anything under that name, even a link,
// keeps it from being made: nothing that lay there is opened or changed.
// With file given, file is opened on the new file for writing (and then
// owns it); without, the file is closed.
MadeEntry CreateNewFile(const QString& path, QFile* file = nullptr);

// Makes a new folder named pathPrefix + six random characters, readable by
// the user alone (mode 0700).
MadeEntry CreateUniqueFolder(const QString& pathPrefix);

// Removes the name path: a file, or a link itself (never what it leads
// to). False when it cannot (a folder never goes this way).
bool RemoveName(const QString& path);

// Removes folder with everything in it. Links in it are removed themselves,
// nothing they lead to is touched, and a link in folder's place is never
// followed (false). accept is asked with the id of the folder once it is
// open; false from it leaves everything as it is. The folder itself goes
// only when its name still leads to the folder that was emptied: true then.
bool RemoveFolderTree(const QString& folder, const std::function<bool(const FileId&)>& accept);

// The start of a name for a file or folder that belongs to this process's
// run: prefix, the process id and "-". What a run that was killed leaves
// under such names RemoveLeftoversOfEndedProcesses clears later.
QString ProcessNamePrefix(const QString& prefix);

// Removes what lies in folder under a name that ProcessNamePrefix(prefix)
// began for a process that no longer runs (files, links themselves, and
// folders with everything in them, never following a link). Names of this
// process and of running ones, and every other name, stay.
void RemoveLeftoversOfEndedProcesses(const QString& folder, const QString& prefix);

// Makes the existing folder readable by the user alone (mode 0700) unless
// it is already. Throws Failure (NotPrivate, with the system's reason) when
// folder is no folder, or one of someone else's, or its mode cannot be
// changed.
void MakeFolderPrivate(const QString& folder);

// Asks the file system to keep room for size bytes in the open file
// (without changing its length), so that writing that much need not claim
// room block by block. Returns the bytes kept: 0 where the file system
// cannot keep room ahead.
qint64 ReserveFileRoom(QFile& file, qint64 size);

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
