/*
 * Reads the ToUnicode CMaps of a PDF's TrueType fonts into code-to-UTF-16 maps and writes them
 * into pdftops's PostScript. Tokenize splits a CMap into hex strings, brackets and words, and
 * ParseToUnicode walks those tokens through bfchar and bfrange sections; Add keeps only one-byte
 * codes, first entries and valid UTF-16. ReadFontUnicodeMaps keeps one map per font name.
 * GlyphUnicodeWriter::Line keeps state across calls, namely the current font resource and whether
 * it is Type 42, so it must be fed the lines in file order.
 */
#include "platform/office/GlyphUnicode.h"

#include "platform/PdfDocument.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// One lexical unit of a CMap: Open and Close stand for "[" and "]", and Word also carries "<<" and
// names such as beginbfchar.
struct Token {
    enum Kind { Hex, Open, Close, Word } kind;
    QByteArray text;  // hex digits (upper case, no blanks) or the word
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; }

std::vector<Token> Tokenize(const QByteArray& data)
{
    std::vector<Token> tokens;
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n;) {
        const char c = data[i];
        // "<<" opens a dictionary and is tested before a single "<", which starts a hex string.
        if (c == '<' && i + 1 < n && data[i + 1] == '<') {
            tokens.push_back({Token::Word, "<<"});
            i += 2;
        } else if (c == '<') {
            const qsizetype end = data.indexOf('>', i + 1);
            // An unclosed hex string ends tokenizing; the tokens already found are kept.
            if (end < 0)
                break;
            QByteArray hex;
            for (qsizetype k = i + 1; k < end; ++k) {
                if (!IsSpace(data[k]))
                    hex += data[k];
            }
            tokens.push_back({Token::Hex, hex.toUpper()});
            i = end + 1;
        } else if (c == '[' || c == ']') {
            tokens.push_back({c == '[' ? Token::Open : Token::Close, {}});
            ++i;
        } else if (c == '%') {
            while (i < n && data[i] != '\n' && data[i] != '\r')
                ++i;
        } else if (IsSpace(c)) {
            ++i;
        } else {
            qsizetype j = i + 1;
            // The first character is taken whatever it is, so "/Name" stays one word and a stray
            // ">" becomes a one-character word.
            while (j < n && !IsSpace(data[j]) && !QByteArrayView("<>[]%/").contains(data[j]))
                ++j;
            tokens.push_back({Token::Word, data.mid(i, j - i)});
            i = j;
        }
    }
    return tokens;
}

// Well-formed UTF-16BE: whole units, surrogates only in pairs, no NUL.
bool ValidUtf16(const QByteArray& hex)
{
    // Four hex digits per unit: "0041" is one unit and "00410042" two, while "041" or an empty
    // string fail.
    if (hex.isEmpty() || hex.size() % 4 != 0)
        return false;
    std::vector<uint> units;
    for (qsizetype i = 0; i < hex.size(); i += 4) {
        bool ok = false;
        units.push_back(hex.mid(i, 4).toUInt(&ok, 16));
        if (!ok || units.back() == 0)
            return false;
    }
    for (size_t i = 0; i < units.size(); ++i) {
        if (QChar::isHighSurrogate(units[i])) {
            if (i + 1 >= units.size() || !QChar::isLowSurrogate(units[i + 1]))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(units[i])) {
            return false;
        }
    }
    return true;
}

// Simple fonts have one-byte codes.
int Code(const QByteArray& hex)
{
    bool ok = false;
    // Only two hex digits count; "0041" from a two-byte CMap gives -1, which Add rejects.
    const int code = hex.size() == 2 ? int(hex.toUInt(&ok, 16)) : -1;
    return ok ? code : -1;
}

// The destination with its last UTF-16 unit advanced by offset.
QByteArray Advance(const QByteArray& hex, int offset)
{
    if (hex.size() < 4)
        return {};
    bool ok = false;
    // For example, "0041" advanced by 2 gives "0043"; a result past FFFF gives an empty string,
    // which ValidUtf16 rejects, so those codes of the range get no entry.
    const uint last = hex.right(4).toUInt(&ok, 16) + uint(offset);
    if (!ok || last > 0xFFFF)
        return {};
    return hex.left(hex.size() - 4) + QByteArray::number(last, 16).toUpper().rightJustified(4, '0');
}

void Add(GlyphUnicodeMap& map, int code, const QByteArray& hex)
{
    if (code >= 0 && code <= 255 && !map.contains(code) && ValidUtf16(hex))
        map.insert(code, hex);
}

}  // namespace

