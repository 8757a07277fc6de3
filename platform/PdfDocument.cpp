#include "platform/PdfDocument.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <QFile>

#include <exception>
#include <memory>
#include <stdexcept>

namespace platform {

namespace {

QString Reason(const std::exception& e) { return QString::fromUtf8(e.what()); }

// An open PDF and, when it was read into memory, the bytes it is read from.
// libqpdf reads a file in many small pieces, a system call each; a file of
// moderate size is read whole at once instead.
struct OpenedPdf {
    QByteArray bytes;
    std::unique_ptr<QPDF> pdf;  // declared after the bytes, so it goes first
};

constexpr qint64 kReadWholeUpTo = 64 * 1024 * 1024;

enum class Damage {
    // A file that needs repair does not open: it is not a file the program
    // may deliver.
    Refuse,
    Repair,  // libqpdf rebuilds what it can
};

std::unique_ptr<OpenedPdf> OpenPdf(const QString& path, const QByteArray& password, Damage damage = Damage::Refuse)
{
    auto opened = std::make_unique<OpenedPdf>();
    opened->pdf = std::make_unique<QPDF>();
    opened->pdf->setSuppressWarnings(true);
    opened->pdf->setAttemptRecovery(damage == Damage::Repair);
    const QByteArray fileName = QFile::encodeName(path);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.size() > 0 && file.size() <= kReadWholeUpTo) {
        opened->bytes = file.readAll();
        if (opened->bytes.size() == file.size()) {
            opened->pdf->processMemoryFile(fileName.constData(), opened->bytes.constData(),
                                           size_t(opened->bytes.size()), password.constData());
            return opened;
        }
        opened->bytes.clear();
    }
    // Larger files, and whatever cannot be read here, the way libqpdf reads
    // them (its message names the reason).
    opened->pdf->processFile(fileName.constData(), password.constData());
    return opened;
}

// The flags of the permission number, counted from 1 as the PDF format does.
bool Allowed(int permissions, int bit) { return (permissions >> (bit - 1)) & 1; }

}  // namespace

PdfFacts InspectPdf(const QString& path, const QByteArray& password)
{
    PdfFacts facts;
    std::unique_ptr<OpenedPdf> pdf;
    try {
        try {
            pdf = OpenPdf(path, QByteArray(""));
        } catch (const QPDFExc& e) {
            if (e.getErrorCode() != qpdf_e_password)
                throw;
            facts.encrypted = true;
            facts.needsOpenPassword = true;
            if (password.isEmpty()) {
                facts.problem = Reason(e);
                return facts;
            }
            pdf = OpenPdf(path, password);
        }
        // Every object is read once: a file cut short or damaged in the
        // middle fails here, not later in the user's viewer.
        pdf->pdf->getAllObjects();
        facts.pageCount = int(pdf->pdf->getAllPages().size());
        int R = 0, P = 0, V = 0;
        QPDF::encryption_method_e streams = QPDF::e_none, strings = QPDF::e_none, files = QPDF::e_none;
        if (pdf->pdf->isEncrypted(R, P, V, streams, strings, files)) {
            facts.encrypted = true;
            facts.R = R;
            facts.V = V;
            facts.permissions = P;
            facts.aes = streams == QPDF::e_aes || streams == QPDF::e_aesv3;
        }
        if (pdf->pdf->anyWarnings()) {
            const std::vector<QPDFExc> warnings = pdf->pdf->getWarnings();
            facts.problem = QString::fromUtf8(warnings.front().what());
            return facts;
        }
        facts.opens = true;
    } catch (const std::exception& e) {
        facts.opens = false;
        facts.problem = Reason(e);
    }
    return facts;
}

