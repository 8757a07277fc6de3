#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// What the program asks of a finished PDF (and of the one the office
// prints), and the encryption it adds to one, through libqpdf.
// Ghostscript's pdfwrite only writes RC4; every encrypted output is written
// here instead, so that all methods share one writer and one check.
namespace platform {

struct PdfFacts {
    bool opens = false;  // a complete PDF that libqpdf reads without damage
    QString problem;  // libqpdf's reason when it does not open / is damaged
    int pageCount = 0;
    bool encrypted = false;
    int V = 0, R = 0;  // encryption dictionary's V and R
    bool aes = false;  // AES (any key length) rather than RC4
    bool needsOpenPassword = false;  // it does not open with an empty password
    int permissions = 0;  // P value
};

// Reads the PDF at path; password (bytes, as stored) is tried when given.
// A file that needs an open password and was given none (or a wrong one)
// does not open; needsOpenPassword and encrypted still say so.
PdfFacts InspectPdf(const QString& path, const QByteArray& password = {});

// A TrueType font of a PDF with the map beside it that says which
// characters its codes stand for.
struct PdfFontToUnicode {
    QByteArray baseFont;  // the font's name, without the "/"
    QByteArray toUnicode;  // the decoded data of its ToUnicode stream
};

// Every dictionary of the PDF at path with /Type /Font, /Subtype /TrueType,
// a /BaseFont name and a /ToUnicode stream whose data can be decoded, in
// the order of the objects. A damaged file is repaired as far as libqpdf
// can; one that cannot be read at all gives no fonts. Nothing is raised.
std::vector<PdfFontToUnicode> ReadTrueTypeFontMaps(const QString& path);

enum class PdfCipher {
    Rc4_40,  // V 1, R 2
    Rc4_128,  // V 2, R 3
    Aes256,  // V 5, R 6
};

struct PdfProtection {
    PdfCipher cipher = PdfCipher::Rc4_128;
    QByteArray userPassword;  // bytes as the file stores them; empty: opens without one
    QByteArray ownerPassword;  // never empty
    // The permission number, P: every flag that is clear is denied.
    int permissions = -4;
};

// The permission number a file encrypted with cipher carries for the
// number asked for: AES-256 always allows extraction for accessibility
// (bit 10), as the newest standard has it.
int WrittenPermissions(PdfCipher cipher, int permissions);

// Writes an encrypted copy of the PDF at source to target (created or
// replaced). Returns an empty text on success, libqpdf's reason otherwise;
// a target left half-written by a failure is removed.
QString EncryptPdf(const QString& source, const QString& target, const PdfProtection& protection);

// The bytes a password becomes for a cipher, as PDF readers derive them
// from what a user types: PDFDocEncoding for RC4, UTF-8 after SASLprep for
// AES-256.
struct PdfPasswordBytes {
    enum Problem {
        None,
        Character,  // a character the encoding has no byte for (or that SASLprep prohibits)
        Length,  // longer than the cipher uses (32 bytes for RC4, 127 for AES-256)
    };
    QByteArray bytes;
    Problem problem = None;
    QString offending;  // the character behind a Character problem
};
PdfPasswordBytes EncodePdfPassword(PdfCipher cipher, const QString& password);

// RFC 4013's SASLprep of a stored string: mapping, NFKC, prohibited
// characters and the bidirectional rule. Returns false (and the first
// character at fault) when the password cannot be prepared.
bool SaslPrep(const QString& input, QString& output, QString* offending = nullptr);

}  // namespace platform