GlyphUnicodeMap ParseToUnicode(const QByteArray& cmap)
{
    const std::vector<Token> t = Tokenize(cmap);
    GlyphUnicodeMap map;
    enum { None, Char, Range } section = None;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind == Token::Word) {
            if (t[i].text == "beginbfchar")
                section = Char;
            else if (t[i].text == "beginbfrange")
                section = Range;
            else if (t[i].text == "endbfchar" || t[i].text == "endbfrange")
                section = None;
            continue;
        }
        if (section == Char && t[i].kind == Token::Hex && i + 1 < t.size()) {
            if (t[i + 1].kind == Token::Hex)
                Add(map, Code(t[i].text), t[i + 1].text);
            // A source with no hex destination is still consumed, so that source and destination
            // stay paired.
            ++i;
        } else if (section == Range && t[i].kind == Token::Hex && i + 2 < t.size() && t[i + 1].kind == Token::Hex) {
            const int lo = Code(t[i].text);
            const int hi = Code(t[i + 1].text);
            if (t[i + 2].kind == Token::Hex) {
                // For example, <20> <22> <0041> maps 0x20, 0x21 and 0x22 to "A", "B" and "C"; a
                // source that is not one byte skips the loop.
                for (int c = lo; lo >= 0 && c <= hi; ++c)
                    Add(map, c, Advance(t[i + 2].text, c - lo));
                i += 2;
            } else if (t[i + 2].kind == Token::Open) {
                size_t j = i + 3;
                // The array form gives one destination per code, as in <20> <21> [<0041> <0062>];
                // array entries beyond hi are consumed but not added.
                for (int c = lo; j < t.size() && t[j].kind == Token::Hex; ++c, ++j) {
                    if (lo >= 0 && c <= hi)
                        Add(map, c, t[j].text);
                }
                i = j;
            }
        }
    }
    return map;
}

FontUnicodeMaps ReadFontUnicodeMaps(const QString& pdfPath)
{
    FontUnicodeMaps fonts;
    QSet<QByteArray> ambiguous;
    for (const platform::PdfFontToUnicode& font : platform::ReadTrueTypeFontMaps(pdfPath)) {
        // pdftops writes a "#" of its own for characters a PostScript name
        // cannot hold: a name with one cannot be told apart.
        if (font.baseFont.contains('#'))
            continue;
        const GlyphUnicodeMap map = ParseToUnicode(font.toUnicode);
        if (map.isEmpty())
            continue;
        // One name for two differently coded fonts: which is which in the
        // PostScript cannot be told, so neither gets a map.
        if (fonts.contains(font.baseFont) && fonts.value(font.baseFont) != map)
            ambiguous.insert(font.baseFont);
        // A later identical map is inserted again without harm; a conflicting one was marked above
        // and is removed after the loop.
        fonts.insert(font.baseFont, map);
    }
    for (const QByteArray& name : std::as_const(ambiguous))
        fonts.remove(name);
    return fonts;
}

QByteArray GlyphUnicodeWriter::Line(const QByteArray& line)
{
    if (line.startsWith("%%BeginResource: font ")) {
        const auto it = m_fonts.constFind(line.mid(22).trimmed());
        m_current = it == m_fonts.constEnd() ? nullptr : &it.value();
        m_type42 = false;
        return line;
    }
    if (!m_current)
        return line;
    if (line.startsWith("%%EndResource")) {
        m_current = nullptr;
        return line;
    }
    if (line.startsWith("/FontType 42"))
        m_type42 = true;
    // The dictionary goes in only for Type 42 fonts and only just before definefont, while the
    // font dictionary is still the current one.
    if (!m_type42 || !line.startsWith("FontName currentdict end definefont"))
        return line;

    // pdftops names the glyph of code c "c" + two lower-case hex digits.
    QList<int> codes = m_current->keys();
    // Sorted so that the output is the same on every run, since QHash order is not fixed.
    std::sort(codes.begin(), codes.end());
    QByteArray out = "currentdict /FontInfo known not { /FontInfo 1 dict def } if\n"
                     "FontInfo /GlyphNames2Unicode "
                     + QByteArray::number(codes.size()) + " dict dup begin\n";
    for (int code : codes)
        out += "/c" + QByteArray::number(code, 16).rightJustified(2, '0') + " <" + m_current->value(code) + "> def\n";
    out += "end put\n";
    m_current = nullptr;
    return out + line;
}
