/*
 * Reads a language file into sections of raw lines and looks texts up in them. Open reads the
 * bytes with a size limit, Decode turns them into text by the byte-order mark, and Parse splits
 * the text into lines and indexes the sections by their case-folded name. ReadString scans a
 * section's lines only when asked. One process-wide reader, opened by OpenLanguageFile, serves
 * every LangString call. The file also holds helpers for byte-order-mark checks, HTML entity
 * encoding and listing the language files of a folder.
 */
#include "core/LanguageFile.h"

#include "core/Protocol.h"
#include "core/Tools.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <array>
#include <stdexcept>

namespace {

// Splits at CR LF, CR or LF. A break at the very end does not start another
// line, the way text files are usually counted.
QStringList SplitLines(const QString& text)
{
    // Example: "a\r\nb\n" gives "a" and "b", while "a\n\nb" gives "a", "" and "b", because the
    // empty line between two breaks is kept.
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines << text.mid(start, i - start);
            // CR LF counts as one break, so it does not produce an empty line.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

bool IsEndOfFileMarkLine(const QString& line)
{
    for (QChar c : line) {
        if (c.unicode() != 26)
            return false;
    }
    // An empty line is not a mark line; Parse skips empty lines on its own.
    return !line.isEmpty();
}

// HTML 4 names of the characters 160 to 255.
constexpr std::array<const char*, 96> kLatin1Entities = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

}  // namespace

LanguageFile::LanguageFile(const QString& fileName) { Open(fileName); }

QString LanguageFile::Decode(const QByteArray& bytes)
{
    // The UTF-16 byte-order mark is dropped before decoding, so it never reaches the first line.
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        if (b0 == 0xFF && b1 == 0xFE) {
            QStringDecoder decoder(QStringConverter::Utf16LE);
            return decoder(bytes.mid(2));
        }
        if (b0 == 0xFE && b1 == 0xFF) {
            QStringDecoder decoder(QStringConverter::Utf16BE);
            return decoder(bytes.mid(2));
        }
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return QString::fromUtf8(bytes);
}

void LanguageFile::Open(const QString& fileName)
{
    m_fileName = fileName;
    QByteArray bytes;
    // Only a failure that came with a reason is logged. Parse runs in every case, so the old
    // contents are always replaced.
    if (!ReadBoundedFile(fileName, kMaxFileSize, bytes, &m_refusal) && !m_refusal.isEmpty())
        WriteProtocol(m_refusal);
    Parse(Decode(bytes));
}

void LanguageFile::Parse(const QString& text)
{
    m_sections.clear();
    m_index.clear();

    // Example: "[A]\nk=v\n" splits into "[A]" and "k=v", and "k=v" is dropped. Only "[A]\nk=v\n\n"
    // keeps the entry, since the empty last line is removed instead.
    QStringList lines = SplitLines(text);
    // The last line is never read.
    if (!lines.isEmpty())
        lines.removeLast();

    Section* current = nullptr;
    bool discarding = false;
    for (const QString& line : std::as_const(lines)) {
        if (line.isEmpty() || IsEndOfFileMarkLine(line))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.mid(1, line.size() - 2);
            const QString folded = name.toCaseFolded();
            // A repeated section sets current to null, so all of its lines fall through unread
            // until the next new header.
            discarding = m_index.contains(folded);
            if (discarding) {
                current = nullptr;
            } else {
                m_index.insert(folded, m_sections.size());
                m_sections.append(Section{name, {}});
                // The pointer into m_sections stays valid because the list grows only at a header,
                // where current is set anew.
                current = &m_sections.last();
            }
            continue;
        }
        // Lines before the first section, or inside a dropped one, have no current section and are
        // lost.
        if (current)
            current->lines << line;
    }
}

QString LanguageFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const auto it = m_index.constFind(section.toCaseFolded());
    if (it == m_index.constEnd())
        return def;
    // Lines are searched in file order, so the first matching key wins. A line without "=" never
    // matches. Example: "Name=a=b" gives key "Name" and value "a=b".
    for (const QString& line : m_sections.at(*it).lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq) == key)
            return line.mid(eq + 1);
    }
    return def;
}

LanguageFile& ActiveLanguageFile()
{
    // The reader is built empty on first use and stays empty until OpenLanguageFile fills it, so
    // LangString returns its defaults until then.
    static LanguageFile file;
    return file;
}

QString LangString(const QString& section, const QString& key, const QString& def)
{
    return ActiveLanguageFile().ReadString(section, key, def);
}

void OpenLanguageFile(const QString& path) { ActiveLanguageFile().Open(path); }

bool IsUnicodeFile(const QString& fileName)
{
    QFile file(fileName);
    QString error;
    if (fileName.isEmpty()) {
        error = QStringLiteral("No file name given");
    } else if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
    } else {
        const QByteArray head = file.read(2);
        if (head.size() == 2) {
            const auto b0 = static_cast<unsigned char>(head[0]);
            const auto b1 = static_cast<unsigned char>(head[1]);
            return (b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF);
        }
        // Reading fewer than two bytes without a device error means the file is shorter than a
        // byte-order mark.
        error = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("Stream read error");
    }
    try {
        WriteProtocol(QStringLiteral("Error - Check Unicode of File \"") + fileName + QStringLiteral("\": ") + error);
    } catch (const std::exception&) {
        // A log that cannot be read must not stop a form from opening.
    }
    // Every failure path logs and then counts the file as Unicode.
    return true;
}

QString HTMLEncode(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 4);
    // depth rises at "<" and falls at ">" before the test, so both brackets and everything between
    // them are copied as they are.
    int depth = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'<')
            ++depth;
        else if (c == u'>')
            --depth;
        if (depth > 0) {
            out += c;
            continue;
        }
        const char16_t u = c.unicode();
        if (u == u'"') {
            out += QStringLiteral("&quot;");
        } else if (u == u'&') {
            out += QStringLiteral("&amp;");
        } else if (u >= 160 && u <= 255) {
            // Example: é is 233, and 233 - 160 = 73 picks "eacute", so the output is "&eacute;".
            out += u'&' + QLatin1String(kLatin1Entities[u - 160]) + u';';
        } else if (u > 255) {
            // A character outside the basic plane is one code point written
            // as two UTF-16 units; its reference must name the code point.
            char32_t code = u;
            // Example: U+1F600 arrives as a surrogate pair and becomes "&#128512;". A surrogate
            // without its partner is written as the number of its own unit.
            if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                code = QChar::surrogateToUcs4(c, text.at(i + 1));
                ++i;
            }
            out += QStringLiteral("&#") + QString::number(code) + u';';
        } else {
            out += c;
        }
    }
    return out;
}

QList<LanguageChoice> FindLanguageFiles(const QString& folder)
{
    QList<LanguageChoice> found;
    QDir dir(folder);
    const QStringList names =
        dir.entryList(QStringList{QStringLiteral("*.lng")},
                      QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names) {
        // Each file is read whole just to get its language name. A file without one is listed
        // under its file name.
        const LanguageFile reader(dir.filePath(name));
        found.append(LanguageChoice{
            name, reader.ReadString(QStringLiteral("LangOptions"), QStringLiteral("LanguageName"), name)});
    }
    return found;
}
