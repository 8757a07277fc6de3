/*
 * Checks the shipped deutsch.lng and english.lng against the program's sources and against each
 * other. Tokenize turns each source file into tokens, FindLangStringCalls picks out every
 * LangString call and splits its arguments, LiteralValue reads literal ones, and ScanSources
 * gathers the calls whose section, key and default can be known without running the code. Each
 * gathered key is then looked up in both files, and the German text is compared with the code's
 * default, with two tables listing the keys where a different match is expected. RawEntries walks
 * a file line by line to report what the lenient reader passes over silently, and the last tests
 * compare keys, placeholders and the wording of every failure kind.
 */
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "core/LanguageFile.h"
#include "core/UniCodeException.h"
#include "platform/Failure.h"

#include <QApplication>
#include <QDirIterator>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

// The shipped language files against the program's sources: every text the
// program looks up must be in both files, and deutsch.lng must hold exactly
// the German text the code falls back to.

namespace {

// One token of the lexer; strings carry their decoded contents, identifiers and punctuation their
// spelling, character literals their decoded contents, numbers no text at all.
struct Token {
    enum Kind { Identifier, String, Punct, Other } kind;
    QString text;  // decoded contents for strings
    // The line the token starts on, counted from 1.
    int line;
};

// One LangString followed by "(" in a source, with its arguments split at the commas at its own
// bracket level.
struct LangCall {
    // The line of the LangString identifier, not of its arguments.
    int line = 0;
    QStringList args;  // decoded literal arguments; empty text for others
    // Runs parallel to args: literal.at(i) tells whether args.at(i) was read from literals.
    QList<bool> literal;  // whether each argument is a literal
};

// The ASCII characters that begin and continue an identifier; the cast keeps bytes above 127 from
// reaching the C functions as negative values, which they do not take.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Encodes one code point as UTF-8 and appends it, e.g. the code point of ä appends its two-byte
// UTF-8 form.
void AppendUtf8(QByteArray& out, uint code)
{
    out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1).toUtf8();
}

// Reads the escape sequence at src[i] (just after the backslash) into out.
qsizetype DecodeEscape(const QByteArray& src, qsizetype i, QByteArray& out)
{
    // The result is the index just past the sequence, where the caller goes on reading.
    const char c = src.at(i);
    switch (c) {
    case 'n': out += '\n'; return i + 1;
    case 't': out += '\t'; return i + 1;
    case 'r': out += '\r'; return i + 1;
    case 'a': out += '\a'; return i + 1;
    case 'b': out += '\b'; return i + 1;
    case 'f': out += '\f'; return i + 1;
    case 'v': out += '\v'; return i + 1;
    // Hex escape: takes every hex digit that follows and keeps only the low byte of the sum, e.g.
    // \x41 gives 'A'.
    case 'x': {
        qsizetype j = i + 1;
        uint value = 0;
        while (j < src.size() && std::isxdigit(static_cast<unsigned char>(src.at(j))))
            value = value * 16 + QByteArray(1, src.at(j++)).toUInt(nullptr, 16);
        out += char(value);
        return j;
    }
    case 'u':
    case 'U': {
        const int digits = c == 'u' ? 4 : 8;
        AppendUtf8(out, src.mid(i + 1, digits).toUInt(nullptr, 16));
        return i + 1 + digits;
    }
    default:
        // Octal escape: up to three octal digits counted from i, e.g. \101 gives 'A'.
        if (c >= '0' && c <= '7') {
            qsizetype j = i;
            uint value = 0;
            while (j < src.size() && j < i + 3 && src.at(j) >= '0' && src.at(j) <= '7')
                value = value * 8 + uint(src.at(j++) - '0');
            out += char(value);
            return j;
        }
        out += c;  // \" \' \\ \?
        return i + 1;
    }
}