namespace {

// Collects a stream's decoded data up to a limit: a small map packed into a
// stream that unpacks without end must not fill the memory.
class LimitedBuffer : public Pipeline {
public:
    explicit LimitedBuffer(qsizetype limit) : Pipeline("limited buffer", nullptr), m_limit(limit) {}
    void write(unsigned char const* data, size_t length) override
    {
        if (length > size_t(m_limit - m_data.size())) {
            m_overflow = true;
            throw std::length_error("stream data beyond the limit");
        }
        m_data.append(reinterpret_cast<const char*>(data), qsizetype(length));
    }
    void finish() override {}
    const QByteArray& Data() const { return m_data; }
    bool Overflow() const { return m_overflow; }

private:
    const qsizetype m_limit;
    QByteArray m_data;
    bool m_overflow = false;
};

// A ToUnicode map of a font with one-byte codes is a few kilobytes.
constexpr qsizetype kToUnicodeLimit = 16 * 1024 * 1024;

// The decoded data of a stream, as far as it decodes: a stream damaged in
// the middle gives what came before the damage. Empty when its filters are
// unknown or the data is beyond the limit.
QByteArray DecodedData(QPDFObjectHandle stream)
{
    try {
        if (!stream.pipeStreamData(nullptr, 0, qpdf_dl_all))
            return {};
        LimitedBuffer buffer(kToUnicodeLimit);
        stream.pipeStreamData(&buffer, 0, qpdf_dl_all);
        return buffer.Overflow() ? QByteArray() : buffer.Data();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

std::vector<PdfFontToUnicode> ReadTrueTypeFontMaps(const QString& path)
{
    std::vector<PdfFontToUnicode> fonts;
    try {
        // The office wrote this file a moment ago: a flaw that libqpdf can
        // mend costs no text.
        const std::unique_ptr<OpenedPdf> pdf = OpenPdf(path, QByteArray(""), Damage::Repair);
        for (QPDFObjectHandle object : pdf->pdf->getAllObjects()) {
            if (!object.isDictionary() || !object.getKey("/Type").isNameAndEquals("/Font")
                || !object.getKey("/Subtype").isNameAndEquals("/TrueType"))
                continue;
            QPDFObjectHandle base = object.getKey("/BaseFont");
            QPDFObjectHandle toUnicode = object.getKey("/ToUnicode");
            if (!base.isName() || !toUnicode.isStream())
                continue;
            const QByteArray data = DecodedData(toUnicode);
            if (!data.isEmpty())
                fonts.push_back({QByteArray::fromStdString(base.getName()).mid(1), data});
        }
    } catch (const std::exception&) {
        // A file libqpdf cannot read even with repairs has no fonts to offer.
        return {};
    }
    return fonts;
}

int WrittenPermissions(PdfCipher cipher, int permissions)
{
    return cipher == PdfCipher::Aes256 ? permissions | (1 << 9) : permissions;
}

QString EncryptPdf(const QString& source, const QString& target, const PdfProtection& protection)
{
    if (protection.ownerPassword.isEmpty())
        return QStringLiteral("no owner password");
    if (protection.userPassword.contains('\0') || protection.ownerPassword.contains('\0'))
        return QStringLiteral("a password holds a NUL byte");
    const QByteArray targetName = QFile::encodeName(target);
    try {
        const std::unique_ptr<OpenedPdf> pdf = OpenPdf(source, QByteArray(""));
        QPDFWriter writer(*pdf->pdf, targetName.constData());
        // The content stays byte for byte as Ghostscript wrote it; only the
        // encryption is new.
        writer.setDecodeLevel(qpdf_dl_none);
        const int p = protection.permissions;
        const char* user = protection.userPassword.constData();
        const char* owner = protection.ownerPassword.constData();
        const qpdf_r3_print_e print = !Allowed(p, 3) ? qpdf_r3p_none : Allowed(p, 12) ? qpdf_r3p_full : qpdf_r3p_low;
        switch (protection.cipher) {
        case PdfCipher::Rc4_40:
            writer.setR2EncryptionParametersInsecure(user, owner, Allowed(p, 3), Allowed(p, 4), Allowed(p, 5),
                                                     Allowed(p, 6));
            break;
        case PdfCipher::Rc4_128:
            writer.setR3EncryptionParametersInsecure(user, owner, Allowed(p, 10), Allowed(p, 5), Allowed(p, 11),
                                                     Allowed(p, 6), Allowed(p, 9), Allowed(p, 4), print);
            break;
        case PdfCipher::Aes256:
            writer.setR6EncryptionParameters(user, owner, Allowed(p, 10), Allowed(p, 5), Allowed(p, 11), Allowed(p, 6),
                                             Allowed(p, 9), Allowed(p, 4), print, true);
            break;
        }
        writer.write();
    } catch (const std::exception& e) {
        QFile::remove(target);
        return Reason(e);
    }
    return QString();
}

namespace {

struct Range {
    char32_t first, last;
};

bool InTable(char32_t c, std::initializer_list<Range> table)
{
    for (const Range& r : table) {
        if (c >= r.first && c <= r.last)
            return true;
    }
    return false;
}

// RFC 3454 table C.1.2: spaces other than U+0020; SASLprep maps them to it.
bool NonAsciiSpace(char32_t c)
{
    return InTable(
        c,
        {{0x00A0, 0x00A0}, {0x1680, 0x1680}, {0x2000, 0x200B}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}});
}

// Table B.1: characters commonly mapped to nothing.
bool MappedToNothing(char32_t c)
{
    return InTable(c, {{0x00AD, 0x00AD},
                       {0x034F, 0x034F},
                       {0x1806, 0x1806},
                       {0x180B, 0x180D},
                       {0x200B, 0x200D},
                       {0x2060, 0x2060},
                       {0xFE00, 0xFE0F},
                       {0xFEFF, 0xFEFF}});
}

// Tables C.1.2 to C.9: what a prepared string may not hold.
bool Prohibited(char32_t c)
{
    if (NonAsciiSpace(c))
        return true;
    // C.2.1 and C.2.2: control characters.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F))
        return true;
    if (InTable(c, {{0x06DD, 0x06DD},
                    {0x070F, 0x070F},
                    {0x180E, 0x180E},
                    {0x200C, 0x200D},
                    {0x2028, 0x2029},
                    {0x2060, 0x2063},
                    {0x206A, 0x206F},
                    {0xFEFF, 0xFEFF},
                    {0xFFF9, 0xFFFC},
                    {0x1D173, 0x1D17A}}))
        return true;
    // C.3 private use, C.4 non-characters, C.5 surrogates, C.6 and C.7.
    if (InTable(c, {{0xE000, 0xF8FF},
                    {0xF0000, 0xFFFFD},
                    {0x100000, 0x10FFFD},
                    {0xFDD0, 0xFDEF},
                    {0xD800, 0xDFFF},
                    {0xFFF9, 0xFFFD},
                    {0x2FF0, 0x2FFB}}))
        return true;
    if ((c & 0xFFFE) == 0xFFFE)
        return true;
    // C.8 characters that change the display, C.9 tags.
    if (InTable(c, {{0x0340, 0x0341},
                    {0x200E, 0x200F},
                    {0x202A, 0x202E},
                    {0x206A, 0x206F},
                    {0xE0001, 0xE0001},
                    {0xE0020, 0xE007F}}))
        return true;
    // A stored string may not hold unassigned code points either.
    return QChar::category(c) == QChar::Other_NotAssigned;
}

}  // namespace

bool SaslPrep(const QString& input, QString& output, QString* offending)
{
    QString mapped;
    for (char32_t c : input.toUcs4()) {
        if (NonAsciiSpace(c))
            mapped += QLatin1Char(' ');
        else if (!MappedToNothing(c))
            mapped += QString::fromUcs4(&c, 1);
    }
    const QList<uint> prepared = mapped.normalized(QString::NormalizationForm_KC).toUcs4();
    bool randAL = false, leftToRight = false;
    for (uint c : prepared) {
        if (Prohibited(c)) {
            if (offending)
                *offending = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
            return false;
        }
        const QChar::Direction d = QChar::direction(c);
        randAL = randAL || d == QChar::DirR || d == QChar::DirAL;
        leftToRight = leftToRight || d == QChar::DirL;
    }
    // A right-to-left string holds no left-to-right letter and begins and
    // ends with a right-to-left one.
    if (randAL) {
        auto rtl = [](uint c) {
            const QChar::Direction d = QChar::direction(c);
            return d == QChar::DirR || d == QChar::DirAL;
        };
        if (leftToRight || !rtl(prepared.front()) || !rtl(prepared.back())) {
            if (offending)
                *offending = input;
            return false;
        }
    }
    output = QString::fromUcs4(reinterpret_cast<const char32_t*>(prepared.constData()), prepared.size());
    return true;
}

PdfPasswordBytes EncodePdfPassword(PdfCipher cipher, const QString& password)
{
    PdfPasswordBytes result;
    if (cipher == PdfCipher::Aes256) {
        QString prepared;
        if (!SaslPrep(password, prepared, &result.offending)) {
            result.problem = PdfPasswordBytes::Character;
            return result;
        }
        result.bytes = prepared.toUtf8();
        if (result.bytes.size() > 127)
            result.problem = PdfPasswordBytes::Length;
        return result;
    }
    for (char32_t c : password.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        std::string byte;
        // Control characters have no place in a password a reader lets one
        // type, whatever PDFDocEncoding gives them.
        if (c < 0x20 || c == 0x7F || !QUtil::utf8_to_pdf_doc(one.toStdString(), byte, '?') || byte.size() != 1) {
            result.problem = PdfPasswordBytes::Character;
            result.offending = one;
            result.bytes.clear();
            return result;
        }
        result.bytes += byte[0];
    }
    if (result.bytes.size() > 32)
        result.problem = PdfPasswordBytes::Length;
    return result;
}

}  // namespace platform
