/*
 * Decides whether a file Ghostscript wrote is a complete output of its format. OutputProblem sends
 * a PDF to libqpdf through PdfProblem, and maps any other file into memory and hands its bytes to
 * the check for its format. Each check reads the header fields it needs and returns a short reason
 * in plain words, or an empty string when the file holds all it announces. A format without a
 * check passes once the file opens, maps and is not empty.
 */
#include "ghostscript/OutputCheck.h"

#include "core/ProgramState.h"
#include "platform/PdfDocument.h"

#include <QFile>
#include <QSet>

namespace {

// Little-endian reads with no bounds check: callers first make sure the header is long enough (54
// bytes for BMP, 128 for PCX).
quint32 Le32(const QByteArray& d, qsizetype at)
{
    return quint32(uchar(d[at])) | quint32(uchar(d[at + 1])) << 8 | quint32(uchar(d[at + 2])) << 16
           | quint32(uchar(d[at + 3])) << 24;
}
quint16 Le16(const QByteArray& d, qsizetype at) { return quint16(uchar(d[at]) | uchar(d[at + 1]) << 8); }

// Reads TIFF numbers in the byte order the file declares.
struct TiffReader {
    const QByteArray& d;
    // True for an "MM" file, whose numbers are stored high byte first.
    bool big;
    // Whether n bytes from offset at lie inside the file, summed in 64 bits so that a 32-bit
    // offset plus a length cannot wrap. U16 and U32 do not check, so every read must be covered by
    // an earlier Has.
    bool Has(quint64 at, quint64 n) const { return at + n <= quint64(d.size()); }
    quint16 U16(quint64 at) const
    {
        const uchar a = uchar(d[qsizetype(at)]), b = uchar(d[qsizetype(at + 1)]);
        return big ? quint16(a << 8 | b) : quint16(b << 8 | a);
    }
    quint32 U32(quint64 at) const
    {
        return big ? quint32(U16(at)) << 16 | U16(at + 2) : quint32(U16(at + 2)) << 16 | U16(at);
    }
};

// The values of one IFD entry (SHORT or LONG), or none when they lie
// outside the file.
bool TiffValues(const TiffReader& r, quint64 entry, QList<quint32>& out)
{
    // Entry layout: tag at 0, type at 2, count at 4, and at 8 either the values themselves or
    // their offset.
    const quint16 type = r.U16(entry + 2);
    const quint32 count = r.U32(entry + 4);
    // Only SHORT (2 bytes) and LONG (4 bytes) values are read; any other type, a count of 0 or
    // more than 2^24 values fails the entry.
    const quint64 size = type == 3 ? 2 : type == 4 ? 4 : 0;
    if (size == 0 || count == 0 || count > (1u << 24))
        return false;
    quint64 at = entry + 8;
    // Values that fit in the four bytes at entry + 8 stand there, and larger ones lie at the
    // offset stored there: two SHORTs (4 bytes) are inline, two LONGs (8 bytes) are not. The
    // inline case needs no check, as the caller has checked the whole entry.
    if (size * count > 4) {
        at = r.U32(entry + 8);
        if (!r.Has(at, size * count))
            return false;
    }
    // Values are appended, so out may already hold some.
    for (quint32 i = 0; i < count; ++i)
        out << (size == 2 ? r.U16(at + i * 2) : r.U32(at + i * 4));
    return true;
}

QString PdfProblem(const QString& path, const QByteArray& password)
{
    // libqpdf reads every object as a reader would; a cut-off file has no
    // cross-reference table or trailer to be found.
    const platform::PdfFacts facts = platform::InspectPdf(path, password);
    if (facts.opens)
        return QString();
    // The reason alone: the file is named by the caller, with the name the
    // user knows.
    QString reason = facts.problem;
    // Every copy of the path is cut from the message, then leading colons and blanks; when nothing
    // is left, a general reason stands in.
    reason.remove(path);
    while (reason.startsWith(':') || reason.startsWith(' '))
        reason.remove(0, 1);
    return reason.isEmpty() ? QStringLiteral("the PDF does not open") : reason;
}

}  // namespace

QString BmpProblem(const QByteArray& d)
{
    // 54 bytes cover the fields read below: pixel data offset at 10, width at 18, height at 22,
    // bits per pixel at 28.
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M')
        return QStringLiteral("no BMP header");
    const quint32 offset = Le32(d, 10);
    const qint32 width = qint32(Le32(d, 18));
    const qint32 height = qint32(Le32(d, 22));
    const quint16 bits = Le16(d, 28);
    if (width <= 0 || height == 0 || bits == 0)
        return QStringLiteral("no picture size in the BMP header");
    // Each row is padded to a multiple of 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 * 4 =
    // 12 bytes.
    const quint64 stride = (quint64(width) * bits + 31) / 32 * 4;
    // A negative height marks rows stored top-down; only its size counts here.
    const quint64 rows = quint64(height < 0 ? -qint64(height) : height);
    // The sum is taken in 64 bits, so a huge header cannot wrap round and pass.
    if (quint64(offset) + stride * rows > quint64(d.size()))
        return QStringLiteral("the BMP file ends before its last row");
    return QString();
}

QString JpegProblem(const QByteArray& d)
{
    // Only the start and end markers are looked at: a file cut off early lacks the final FF D9.
    if (d.size() < 4 || uchar(d[0]) != 0xFF || uchar(d[1]) != 0xD8)
        return QStringLiteral("no JPEG start marker");
    if (uchar(d[d.size() - 2]) != 0xFF || uchar(d[d.size() - 1]) != 0xD9)
        return QStringLiteral("the JPEG file has no end marker");
    return QString();
}