// A small C++ lexer: enough to see identifiers, string literals (with their
// prefixes, escapes and raw form) and punctuation, with comments, character
// literals and numbers out of the way.
QList<Token> Tokenize(const QByteArray& src)
{
    QList<Token> tokens;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = src.size();
    // Advances line over the newlines inside a span skipped in one step, such as a block comment
    // or a raw string.
    auto countLines = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < n; ++k)
            line += src.at(k) == '\n';
    };
    while (i < n) {
        const char c = src.at(i);
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '/' && i + 1 < n && src.at(i + 1) == '/') {
            // The comment runs up to the newline, which is left for the loop to count.
            while (i < n && src.at(i) != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && src.at(i + 1) == '*') {
            // A block comment with no end swallows the rest of the source.
            const qsizetype end = src.indexOf("*/", i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            countLines(i, stop);
            i = stop;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // Numbers, with digit separators and suffixes.
            while (i < n && (IsIdentChar(src.at(i)) || src.at(i) == '.' || src.at(i) == '\''))
                ++i;
            // Numbers give a textless token; their loop also takes the quote of a digit separator,
            // so 1'000 does not open a character literal.
            tokens << Token{Token::Other, QString(), line};
        } else if (IsIdentStart(c)) {
            qsizetype j = i;
            while (j < n && IsIdentChar(src.at(j)))
                ++j;
            const QByteArray word = src.mid(i, j - i);
            // Prefixes that may stand before a literal, such as u8 in u8"K"; the raw forms end in
            // R.
            static const QSet<QByteArray> stringPrefixes = {"u8", "u", "U", "L"};
            static const QSet<QByteArray> rawPrefixes = {"R", "u8R", "uR", "UR", "LR"};
            // Raw string: the delimiter between the quote and "(" is read, and the literal ends at
            // ")", that delimiter and a quote, e.g. R"x(...)x" ends at )x"; nothing inside is
            // unescaped.
            if (j < n && src.at(j) == '"' && rawPrefixes.contains(word)) {
                const qsizetype open = src.indexOf('(', j + 1);
                const QByteArray delimiter = ')' + src.mid(j + 1, open - j - 1) + '"';
                const qsizetype close = src.indexOf(delimiter, open + 1);
                const qsizetype stop = close < 0 ? n : close + delimiter.size();
                const int startLine = line;
                // The token carries the line the raw string starts on, before countLines moves
                // past its newlines.
                tokens << Token{Token::String, QString::fromUtf8(src.mid(open + 1, close - open - 1)), startLine};
                countLines(i, stop);
                i = stop;
            } else if (j < n && (src.at(j) == '"' || src.at(j) == '\'') && stringPrefixes.contains(word)) {
                // The prefix makes no token of its own; the next turn reads the literal, so u8"K"
                // gives the same String token as "K".
                i = j;  // the literal follows
            } else {
                // Identifiers can only hold ASCII bytes, so Latin-1 reads them unchanged.
                tokens << Token{Token::Identifier, QString::fromLatin1(word), line};
                i = j;
            }
        } else if (c == '"' || c == '\'') {
            QByteArray value;
            qsizetype j = i + 1;
            // A literal ends at its closing quote or, left open, at the end of the line; escapes
            // are decoded first, so \" does not end it.
            while (j < n && src.at(j) != c && src.at(j) != '\n') {
                if (src.at(j) == '\\' && j + 1 < n)
                    j = DecodeEscape(src, j + 1, value);
                else
                    value += src.at(j++);
            }
            // Character literals become Other so their text is never taken for a string; the bytes
            // are read as UTF-8 only once the literal is complete, so multi-byte characters and
            // byte escapes join up.
            tokens << Token{c == '"' ? Token::String : Token::Other, QString::fromUtf8(value), line};
            i = j + 1;
        } else if (c == ':' && i + 1 < n && src.at(i + 1) == ':') {
            // "::" is one token so that LiteralValue can see the QString:: in front of fromUtf8.
            tokens << Token{Token::Punct, QStringLiteral("::"), line};
            i += 2;
        } else {
            // Every other character is a one-character punctuation token.
            tokens << Token{Token::Punct, QString(QLatin1Char(c)), line};
            ++i;
        }
    }
    return tokens;
}

