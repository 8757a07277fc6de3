/*
 * Parses a cabinet file's header, folder table and file entries from its little-endian bytes into
 * a CabinetDirectory. It also rounds times to DOS precision and runs external programs for tests.
 * Read returns valid false if the file cannot be opened, is shorter than 36 bytes, lacks "MSCF",
 * or has an entry running past the data; entries read before that point stay in the result.
 */
#include "CabinetReader.h"

#include <QFile>
#include <QProcess>

namespace {

// Low byte first: the bytes 0x34, 0x12 give 0x1234.
quint16 U16(const QByteArray& d, qsizetype at) { return quint16(quint8(d[at]) | quint8(d[at + 1]) << 8); }

quint32 U32(const QByteArray& d, qsizetype at) { return quint32(U16(d, at)) | quint32(U16(d, at + 2)) << 16; }

}  // namespace

QDateTime DosRounded(const QDateTime& t)
{
    const QTime time = t.time();
    // Drops an odd second and the milliseconds: 13:45:31.700 becomes 13:45:30.
    return QDateTime(t.date(), QTime(time.hour(), time.minute(), time.second() - time.second() % 2));
}

QDateTime CabinetDirectory::File::Modified() const
{
    // Date 20527: 20527>>9 = 40 gives 2020, (20527>>5)&15 = 1 gives January, 20527&31 = 15 gives
    // the 15th.
    const QDate d(1980 + (date >> 9), (date >> 5) & 0x0f, date & 0x1f);
    const QTime t(time >> 11, (time >> 5) & 0x3f, (time & 0x1f) * 2);
    return QDateTime(d, t);
}

CabinetDirectory CabinetDirectory::Read(const QString& path)
{
    CabinetDirectory cab;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return cab;
    const QByteArray d = f.readAll();
    if (d.size() < 36 || !d.startsWith("MSCF"))
        return cab;
    cab.cabinetSize = U32(d, 8);
    const quint32 firstFile = U32(d, 16);
    cab.versionMinor = quint8(d[24]);
    cab.versionMajor = quint8(d[25]);
    const quint16 folders = U16(d, 26);
    const quint16 files = U16(d, 28);
    cab.flags = U16(d, 30);
    cab.setId = U16(d, 32);
    cab.cabinetIndex = U16(d, 34);
    qsizetype at = 36;
    for (int i = 0; i < folders; ++i, at += 8) {
        if (at + 8 > d.size())
            return cab;
        cab.folders.append(Folder{U32(d, at), U16(d, at + 4), U16(d, at + 6)});
    }
    // File entries are read from the offset stored in the header, not from the end of the folder
    // table.
    at = firstFile;
    for (int i = 0; i < files; ++i) {
        if (at + 16 > d.size())
            return cab;
        File file;
        file.size = U32(d, at);
        file.offset = U32(d, at + 4);
        file.folder = U16(d, at + 8);
        file.date = U16(d, at + 10);
        file.time = U16(d, at + 12);
        file.attributes = U16(d, at + 14);
        // Each name ends at a NUL after the 16 fixed bytes; the next entry starts right after that
        // NUL.
        const qsizetype end = d.indexOf('\0', at + 16);
        if (end < 0)
            return cab;
        file.name = d.mid(at + 16, end - at - 16);
        cab.files.append(file);
        at = end + 1;
    }
    cab.valid = true;
    return cab;
}

int RunTool(const QString& program, const QStringList& arguments, QByteArray* output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(10000))
        return -1;
    p.waitForFinished(120000);
    if (output)
        *output = p.readAll();
    // Also -1 when the program did not exit normally, so a crash is never mistaken for an exit
    // code.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