QString PcxProblem(const QByteArray& d)
{
    // Byte 0 must be 0x0A and byte 2, the encoding, 1 (run-length). The 128-byte header holds bits
    // per pixel at 3, the picture window at 4 to 11, planes at 65 and bytes per line at 66.
    if (d.size() < 128 || d[0] != 0x0A || d[2] != 1)
        return QStringLiteral("no PCX header");
    const int bits = uchar(d[3]);
    const int xmin = Le16(d, 4), ymin = Le16(d, 6), xmax = Le16(d, 8), ymax = Le16(d, 10);
    const int planes = uchar(d[65]);
    const int bytesPerLine = Le16(d, 66);
    if (xmax < xmin || ymax < ymin || planes == 0 || bytesPerLine == 0)
        return QStringLiteral("no picture size in the PCX header");
    // Every row of every plane must be there, run-length coded.
    qint64 needed = qint64(ymax - ymin + 1) * planes * bytesPerLine;
    // Decoding starts right after the header. Rows 0 to 9 with 1 plane of 80 bytes need 800
    // decoded bytes.
    qsizetype at = 128;
    while (needed > 0) {
        if (at >= d.size())
            return QStringLiteral("the PCX file ends before its last row");
        const uchar c = uchar(d[at++]);
        // A byte with both top bits set is a count (its low 6 bits) for the data byte that
        // follows; any other byte stands for itself. A run may overshoot the total, which also
        // ends the loop.
        if ((c & 0xC0) == 0xC0) {
            if (at >= d.size())
                return QStringLiteral("the PCX file ends before its last row");
            ++at;
            needed -= c & 0x3F;
        } else {
            --needed;
        }
    }
    // 256 colours: the palette follows the picture.
    if (bits == 8 && planes == 1 && (d.size() - at < 769 || d[d.size() - 769] != 0x0C))
        return QStringLiteral("the PCX file ends before its palette");
    // For 8 bits in one plane, at least 769 bytes must remain after the picture data, and the byte
    // 769 from the end must be 0x0C, the mark before the 768 palette bytes.
    return QString();
}

QString TiffProblem(const QByteArray& d)
{
    if (d.size() < 8)
        return QStringLiteral("no TIFF header");
    bool big;
    // The byte-order mark decides how every later number is read.
    if (d.startsWith(QByteArray("II*\0", 4)))
        big = false;
    else if (d.startsWith(QByteArray("MM\0*", 4)))
        big = true;
    else
        return QStringLiteral("no TIFF header");
    const TiffReader r{d, big};
    // The first IFD offset sits at byte 4; each IFD is one page and ends with the offset of the
    // next, 0 after the last.
    quint64 ifd = r.U32(4);
    // Offsets already visited: an IFD chain that loops back counts as damage rather than being
    // walked forever.
    QSet<quint64> seen;
    int pages = 0;
    const QString cut = QStringLiteral("the TIFF file ends before the end of page %1");
    while (ifd != 0) {
        if (seen.contains(ifd) || !r.Has(ifd, 2))
            return cut.arg(pages + 1);
        seen.insert(ifd);
        const quint16 count = r.U16(ifd);
        // An IFD is a 2-byte count, that many 12-byte entries and a 4-byte next offset; all of it
        // must lie in the file before any entry is read.
        if (!r.Has(ifd + 2, quint64(count) * 12 + 4))
            return cut.arg(pages + 1);
        QList<quint32> offsets, lengths;
        for (quint16 i = 0; i < count; ++i) {
            const quint64 entry = ifd + 2 + quint64(i) * 12;
            const quint16 tag = r.U16(entry);
            // The two entries read into offsets and lengths locate the page's picture data; either
            // one whose values lie outside the file fails the page.
            if ((tag == 273 && !TiffValues(r, entry, offsets)) || (tag == 279 && !TiffValues(r, entry, lengths)))
                return cut.arg(pages + 1);
        }
        // Every piece of data needs both an offset and a length.
        if (offsets.isEmpty() || offsets.size() != lengths.size())
            return QStringLiteral("page %1 of the TIFF file has no picture data").arg(pages + 1);
        for (qsizetype i = 0; i < offsets.size(); ++i) {
            // Each piece must lie wholly inside the file.
            if (!r.Has(offsets[i], lengths[i]))
                return cut.arg(pages + 1);
        }
        ++pages;
        ifd = r.U32(ifd + 2 + quint64(count) * 12);
    }
    // A first IFD offset of 0 leaves no page.
    return pages == 0 ? QStringLiteral("the TIFF file has no page") : QString();
}

QString OutputProblem(const QString& path, uint8_t outputFormat, const QByteArray& password)
{
    // A PDF is opened from its path, with the password when it needs one; the raster checks work
    // on bytes.
    if (outputFormat == ofPDF)
        return PdfProblem(path, password);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    // An empty file is reported before any mapping is tried.
    if (file.size() == 0)
        return QStringLiteral("the file is empty");
    // Pages can be large: the bytes are looked at where they lie.
    uchar* bytes = file.map(0, file.size());
    if (!bytes)
        return file.errorString();
    // fromRawData copies nothing, so data must not be used after the unmap below.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(file.size()));
    QString problem;
    switch (outputFormat) {
    case ofBMP: problem = BmpProblem(data); break;
    case ofJPEG: problem = JpegProblem(data); break;
    case ofPCX: problem = PcxProblem(data); break;
    case ofTIFF: problem = TiffProblem(data); break;
    default: break;
    }
    file.unmap(bytes);
    return problem;
}