// The literal value of one argument: adjacent string literals, possibly
// inside QStringLiteral(...), QString::fromUtf8(...) or QLatin1String(...).
bool LiteralValue(QList<Token> arg, QString& value)
{
    // The names that may wrap a literal argument without changing its value.
    static const QSet<QString> wrappers = {
        "QStringLiteral", "QLatin1String", "QLatin1StringView", "QString", "fromUtf8", "fromLatin1", "u8"};
    // Peels wrappers from the outside in: QString::fromUtf8("T") first loses QString and "::",
    // then fromUtf8 with its parentheses, leaving "T".
    while (arg.size() >= 3 && arg.first().kind == Token::Identifier && wrappers.contains(arg.first().text)) {
        if (arg.at(1).kind == Token::Punct && arg.at(1).text == QLatin1String("::")) {
            arg = arg.mid(2);
            continue;
        }
        // A wrapper whose parentheses do not enclose the whole argument, e.g. QString(a) + b,
        // makes the argument no literal.
        if (arg.at(1).text != QLatin1String("(") || arg.last().text != QLatin1String(")"))
            return false;
        arg = arg.mid(2, arg.size() - 3);
    }
    if (arg.isEmpty())
        return false;
    value.clear();
    // What is left must be string tokens only, joined as C++ joins adjacent literals, e.g. "a" "b"
    // gives "ab".
    for (const Token& t : arg) {
        if (t.kind != Token::String)
            return false;
        value += t.text;
    }
    return true;
}

// Finds every LangString followed by "(", a declaration as well as a call, and reads each
// argument's value and whether it is a literal.
QList<LangCall> FindLangStringCalls(const QByteArray& source)
{
    const QList<Token> tokens = Tokenize(source);
    QList<LangCall> calls;
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens.at(i).kind != Token::Identifier || tokens.at(i).text != QLatin1String("LangString")
            || tokens.at(i + 1).text != QLatin1String("("))
            continue;
        LangCall call;
        call.line = tokens.at(i).line;
        QList<Token> arg;
        // depth counts brackets opened inside the call, so the commas in g(1, 2) or {a, b} split
        // no argument; the first closing bracket at depth 0 ends the call.
        int depth = 0;
        qsizetype j = i + 2;
        for (; j < tokens.size(); ++j) {
            const Token& t = tokens.at(j);
            if (t.kind == Token::Punct
                && (t.text == QLatin1String("(") || t.text == QLatin1String("[") || t.text == QLatin1String("{"))) {
                ++depth;
            } else if (t.kind == Token::Punct
                       && (t.text == QLatin1String(")") || t.text == QLatin1String("]")
                           || t.text == QLatin1String("}"))) {
                if (depth == 0)
                    break;
                --depth;
            } else if (t.kind == Token::Punct && t.text == QLatin1String(",") && depth == 0) {
                QString value;
                // Value and flag are appended together, so args and literal always have the same
                // length.
                call.literal << LiteralValue(arg, value);
                call.args << value;
                arg.clear();
                continue;
            }
            arg << t;
        }
        // The last argument has no comma after it; LangString() gives no arguments at all.
        if (!arg.isEmpty()) {
            QString value;
            call.literal << LiteralValue(arg, value);
            call.args << value;
        }
        calls << call;
        // Scanning goes on after the call's closing bracket, so a LangString inside an argument is
        // not found as a call of its own.
        i = j;
    }
    return calls;
}

// The source tree root, given by the KALVINORA_SOURCE_DIR macro.
QString SourceDir() { return QStringLiteral(KALVINORA_SOURCE_DIR); }

