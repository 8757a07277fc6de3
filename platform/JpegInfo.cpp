/*
 * Walks the marker segments of a JPEG held in memory, from the start-of-image marker to the first
 * scan header, without decoding any compressed data. On the way it records the JFIF and Adobe
 * markers, the Exif orientation, and the first frame header's precision, size and component ids.
 * At the scan it checks for an end-of-image marker further on, to tell whether the file was cut
 * off. ExifOrientation reads the TIFF directory inside an Exif block in either byte order. The two
 * JpegInfo methods then judge from these fields how a PostScript DCT decoder should take the data.
 */
#include "platform/JpegInfo.h"

namespace {

// The cast makes bytes 0x80 and above give 128 to 255 rather than negative values. There is no
// bounds check, so callers test the index first.
int Byte(const QByteArray& d, qsizetype i) { return static_cast<unsigned char>(d[i]); }
// Big-endian, as JPEG stores lengths and sizes: bytes 0x01 0x2C give 300.
int Word(const QByteArray& d, qsizetype i) { return (Byte(d, i) << 8) | Byte(d, i + 1); }

bool IsFrameMarker(int m)
{
    // 0xC4 (Huffman tables), 0xC8 (reserved) and 0xCC (arithmetic
    // conditioning) share the range but are no frame headers.
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

}  // namespace

int ExifOrientation(const QByteArray& exif)
{
    // "Exif\0\0", then a TIFF header: byte order, 42, offset of the first
    // directory; the orientation (tag 0x0112, one SHORT) is in that one.
    const QByteArray tiff = exif.mid(6);
    // TIFF offsets count from just after the six-byte Exif header, so tiff starts there. Eight
    // bytes are the least that can hold the TIFF header.
    if (!exif.startsWith(QByteArray("Exif\0\0", 6)) || tiff.size() < 8)
        return 1;
    const bool little = tiff.startsWith("II");
    if (!little && !tiff.startsWith("MM"))
        return 1;
    // -1 marks a read past the end; each caller treats it as a damaged block.
    const auto u16 = [&](qsizetype at) -> int {
        if (at < 0 || at + 2 > tiff.size())
            return -1;
        const int a = Byte(tiff, at), b = Byte(tiff, at + 1);
        return little ? a | (b << 8) : (a << 8) | b;
    };
    const auto u32 = [&](qsizetype at) -> qint64 {
        // For example, little-endian bytes 08 00 00 00 give lo 8 and hi 0, so the value is 8.
        const int lo = u16(little ? at : at + 2), hi = u16(little ? at + 2 : at);
        return lo < 0 || hi < 0 ? -1 : (qint64(hi) << 16) | lo;
    };
    if (u16(2) != 42)
        return 1;
    const qint64 directory = u32(4);
    // An offset below 8 would point into the header, so it gives -1 entries and the loop does not
    // run.
    const int entries = directory < 8 ? -1 : u16(directory);
    for (int e = 0; e < entries; ++e) {
        // Each entry is 12 bytes after the two-byte count: with the directory at 8, entry 0 is at
        // 10 and entry 1 at 22.
        const qint64 entry = directory + 2 + 12 * qint64(e);
        // Stops at the first entry past the end, however large the stated count.
        if (u16(entry) < 0)
            return 1;
        // Type 3 (SHORT), count 1: the value sits in the entry itself.
        if (u16(entry) == 0x0112 && u16(entry + 2) == 3 && u32(entry + 4) == 1) {
            // The SHORT value fills the first two bytes of the value field, in the block's byte
            // order.
            const int value = u16(entry + 8);
            // Values outside 1 to 8 fall back to 1, as stored.
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

bool JpegInfo::EmbeddableAsDct() const
{
    // 0xC0, 0xC1 and 0xC2 are the Huffman-coded baseline, extended and progressive frames.
    const bool huffman = frameMarker == 0xC0 || frameMarker == 0xC1 || frameMarker == 0xC2;
    return valid && huffman && precision == 8 && (components == 1 || components == 3 || components == 4);
}

bool JpegInfo::StoredAsRgb() const
{
    // Only the exact ids 'R', 'G', 'B' in that order count; a JFIF or Adobe marker rules it out.
    return components == 3 && !adobe && !jfif && componentIds[0] == 'R' && componentIds[1] == 'G'
           && componentIds[2] == 'B';
}

JpegInfo ReadJpegInfo(const QByteArray& data)
{
    JpegInfo info;
    const qsizetype n = data.size();
    // Four bytes are the least that can hold the start marker plus one more marker.
    if (n < 4 || Byte(data, 0) != 0xFF || Byte(data, 1) != 0xD8) {
        info.error = QStringLiteral("Not a JPEG file (no start-of-image marker)");
        return info;
    }
    qsizetype i = 2;
    while (true) {
        // Markers may be preceded by any number of 0xFF fill bytes.
        if (i >= n || Byte(data, i) != 0xFF) {
            info.error = i >= n ? QStringLiteral("Premature end of JPEG file")
                                : QStringLiteral("Invalid JPEG file structure (marker expected)");
            return info;
        }
        while (i < n && Byte(data, i) == 0xFF)
            ++i;
        if (i >= n) {
            info.error = QStringLiteral("Premature end of JPEG file");
            return info;
        }
        // After this, i points at the segment's two-byte length.
        const int marker = Byte(data, i++);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;  // markers without a segment
        if (marker == 0xD9) {
            info.error = QStringLiteral("JPEG file holds no picture");
            return info;
        }
        if (i + 2 > n) {
            info.error = QStringLiteral("Premature end of JPEG file");
            return info;
        }
        // The length counts its own two bytes but not the marker. For example, length 16 leaves a
        // body of 14 bytes, and the next marker starts at i + 16.
        const int length = Word(data, i);
        if (length < 2 || i + length > n) {
            info.error = length < 2 ? QStringLiteral("Invalid JPEG marker length")
                                    : QStringLiteral("Premature end of JPEG file");
            return info;
        }
        const qsizetype body = i + 2;
        const int bodyLength = length - 2;
        if (marker == 0xE0 && bodyLength >= 5 && data.mid(body, 5) == QByteArray("JFIF\0", 5)) {
            info.jfif = true;
        } else if (marker == 0xE1 && info.orientation == 1 && bodyLength >= 6
                   && data.mid(body, 6) == QByteArray("Exif\0\0", 6)) {
            info.orientation = ExifOrientation(data.mid(body, bodyLength));
        } else if (marker == 0xEE && bodyLength >= 12 && data.mid(body, 5) == "Adobe") {
            info.adobe = true;
            info.adobeTransform = Byte(data, body + 11);
        } else if (IsFrameMarker(marker) && info.frameMarker == 0) {
            if (bodyLength < 6) {
                info.error = QStringLiteral("Invalid JPEG frame header");
                return info;
            }
            info.frameMarker = marker;
            info.precision = Byte(data, body);
            info.height = Word(data, body + 1);
            info.width = Word(data, body + 3);
            info.components = Byte(data, body + 5);
            // Each component takes three bytes after the six fixed ones. Width 0 is refused here,
            // while height 0 is judged at the scan.
            if (bodyLength < 6 + 3 * info.components || info.width == 0) {
                info.error = QStringLiteral("Invalid JPEG frame header");
                return info;
            }
            // At most four ids fit, so further components are counted but their ids are not kept.
            for (int c = 0; c < info.components && c < 4; ++c)
                info.componentIds[c] = static_cast<unsigned char>(data[body + 6 + 3 * c]);
        } else if (marker == 0xDA) {
            if (info.frameMarker == 0) {
                info.error = QStringLiteral("Invalid JPEG file structure (scan before frame header)");
                return info;
            }
            // Entropy-coded data never holds 0xFF 0xD9 (0xFF is stuffed), so
            // an end-of-image marker anywhere after the first scan header
            // means the file was not cut off.
            info.complete = data.indexOf(QByteArray("\xFF\xD9", 2), i + length) >= 0;
            // Height 0 means the height comes only after the first scan, which this reader does
            // not follow.
            info.valid = info.height > 0;
            if (!info.valid)
                info.error = QStringLiteral("JPEG height given after the first scan is not supported");
            return info;
        }
        // Jumps over the whole segment; tables and other unrecognised segments are skipped this
        // way.
        i += length;
    }
}
