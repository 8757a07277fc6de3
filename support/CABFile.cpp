/*
 * Writes a cabinet archive from the files listed in a TCABFile. Build maps the chosen compression
 * type to stored or MSZIP and feeds each entry to a CabinetWriter. The writer reads each source in
 * chunks and cuts the current folder's stream into 32768-byte blocks. It compresses each block on
 * its own and appends checksum, sizes and data to a temporary file. A folder closes once its
 * compressed data reaches TCABFile::kFolderThreshold, and the next file opens a new one. Write
 * builds the header, folder table and file table, whose size is known only at the end, and copies
 * them with the stored blocks into the target through QSaveFile.
 */
#include "support/CABFile.h"

#include "core/MessageDlg.h"
#include "platform/FileSystem.h"
#include "platform/SystemPaths.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <memory>
#include <vector>

#include <zlib.h>

namespace {

// Cabinet error numbers.
enum : int {
    // Each value selects the message of the same number in ECABFileError::MessageFor.
    kErrOpenSource = 1,
    kErrReadSource = 2,
    kErrMemory = 3,
    kErrTempFile = 4,
    kErrCompressionType = 5,
    kErrCabinetFile = 6,
    kErrCompress = 8,
};

// Every data block holds at most this much of the folder's uncompressed stream.
constexpr int kBlockSize = 32768;
// An MSZIP block may not grow beyond this ("CK" and the deflate data).
constexpr int kMaxMszipBlock = kBlockSize + 12;

// These are the fixed sizes of the header without reserved areas, of one folder entry, and of a
// file entry before its name. Write adds them up to find where the block data starts.
constexpr int kHeaderSize = 36;
constexpr int kFolderSize = 8;
constexpr int kFileFixedSize = 16;

constexpr uint16_t kCompressNone = 0;
constexpr uint16_t kCompressMszip = 1;

constexpr uint16_t kAttrMask = 0x27;  // read-only, hidden, system, archive
constexpr uint16_t kAttrReadOnly = 0x01;
constexpr uint16_t kAttrHidden = 0x02;
constexpr uint16_t kAttrArchive = 0x20;
// Set for a file whose name has any non-ASCII character, since names are stored as UTF-8.
constexpr uint16_t kAttrNameIsUtf8 = 0x80;

// Cabinet fields are little-endian, so Put16(0x1234) appends 0x34 and then 0x12; Put32 does the
// same over four bytes.
void Put16(QByteArray& out, uint16_t v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void Put32(QByteArray& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

// The cabinet checksum: the data taken as little-endian 32-bit words, all
// XORed into the seed; the last one to three bytes form a final word with
// the first of them in the highest position.
uint32_t Checksum(const uint8_t* p, size_t n, uint32_t seed)
{
    uint32_t sum = seed;
    size_t words = n / 4;
    while (words-- > 0) {
        sum ^= uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        p += 4;
    }
    // With seven bytes, the first four form one word, and the remaining bytes b4, b5 and b6 form
    // b4<<16 | b5<<8 | b6.
    uint32_t tail = 0;
    switch (n % 4) {
    case 3: tail |= uint32_t(*p++) << 16; [[fallthrough]];
    case 2: tail |= uint32_t(*p++) << 8; [[fallthrough]];
    case 1: tail |= uint32_t(*p++); break;
    default: break;
    }
    return sum ^ tail;
}

// A failing file operation is shown to the user with the system's own
// words before the cabinet gives up.
void ShowFileError(const QString& text) { MessageDlg(QStringLiteral("Error"), text, mtWarning, MsgButtons({mbOK})); }

// DOS date and time of a moment, in local time; moments outside the DOS
// range are clamped to its ends.
void DosDateTime(const QDateTime& when, uint16_t& date, uint16_t& time)
{
    const QDateTime local = when.toLocalTime();
    const QDate day = local.date();
    const QTime clock = local.time();
    const int year = day.year();
    if (year < 1980) {
        // Moments before 1980 become the smallest DOS value: year offset 0, month 1, day 1,
        // midnight.
        date = (1 << 5) | 1;
        time = 0;
        return;
    }
    if (year > 2107) {
        // 127 is the largest year offset that fits in seven bits, and a time field of 29 stands
        // for 58 seconds.
        date = uint16_t((127 << 9) | (12 << 5) | 31);
        time = uint16_t((23 << 11) | (59 << 5) | 29);
        return;
    }
    // The date holds year minus 1980 in bits 9 to 15, the month in bits 5 to 8 and the day in bits
    // 0 to 4. The time holds hours in bits 11 to 15, minutes in bits 5 to 10 and seconds halved in
    // bits 0 to 4. So 1990 gives a year field of 10, and 59 seconds give 29.
    date = uint16_t(((year - 1980) << 9) | (day.month() << 5) | day.day());
    time = uint16_t((clock.hour() << 11) | (clock.minute() << 5) | (clock.second() / 2));
}

// dataOffset is counted from the start of the temporary store and is shifted by dataStart in
// Write. compressedBytes counts only block data, not the eight-byte block headers.
struct FolderRecord {
    uint16_t compression = kCompressMszip;
    qint64 dataOffset = 0;  // where its first block starts in the block store
    uint32_t blocks = 0;
    qint64 compressedBytes = 0;
    qint64 uncompressedBytes = 0;
};

// offsetInFolder is where the file starts in its folder's uncompressed stream.
struct FileRecord {
    uint32_t size = 0;
    uint32_t offsetInFolder = 0;
    uint16_t folder = 0;
    uint16_t date = 0;
    uint16_t time = 0;
    uint16_t attributes = 0;
    QByteArray name;
};

class ZStream {
public:
    explicit ZStream(int level)
    {
        // Negative window bits give raw deflate without a zlib header or trailer, which is what
        // follows the "CK" of an MSZIP block.
        if (deflateInit2(&m_stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw ECABFileError(kErrMemory);
    }
    ~ZStream() { deflateEnd(&m_stream); }
    ZStream(const ZStream&) = delete;
    ZStream& operator=(const ZStream&) = delete;

    // One MSZIP block: "CK" and a complete raw deflate stream of data.
    QByteArray Block(const QByteArray& data)
    {
        // The reset gives every block a fresh deflate stream with no history from earlier blocks.
        if (deflateReset(&m_stream) != Z_OK)
            throw ECABFileError(kErrCompress);
        // deflateBound is the largest output this input can need, so one Z_FINISH call is expected
        // to end the stream; any other result counts as a compression failure.
        QByteArray out(2 + int(deflateBound(&m_stream, uLong(data.size()))), Qt::Uninitialized);
        out[0] = 'C';
        out[1] = 'K';
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        m_stream.avail_in = uInt(data.size());
        m_stream.next_out = reinterpret_cast<Bytef*>(out.data() + 2);
        m_stream.avail_out = uInt(out.size() - 2);
        if (deflate(&m_stream, Z_FINISH) != Z_STREAM_END)
            throw ECABFileError(kErrCompress);
        // Drops the unused room, leaving "CK" and the compressed bytes.
        out.truncate(out.size() - int(m_stream.avail_out));
        return out;
    }

private:
    z_stream m_stream{};
};

class CabinetWriter {
public:
    explicit CabinetWriter(uint16_t compression) : m_compression(compression)
    {
        // Blocks wait in a temporary file because the header's size is unknown until every file
        // has been added.
        m_store.setFileTemplate(platform::TempFolder() + QStringLiteral("CABXXXXXX"));
        if (!m_store.open())
            throw ECABFileError(kErrTempFile);
        if (compression == kCompressMszip) {
            // The level-0 stream is the fallback for blocks that the default level would make
            // larger.
            m_deflate = std::make_unique<ZStream>(Z_DEFAULT_COMPRESSION);
            m_store0 = std::make_unique<ZStream>(Z_NO_COMPRESSION);
        }
    }

    void AddFile(const QString& path, const QString& nameInCabinet)
    {
        // The file count must fit the 16-bit field in the header.
        if (m_files.size() >= 0xFFFF)
            throw ECABFileError(kErrCabinetFile);
        // The first file, or the first file after a folder has closed, opens a new folder.
        if (m_folders.empty() || m_folderClosed)
            StartFolder();

        platform::FileReader source;
        if (!source.Open(path))
            throw ECABFileError(kErrOpenSource);

        FileRecord file;
        file.folder = uint16_t(m_folders.size() - 1);
        // Files share blocks, so a file can start partway into a block that is still pending.
        file.offsetInFolder = uint32_t(m_folders.back().uncompressedBytes);
        DosDateTime(source.Modified(), file.date, file.time);
        uint16_t attributes = kAttrArchive;
        // Attributes come from the source: archive always, read-only when the owner may not write,
        // and hidden for names that start with a dot.
        if (!source.OwnerMayWrite())
            attributes |= kAttrReadOnly;
        if (QFileInfo(path).fileName().startsWith('.'))
            attributes |= kAttrHidden;
        file.attributes = attributes & kAttrMask;
        file.name = nameInCabinet.toUtf8();
        // UTF-8 bytes equal UTF-16 units only for ASCII: "ä.txt" gives 6 bytes for 5 units, which
        // sets the UTF-8 flag.
        if (file.name.size() != nameInCabinet.size())  // not plain ASCII
            file.attributes |= kAttrNameIsUtf8;

        qint64 total = 0;
        char buffer[65536];
        for (;;) {
            const qint64 n = source.Read(buffer, sizeof buffer);
            if (n < 0) {
                ShowFileError(source.ErrorText());
                throw ECABFileError(kErrReadSource);
            }
            if (n == 0)
                break;
            total += n;
            if (total + m_folders.back().uncompressedBytes > 0x7FFF8000LL)
                throw ECABFileError(kErrCabinetFile);
            Append(buffer, qsizetype(n));
        }
        if (!source.Close()) {
            ShowFileError(source.ErrorText());
            throw ECABFileError(kErrReadSource);
        }
        file.size = uint32_t(total);
        m_files.push_back(file);

        // A folder that has grown past the threshold is closed; the next
        // file starts a new one.
        if (m_folders.back().compressedBytes >= qint64(TCABFile::kFolderThreshold))
            EndFolder();
    }

    void Write(const QString& target)
    {
        // A folder that is still open gets its partial last block written before any sizes are
        // computed.
        if (!m_folders.empty() && !m_folderClosed)
            EndFolder();

        qint64 filesSize = 0;
        for (const FileRecord& f : m_files)
            filesSize += kFileFixedSize + f.name.size() + 1;
        // For example, one folder and one file named "a.txt" give 36 + 8 + (16 + 5 + 1) = 66, so
        // the first block starts at byte 66.
        const qint64 dataStart = kHeaderSize + qint64(m_folders.size()) * kFolderSize + filesSize;
        const qint64 cabinetSize = dataStart + m_store.size();
        if (cabinetSize > qint64(TCABFile::kMaxCabinetSize))
            throw ECABFileError(kErrCabinetFile);

        QByteArray head;
        head.reserve(int(dataStart));
        head.append("MSCF", 4);
        Put32(head, 0);
        Put32(head, uint32_t(cabinetSize));
        Put32(head, 0);
        Put32(head, uint32_t(kHeaderSize + m_folders.size() * kFolderSize));  // first file entry
        Put32(head, 0);
        head.append(char(3));  // format version 1.3
        head.append(char(1));
        Put16(head, uint16_t(m_folders.size()));
        Put16(head, uint16_t(m_files.size()));
        Put16(head, 0);  // no neighbouring cabinets, no reserved areas
        Put16(head, TCABFile::kSetId);
        Put16(head, TCABFile::kCabinetIndex);
        for (const FolderRecord& folder : m_folders) {
            // Block offsets within the store are shifted by the table size to become positions in
            // the cabinet.
            Put32(head, uint32_t(dataStart + folder.dataOffset));
            Put16(head, uint16_t(folder.blocks));
            Put16(head, folder.compression);
        }
        for (const FileRecord& f : m_files) {
            Put32(head, f.size);
            Put32(head, f.offsetInFolder);
            Put16(head, f.folder);
            Put16(head, f.date);
            Put16(head, f.time);
            Put16(head, f.attributes);
            head.append(f.name);
            head.append('\0');
        }

        // QSaveFile replaces the target only on commit, so after cancelWriting or any earlier
        // throw, an existing target keeps its old content.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly))
            throw ECABFileError(kErrCabinetFile);
        if (out.write(head) != head.size()) {
            ShowFileError(out.errorString());
            out.cancelWriting();
            throw ECABFileError(kErrCabinetFile);
        }
        if (!m_store.seek(0)) {
            ShowFileError(m_store.errorString());
            out.cancelWriting();
            throw ECABFileError(kErrTempFile);
        }
        while (!m_store.atEnd()) {
            // The stored blocks are copied in 1 MiB chunks, and an empty read before the end
            // counts as a failure.
            const QByteArray chunk = m_store.read(1 << 20);
            if (chunk.isEmpty()) {
                ShowFileError(m_store.errorString());
                out.cancelWriting();
                throw ECABFileError(kErrTempFile);
            }
            if (out.write(chunk) != chunk.size()) {
                ShowFileError(out.errorString());
                out.cancelWriting();
                throw ECABFileError(kErrCabinetFile);
            }
        }
        if (!out.commit()) {
            ShowFileError(out.errorString());
            throw ECABFileError(kErrCabinetFile);
        }
    }

private:
    void StartFolder()
    {
        // The folder count must fit its 16-bit header field.
        if (m_folders.size() >= 0xFFFF)
            throw ECABFileError(kErrCabinetFile);
        FolderRecord folder;
        folder.compression = m_compression;
        // The store's present size is where this folder's first block will go.
        folder.dataOffset = m_store.size();
        m_folders.push_back(folder);
        m_folderClosed = false;
    }

    void EndFolder()
    {
        if (!m_pending.isEmpty())
            FlushBlock();
        m_folderClosed = true;
    }

    void Append(const char* data, qsizetype size)
    {
        while (size > 0) {
            // Fills the pending block up to 32768 bytes and flushes each full block. With 30000
            // bytes pending and 5000 new, 2768 are taken, the block is flushed, and 2232 remain
            // pending.
            const qsizetype take = std::min<qsizetype>(size, kBlockSize - m_pending.size());
            m_pending.append(data, take);
            data += take;
            size -= take;
            // This counts bytes when they are accepted, not when they are flushed, so the next
            // file's offset includes pending bytes.
            m_folders.back().uncompressedBytes += take;
            if (m_pending.size() == kBlockSize)
                FlushBlock();
        }
    }

    void FlushBlock()
    {
        FolderRecord& folder = m_folders.back();
        // The block count must fit the 16-bit field of the folder entry.
        if (folder.blocks >= 0xFFFF)
            throw ECABFileError(kErrCabinetFile);
        QByteArray data;
        if (m_compression == kCompressMszip) {
            data = m_deflate->Block(m_pending);
            // Data that does not shrink is stored instead; the block must
            // stay within the size every reader accepts.
            if (data.size() > kMaxMszipBlock)
                data = m_store0->Block(m_pending);
            // A block that is still over the limit when stored ends the cabinet with a compression
            // error.
            if (data.size() > kMaxMszipBlock)
                throw ECABFileError(kErrCompress);
        } else {
            data = m_pending;
        }

        QByteArray sizes;
        // Both sizes fit 16 bits because data is at most kMaxMszipBlock bytes and the pending
        // block at most kBlockSize.
        Put16(sizes, uint16_t(data.size()));
        Put16(sizes, uint16_t(m_pending.size()));
        // The checksum covers the data and then the four size bytes, seeded with the data sum, and
        // is stored in front of the sizes.
        const uint32_t dataSum = Checksum(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), 0);
        const uint32_t sum = Checksum(reinterpret_cast<const uint8_t*>(sizes.constData()), 4, dataSum);

        QByteArray record;
        Put32(record, sum);
        record.append(sizes);
        record.append(data);
        // Seeking to the end places each block record after the one before it.
        if (!m_store.seek(m_store.size()) || m_store.write(record) != record.size()) {
            ShowFileError(m_store.errorString());
            throw ECABFileError(kErrTempFile);
        }
        ++folder.blocks;
        folder.compressedBytes += data.size();
        m_pending.clear();
    }

    uint16_t m_compression;
    // QTemporaryFile removes the store when the writer is destroyed, including when it is left by
    // an exception.
    QTemporaryFile m_store;  // the data blocks until the cabinet is assembled
    std::unique_ptr<ZStream> m_deflate;
    std::unique_ptr<ZStream> m_store0;
    std::vector<FolderRecord> m_folders;
    std::vector<FileRecord> m_files;
    // Set by EndFolder and cleared by StartFolder; it tells AddFile to open a new folder.
    bool m_folderClosed = false;
    // Uncompressed bytes of the block being filled; it never grows past kBlockSize.
    QByteArray m_pending;
};

}  // namespace

// The message is fixed from the code when the error is made, and the code is also kept in m_code.
ECABFileError::ECABFileError(int code) : UniCodeException(MessageFor(code)), m_code(code) {}

QString ECABFileError::MessageFor(int code)
{
    switch (code) {
    case 0: return QStringLiteral("No error");
    case 1: return QStringLiteral("Failure opening file to be stored in cabinet");
    case 2: return QStringLiteral("Failure reading file to be stored in cabinet");
    case 3: return QStringLiteral("Insufficient memory in FCI");
    case 4: return QStringLiteral("Could not create a temporary file");
    case 5: return QStringLiteral("Unknown compression type");
    case 6: return QStringLiteral("Could not create cabinet file");
    case 7: return QStringLiteral("Client requested abort");
    case 8: return QStringLiteral("Failure compressing data");
    default: return QStringLiteral("Unknown error");
    }
}

TCABFileEntry& TCABFile::Add(const QString& name, const QString& relPath)
{
    Entries.append(TCABFileEntry{name, relPath});
    return Entries.last();
}

// Only the file-name part of Name is kept: Name "/x/a.png" with RelPath "docs/img" gives
// "docs\img\a.png", and an empty RelPath gives "a.png".
QString TCABFile::NameInCabinet(const TCABFileEntry& entry)
{
    const QString fileName = QFileInfo(entry.Name).fileName();
    if (entry.RelPath.isEmpty())
        return fileName;
    // Inside a cabinet folders are separated by backslashes.
    QString folder = entry.RelPath;
    folder.replace('/', '\\');
    if (!folder.endsWith('\\'))
        folder += '\\';
    return folder + fileName;
}

bool TCABFile::Build()
{
    // typNone stores blocks as they are and typMSZIP compresses them; any other type fails before
    // a temporary file is created.
    uint16_t compression = kCompressMszip;
    switch (CompressionType) {
    case typNone: compression = kCompressNone; break;
    case typMSZIP: compression = kCompressMszip; break;
    default: throw ECABFileError(kErrCompressionType);  // no LZX encoder here
    }

    // Entries go in list order, and the first failing one throws before Write is reached, so no
    // cabinet file is produced.
    CabinetWriter writer(compression);
    for (const TCABFileEntry& entry : Entries)
        writer.AddFile(entry.Name, NameInCabinet(entry));
    writer.Write(CABFile);
    // Failures come as exceptions, so whenever Build returns, it returns true.
    return true;
}