// Keys whose German text is given twice in the program; deutsch.lng holds
// the one that fits every use.
struct TwoDefaults {
    const char* section;
    const char* key;
    // first and second are the two defaults the code uses for the key.
    const char* first;
    const char* second;
    // held is the one of the two that deutsch.lng must hold.
    const char* held;
};
// For ButtonStartCap, e.g., a call may default to either text, but deutsch.lng must hold
// "<B>%s</B> erzeugen".
constexpr TwoDefaults kTwoDefaults[] = {
    {"Main", "ButtonStartCap", "<B>PDF</B> erzeugen", "<B>%s</B> erzeugen", "<B>%s</B> erzeugen"},
    {"Option", "Acro4NoGS814", "ab Acrobat 4, ab GS 8.15", "ab Acrobat 4, kein GS 8.14", "ab Acrobat 4, kein GS 8.14"},
    {"Option", "Acro5", "ab Acrobat 5, ab GS 8.14", "ab Acrobat 5", "ab Acrobat 5"},
    {"Dialogs", "ButtonCancel", "&Abbrechen", "Abbrechen", "&Abbrechen"},
};

// Sections compare without case, as the reader matches them, keys with case.
const TwoDefaults* FindTwoDefaults(const QString& section, const QString& key)
{
    for (const TwoDefaults& t : kTwoDefaults) {
        if (section.compare(QLatin1String(t.section), Qt::CaseInsensitive) == 0 && key == QLatin1String(t.key))
            return &t;
    }
    return nullptr;
}

// Keys whose default in the program is English; deutsch.lng holds a German
// text for them, so that the German program speaks German throughout.
struct GermanForEnglish {
    const char* section;
    const char* key;
    const char* englishDefault;
    const char* german;
};
// Each row gives the English default the code uses and the German text deutsch.lng must hold
// instead.
constexpr GermanForEnglish kGermanForEnglish[] = {
    {"Main", "OutputConnect", "combine output document", "Ausgabedokumente zusammenfassen"},
    {"Main", "OutputNoConnect", "every source document creates a single output document (default)",
     "Jedes Quelldokument ergibt ein eigenes Ausgabedokument (Standard)"},
    {"Main", "PermNoPrint", "No Print", "Kein Drucken"},
    {"Main", "PermNoEdit", "No Edit", "Keine \u00c4nderungen"},
    {"Main", "PermNoCopy", "No Copy", "Kein Kopieren"},
};

// Matched like FindTwoDefaults: section without case, key with case.
const GermanForEnglish* FindGermanForEnglish(const QString& section, const QString& key)
{
    for (const GermanForEnglish& g : kGermanForEnglish) {
        if (section.compare(QLatin1String(g.section), Qt::CaseInsensitive) == 0 && key == QLatin1String(g.key))
            return &g;
    }
    return nullptr;
}

// where is the relative source path and the line, e.g. "core/Tools.cpp:12".
struct SourceCall {
    QString where;
    QString section, key, def;
};

// Reads every .cpp and .h below the listed folders, subfolders included, and keeps the calls with
// three arguments and a literal section and key; a call with a computed default goes to problems
// instead.
QList<SourceCall> ScanSources(QStringList* problems)
{
    QList<SourceCall> found;
    for (const char* folder : {"core", "platform", "ghostscript", "engine", "dialogs", "support", "app", "cli"}) {
        QDirIterator it(SourceDir() + QLatin1Char('/') + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Cuts off the source root and its slash, leaving a path such as "core/Tools.cpp".
            const QString relative = path.mid(SourceDir().size() + 1);
            for (const LangCall& call : FindLangStringCalls(TestFiles::ReadFile(path))) {
                const QString where = relative + QLatin1Char(':') + QString::number(call.line);
                // value() gives false for an argument that is not there, so calls with fewer
                // arguments are skipped as well.
                if (call.args.size() != 3 || !call.literal.value(0) || !call.literal.value(1))
                    continue;  // the lookup itself, or a key made at run time
                // A literal key with a computed default cannot be compared with deutsch.lng, so it
                // is reported rather than skipped.
                if (!call.literal.value(2)) {
                    problems->append(where + QStringLiteral(": the default of ") + call.args.at(0) + QLatin1Char('/')
                                     + call.args.at(1) + QStringLiteral(" is not a literal"));
                    continue;
                }
                found << SourceCall{where, call.args.at(0), call.args.at(1), call.args.at(2)};
            }
        }
    }
    return found;
}

// The raw entries of a language file, for the checks that the reader (which
// quietly takes the first of everything) cannot make.
struct RawEntry {
    QString section, key, value;
    int line;
};

// Splits only at CR LF and appends each oddity to problems as "name:line: message", counting lines
// from 1.
QList<RawEntry> RawEntries(const QString& text, QStringList* problems, const QString& name)
{
    QList<RawEntry> entries;
    QStringList lines = text.split(QStringLiteral("\r\n"));
    QString section;
    QSet<QString> sections;
    QSet<QString> keys;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& l = lines.at(i);
        const QString where = name + QLatin1Char(':') + QString::number(i + 1);
        // Empty lines are skipped, the file's trailing one too.
        if (l.isEmpty())
            continue;
        if (l.startsWith(u'[')) {
            // A header must start with "[" and end with "]"; any other "[" line is reported and
            // leaves the current section in place.
            if (!l.endsWith(u']')) {
                problems->append(where + QStringLiteral(": broken section header: ") + l);
                continue;
            }
            section = l.mid(1, l.size() - 2);
            // Sections compare in lower case, as the reader matches them, so [main] after [Main]
            // counts as repeated.
            if (sections.contains(section.toLower()))
                problems->append(where + QStringLiteral(": section repeated (ignored when read): ") + section);
            sections << section.toLower();
            // Key repeats are checked only inside one section block.
            keys.clear();
            continue;
        }
        const qsizetype eq = l.indexOf(u'=');
        // A line before the first header, or one without "=", is reported and gives no entry.
        if (section.isEmpty() || eq < 0) {
            problems->append(where + QStringLiteral(": line outside a section or without \"=\": ") + l);
            continue;
        }
        const QString key = l.left(eq);
        // Blanks at the ends of a key are reported because the reader keeps them in the key, so "
        // Blank" is not found as "Blank".
        if (key != key.trimmed())
            problems->append(where + QStringLiteral(": blank around the key: ") + l);
        if (keys.contains(key))
            problems->append(where + QStringLiteral(": key repeated (ignored when read): ") + key);
        keys << key;
        // The value is everything after the first "=", e.g. "K=a=b" gives "a=b".
        entries << RawEntry{section, key, l.mid(eq + 1), i + 1};
    }
    return entries;
}

QStringList Placeholders(const QString& text)
{
    // Matches printf-like placeholders, optionally numbered as in %1:s; e.g. "%d von %s" gives %d,
    // then %s.
    static const QRegularExpression re(QStringLiteral("%(?:\\d+:)?[sdfgxu]"));
    QStringList out;
    auto it = re.globalMatch(text);
    while (it.hasNext())
        out << it.next().captured();
    return out;
}

// A default that no entry is expected to hold, so a missing key is told apart from one whose value
// is empty.
const char* const kMissing = "\x01missing\x01";

}  // namespace

// Lets QList<bool> serve as a column type of a data-driven test.
Q_DECLARE_METATYPE(QList<bool>)

class TestLanguageKeys : public QObject {
    Q_OBJECT
private slots:
    // The scanner itself, on the ways a call can be written.
    void scanner_data()
    {
        // The source, then the arguments, literal flags and line the one call found in it must
        // have.
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QList<bool>>("literal");
        QTest::addColumn<int>("line");

        QTest::newRow("plain") << QByteArray("x = LangString(\"Main\", \"Key\", \"Text\");")
                               << QStringList{"Main", "Key", "Text"} << QList<bool>{true, true, true} << 1;
        // The call's line is that of LangString, here 2, not of its arguments below.
        QTest::newRow("split over lines")
            << QByteArray("a;\nb = LangString(\n    \"Main\",\n    \"Key\",\n    \"Text\");")
            << QStringList{"Main", "Key", "Text"} << QList<bool>{true, true, true} << 2;
        QTest::newRow("escaped quotes and backslash")
            << QByteArray("LangString(\"Main\", \"Key\", \"Er sagte \\\"ja\\\" \\\\ gut\")")
            << QStringList{"Main", "Key", "Er sagte \"ja\" \\ gut"} << QList<bool>{true, true, true} << 1;
        QTest::newRow("adjacent literals")
            << QByteArray("LangString(\"Main\", \"Key\", \"Erster Teil, \"\n  \"zweiter Teil\")")
            << QStringList{"Main", "Key", "Erster Teil, zweiter Teil"} << QList<bool>{true, true, true} << 1;
        QTest::newRow("umlauts and escapes")
            << QByteArray("LangString(\"Main\", \"K\", \"Gr\xC3\xBC\xC3\x9F\\n\\x41\\u00e4\")")
            << QStringList{"Main", "K", "Grüß\nAä"} << QList<bool>{true, true, true} << 1;
        // Wrapped, prefixed and converted literals all count as literals with the plain text
        // inside.
        QTest::newRow("wrapped literal") << QByteArray(
            "LangString(QStringLiteral(\"Main\"), u8\"K\", QString::fromUtf8(\"T\"))")
                                         << QStringList{"Main", "K", "T"} << QList<bool>{true, true, true} << 1;
        // The delimiter x lets )" stand inside the raw string without ending it.
        QTest::newRow("raw string") << QByteArray("LangString(\"Main\", \"K\", R\"x(a \"quoted\" )\" text)x\")")
                                    << QStringList{"Main", "K", "a \"quoted\" )\" text"}
                                    << QList<bool>{true, true, true} << 1;
        QTest::newRow("after comments and character literals")
            << QByteArray("// LangString(\"No\", \"No\", \"No\")\n/* LangString(\"A\",\n\"B\", \"C\") */ char q = '\"';"
                          " int n = 1'000; LangString(\"Main\", \"K\", \"T\");")
            << QStringList{"Main", "K", "T"} << QList<bool>{true, true, true} << 3;
        // The .arg(g(1, 2)) after the closing bracket adds no argument.
        QTest::newRow("call inside a call") << QByteArray("f(LangString(\"Main\", \"K\", \"T\").arg(g(1, 2)));")
                                            << QStringList{"Main", "K", "T"} << QList<bool>{true, true, true} << 1;
        // A non-literal argument gives an empty text and a false flag.
        QTest::newRow("non-literal default") << QByteArray("LangString(\"Main\", \"K\", text);")
                                             << QStringList{"Main", "K", ""} << QList<bool>{true, true, false} << 1;
        // A declaration is found too, with no literal argument; ScanSources drops it because its
        // section is not literal.
        QTest::newRow("the lookup itself")
            << QByteArray("QString LangString(const QString& s, const QString& k, const QString& d)")
            << QStringList{"", "", ""} << QList<bool>{false, false, false} << 1;
    }
    void scanner()
    {
        QFETCH(QByteArray, source);
        QFETCH(QStringList, args);
        QFETCH(QList<bool>, literal);
        QFETCH(int, line);
        const QList<LangCall> calls = FindLangStringCalls(source);
        // Each source holds exactly one call, so the first is the one under test.
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().args, args);
        QCOMPARE(calls.first().literal, literal);
        QCOMPARE(calls.first().line, line);
    }

    void stringsMentioningTheLookupAreNoCalls()
    {
        // Inside a string literal LangString is part of a String token, not an identifier, so no
        // call is found.
        QVERIFY(FindLangStringCalls("s = \"LangString(\\\"Main\\\", \\\"K\\\", \\\"T\\\")\";").isEmpty());
        QVERIFY(FindLangStringCalls("// LangString(\"Main\", \"K\", \"T\")").isEmpty());
    }

    void everyKeyIsInBothFiles()
    {
        QStringList problems;
        const QList<SourceCall> calls = ScanSources(&problems);

        // The scan sees calls as the program writes them; if it ever stops
        // seeing these, it has gone blind and proves nothing.
        auto seen = [&calls](const char* section, const char* key) {
            for (const SourceCall& c : calls) {
                if (c.section == QLatin1String(section) && c.key == QLatin1String(key))
                    return true;
            }
            return false;
        };
        QVERIFY(seen("Dialogs", "ButtonYes"));
        QVERIFY(seen("Main", "ChooseLg"));
        QVERIFY(seen("PswDlg", "Wiederholung"));

        const LanguageFile deutsch(SourceDir() + QStringLiteral("/lang/deutsch.lng"));
        const LanguageFile english(SourceDir() + QStringLiteral("/lang/english.lng"));
        // Used as the default of every lookup below, so an answer equal to it means the key is not
        // in the file.
        const QString missing = QString::fromLatin1(kMissing);
        for (const SourceCall& c : calls) {
            const QString name = c.section + QLatin1Char('/') + c.key;
            const QString de = deutsch.ReadString(c.section, c.key, missing);
            const QString en = english.ReadString(c.section, c.key, missing);
            // Each file is checked on its own; without a German text nothing is left to compare,
            // so the rest is skipped.
            if (de == missing)
                problems << c.where + QStringLiteral(": deutsch.lng lacks ") + name;
            if (en == missing)
                problems << c.where + QStringLiteral(": english.lng lacks ") + name;
            if (de == missing)
                continue;
            // Known exceptions come first: a key with two defaults must use one of them and
            // deutsch.lng the held one; a key with an English default must keep it and deutsch.lng
            // the listed German text.
            if (const TwoDefaults* two = FindTwoDefaults(c.section, c.key)) {
                if (c.def != QString::fromUtf8(two->first) && c.def != QString::fromUtf8(two->second))
                    problems << c.where + QStringLiteral(": default of ") + name + QStringLiteral(" is \"") + c.def
                                    + QStringLiteral("\", expected one of its two known texts");
                if (de != QString::fromUtf8(two->held))
                    problems << QStringLiteral("deutsch.lng: ") + name + QStringLiteral(" holds \"") + de
                                    + QStringLiteral("\", expected \"") + QString::fromUtf8(two->held)
                                    + QLatin1Char('"');
            } else if (const GermanForEnglish* g = FindGermanForEnglish(c.section, c.key)) {
                if (c.def != QString::fromUtf8(g->englishDefault))
                    problems << c.where + QStringLiteral(": default of ") + name + QStringLiteral(" is \"") + c.def
                                    + QStringLiteral("\", expected its English text");
                if (de != QString::fromUtf8(g->german))
                    problems << QStringLiteral("deutsch.lng: ") + name + QStringLiteral(" holds \"") + de
                                    + QStringLiteral("\", expected \"") + QString::fromUtf8(g->german)
                                    + QLatin1Char('"');
            } else if (de != c.def) {
                // Every other key must hold exactly the code's default in deutsch.lng.
                problems << c.where + QStringLiteral(": deutsch.lng has \"") + de + QStringLiteral("\" for ") + name
                                + QStringLiteral(", the code \"") + c.def + QLatin1Char('"');
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The failures below the engine are worded from a table, out of the
    // scan's sight: every kind has its text in both files, and deutsch.lng
    // holds the German text the program falls back to.
    void everyKindOfFailureIsWordedInBothFiles()
    {
        QStringList problems;
        const QString deutsch = SourceDir() + QStringLiteral("/lang/deutsch.lng");
        const QString english = SourceDir() + QStringLiteral("/lang/english.lng");
        // Walks the kinds by number from 0 through Unsupported, building each with the same file
        // and detail.
        for (int k = 0; k <= int(platform::FailureKind::Unsupported); ++k) {
            const platform::Failure failure(platform::FailureKind(k), QStringLiteral("F"), QStringLiteral("D"));
            // With no file open FailureText gives the program's own German text; the same failure
            // is then worded through each file in turn.
            OpenLanguageFile(QString());
            const QString fallback = FailureText(failure);
            OpenLanguageFile(deutsch);
            const QString de = FailureText(failure);
            OpenLanguageFile(english);
            const QString en = FailureText(failure);
            const QString name = QStringLiteral("kind ") + QString::number(k) + QStringLiteral(" (")
                                 + QString::fromUtf8(failure.what()) + QStringLiteral(")");
            // A fallback equal to what() means the kind has no German wording, only its English
            // log text.
            if (fallback == QString::fromUtf8(failure.what()))
                problems << name + QStringLiteral(": no wording");
            if (de != fallback)
                problems << name + QStringLiteral(": deutsch.lng has \"") + de + QStringLiteral("\", the code \"")
                                + fallback + QLatin1Char('"');
            // english.lng giving the German fallback means it has no entry for the kind.
            if (en == fallback)
                problems << name + QStringLiteral(": english.lng lacks it");
        }
        // Leaves no file open, as init expects of the next test.
        OpenLanguageFile(QString());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void languageFilesAreWellFormed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("deutsch") << QStringLiteral("deutsch.lng");
        QTest::newRow("english") << QStringLiteral("english.lng");
    }
    void languageFilesAreWellFormed()
    {
        QFETCH(QString, name);
        const QByteArray bytes = TestFiles::ReadFile(SourceDir() + QStringLiteral("/lang/") + name);
        QVERIFY(!bytes.isEmpty());
        // The decoder keeps its state, so hasError can tell after the whole file whether any byte
        // was not valid UTF-8.
        QStringDecoder decoder(QStringConverter::Utf8);
        const QString text = decoder(bytes);
        QVERIFY2(!decoder.hasError(), "not valid UTF-8");
        QVERIFY2(!bytes.startsWith("\xEF\xBB\xBF"), "no byte-order mark");
        // Equal counts of CR, LF and CR LF mean every break is CR LF, with no lone CR or LF.
        QCOMPARE(bytes.count('\r'), bytes.count('\n'));
        QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
        // The reader never reads the last line: the file ends with an empty one.
        QVERIFY2(bytes.endsWith("\r\n\r\n"), "must end with a line break and an empty line");

        QStringList problems;
        // Only the problems matter here, not the entries.
        RawEntries(text, &problems, name);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

        const LanguageFile reader(SourceDir() + QStringLiteral("/lang/") + name);
        // Each file must name its language, or the language list would show its file name instead.
        QVERIFY(!reader.ReadString(QStringLiteral("LangOptions"), QStringLiteral("LanguageName"), QString()).isEmpty());
    }

    // Both files hold the same keys, and a translation keeps the
    // placeholders the program fills in.
    void translationMatchesTheGermanFile()
    {
        QStringList problems;
        // Problems from both raw reads are gathered into the same list as the key checks.
        const QList<RawEntry> de =
            RawEntries(QString::fromUtf8(TestFiles::ReadFile(SourceDir() + QStringLiteral("/lang/deutsch.lng"))),
                       &problems, "deutsch.lng");
        const QList<RawEntry> en =
            RawEntries(QString::fromUtf8(TestFiles::ReadFile(SourceDir() + QStringLiteral("/lang/english.lng"))),
                       &problems, "english.lng");
        QHash<QString, QString> english;
        // Sections are keyed in lower case and keys as they are, matching how the reader looks
        // them up.
        for (const RawEntry& e : en)
            english.insert(e.section.toLower() + QLatin1Char('/') + e.key, e.value);
        QSet<QString> german;
        for (const RawEntry& e : de) {
            const QString id = e.section.toLower() + QLatin1Char('/') + e.key;
            german << id;
            if (!english.contains(id)) {
                problems << QStringLiteral("english.lng lacks ") + e.section + QLatin1Char('/') + e.key;
                continue;
            }
            // Placeholders must match in kind and order, so "%s von %d" against "%d of %s" counts
            // as differing.
            if (Placeholders(e.value) != Placeholders(english.value(id)))
                problems << QStringLiteral("placeholders differ for ") + e.section + QLatin1Char('/') + e.key;
        }
        // The reverse check: every English key must also be in the German file.
        for (const RawEntry& e : en) {
            if (!german.contains(e.section.toLower() + QLatin1Char('/') + e.key))
                problems << QStringLiteral("deutsch.lng lacks ") + e.section + QLatin1Char('/') + e.key;
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

KALVINORA_TEST_MAIN(TestLanguageKeys)
#include "TestLanguageKeys.moc"
