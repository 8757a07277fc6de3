/*
 * Exercises the language-file reader and the helpers built on it against fixtures and small files
 * written on the spot. One group reads sections and keys through LanguageFile, in four encodings
 * and three line-end styles, and traces how the last line, repeated sections and odd headers are
 * treated. Another group opens a file globally with OpenLanguageFile and reads it through
 * LangString, ExceptionText and IsUnicodeFile, covering missing and refused files. The rest checks
 * placeholder filling, HTML encoding and the listing of language files in a folder. The opened
 * file and the protocol switch are global state shared by all tests, so init and cleanup reset
 * both around every test.
 */
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "core/LanguageFile.h"
#include "core/Protocol.h"
#include "core/Tools.h"
#include "core/UniCodeException.h"
#include "platform/Failure.h"
#include "platform/SystemPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextDocument>

#include <sys/stat.h>

namespace {

// Builds the path of a fixture below the lang folder of the test fixtures, e.g. "rules.lng" gives
// the fixture path for "lang/rules.lng".
QString FixtureLang(const QString& name) { return TestEnvironment::FixturePath(QStringLiteral("lang/") + name); }

}  // namespace

// Each private slot is a test; a slot ending in _data fills the rows that the slot of the same
// name without the suffix is run once for.
class TestLanguageFile : public QObject {
    Q_OBJECT
private slots:
    // Opening an empty path leaves no language file active, so every LangString call starts out
    // giving its default, and the protocol stays off unless a test turns it on.
    void init()
    {
        OpenLanguageFile(QString());
        SetProtocolEnabled(false);
    }
    void cleanup()
    {
        // Resets the same global state after each test, and also the program file path, so a test
        // that changed any of it does not leak into the next one.
        OpenLanguageFile(QString());
        SetProtocolEnabled(false);
        platform::SetProgramFilePath(QString());
    }

    // Every reading rule, in every encoding a language file may come in.
    void readingRules_data()
    {
        // One row per file and rule: the fixture path, the section and key to look up, and the
        // text the lookup must give.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // The default handed to ReadString; a row that expects it asserts that the lookup misses.
        const QString def = QStringLiteral("<default>");
        struct Case {
            const char* name;
            const char* section;
            const char* key;
            QString expected;
        };
        // Every case runs against all four fixtures, so each rule must hold whatever the encoding;
        // e.g. "key case: other" expects the default because keys match with case, while "section
        // name ignores case" finds [Texte] as TEXTE.
        const QList<Case> cases = {
            {"umlauts and euro", "Texte", "Gruss", QStringLiteral("Grüß Gott – schön, 5 €")},
            {"empty value is not the default", "Texte", "Leer", QString()},
            {"value keeps further equals signs", "Texte", "Gleich", QStringLiteral("a=b=c")},
            {"leading blank belongs to the key", "Texte", "Blank", def},
            {"key with its leading blank", "Texte", " Blank", QStringLiteral("the blank belongs to the key")},
            {"blanks around equals: plain key misses", "Texte", "Spaced", def},
            {"blanks around equals: key with blank", "Texte", "Spaced ", QStringLiteral(" value")},
            {"key case: upper", "Texte", "Case", QStringLiteral("upper")},
            {"key case: lower", "Texte", "case", QStringLiteral("lower")},
            {"key case: other", "Texte", "CASE", def},
            {"first of a repeated key", "Texte", "Dup", QStringLiteral("first")},
            {"semicolon lines are ordinary lines", "Texte", "; Kommentar", QStringLiteral("looks like a key")},
            {"quotes stay", "Texte", "Quoted", QStringLiteral("\"in quotes\"")},
            {"markup and placeholder stay", "Texte", "Markup", QStringLiteral("<b>fett</b> %s<br>")},
            {"line without equals never matches", "Texte", "NoEquals", def},
            {"section name ignores case", "TEXTE", "Gruss", QStringLiteral("Grüß Gott – schön, 5 €")},
            {"header with blank after bracket opens nothing", "Blank", "AfterBlankHeader", def},
            {"lines after a broken header stay in the section before", "Texte", "AfterBlankHeader",
             QStringLiteral("belongs to Texte")},
            {"repeated section is dropped whole", "Texte", "OnlyInSecond", def},
            {"entry before an end-of-file mark", "Other", "Tail", QStringLiteral("x")},
            {"lines before the first section", "Texte", "LostKey", def},
            {"last line without break is not read", "Last", "LastLine", def},
            {"missing section", "Nowhere", "Gruss", def},
        };
        // The rows are the four files times the case list, named by joining both, e.g. "rules.lng:
        // quotes stay".
        for (const char* file : {"rules.lng", "rules-utf8bom.lng", "rules-utf16le.lng", "rules-utf16be.lng"}) {
            for (const Case& c : cases) {
                QTest::addRow("%s: %s", file, c.name)
                    << FixtureLang(QString::fromLatin1(file)) << QString::fromUtf8(c.section)
                    << QString::fromUtf8(c.key) << c.expected;
            }
        }
    }
    void readingRules()
    {
        QFETCH(QString, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // Stops at once on a missing fixture, which would otherwise pass as a default in every row
        // that expects one.
        QVERIFY(QFileInfo::exists(file));
        const LanguageFile reader(file);
        QCOMPARE(reader.ReadString(section, key, QStringLiteral("<default>")), expected);
    }

    void lineEnds_data()
    {
        // Each row names the break that replaces every CR LF of rules.lng.
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR") << QByteArray("\r");
    }
    void lineEnds()
    {
        QFETCH(QByteArray, lineEnd);
        QTemporaryDir dir;
        QByteArray text = TestFiles::ReadFile(FixtureLang(QStringLiteral("rules.lng")));
        // The fixture is taken to use CR LF throughout; replacing each pair turns it into LF-only
        // or CR-only text without touching the entries.
        text.replace("\r\n", lineEnd);
        const QString path = dir.filePath(QStringLiteral("ends.lng"));
        QVERIFY(TestFiles::WriteFile(path, text));
        const LanguageFile reader(path);
        QCOMPARE(reader.ReadString(QStringLiteral("Texte"), QStringLiteral("Gruss"), QString()),
                 QStringLiteral("Grüß Gott – schön, 5 €"));
        // An empty value still beats the default "d", whatever the line end.
        QCOMPARE(reader.ReadString(QStringLiteral("Texte"), QStringLiteral("Leer"), QStringLiteral("d")), QString());
        QCOMPARE(reader.ReadString(QStringLiteral("Other"), QStringLiteral("Tail"), QString()), QStringLiteral("x"));
        // The last-line rule holds for every break style: LastLine stays unread and gives the
        // default.
        QCOMPARE(reader.ReadString(QStringLiteral("Last"), QStringLiteral("LastLine"), QStringLiteral("d")),
                 QStringLiteral("d"));
    }

    // The last line of a file is never read, so a file must end with a
    // line break and an empty line to keep its last entry.
    void lastLine_data()
    {
        // The file content, then the values A and B must read as; "-" is the default, so "-" means
        // the entry was not read.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("ends with break and empty line") << QByteArray("[S]\r\nA=1\r\nB=2\r\n\r\n") << "1"
                                                        << "2";
        // With only one break at the end, B=2 stands on the last line and is lost.
        QTest::newRow("ends with a line break only") << QByteArray("[S]\r\nA=1\r\nB=2\r\n") << "1"
                                                     << "-";
        QTest::newRow("ends without line break") << QByteArray("[S]\r\nA=1\r\nB=2") << "1"
                                                 << "-";
        // The trailing ";end" line is the one that goes unread, so B=2 before it is kept.
        QTest::newRow("ends with a line of no entry") << QByteArray("[S]\r\nA=1\r\nB=2\r\n;end") << "1"
                                                      << "2";
        // Neither a bare header nor an empty file yields an entry.
        QTest::newRow("only a header") << QByteArray("[S]") << "-"
                                       << "-";
        QTest::newRow("empty file") << QByteArray() << "-"
                                    << "-";
    }
    void lastLine()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("last.lng"));
        QVERIFY(TestFiles::WriteFile(path, content));
        const LanguageFile reader(path);
        QCOMPARE(reader.ReadString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("-")), a);
        QCOMPARE(reader.ReadString(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("-")), b);
    }

    // Lookups start at the section found last; every section must still be
    // found from there, also the ones before it.
    void lookupsInAnyOrder()
    {
        // A reader made without a path is fed text through Parse; the text ends with an empty line
        // so that K=c is not the unread last line.
        LanguageFile reader;
        reader.Parse(QStringLiteral("[A]\nK=a\n[B]\nK=b\n[C]\nK=c\n\n"));
        // The order jumps forward and back and to the missing section X, so some searches must
        // find a section that lies before the one found last.
        const QStringList order = {"C", "A", "C", "B", "B", "A", "C", "X", "A"};
        for (const QString& section : order) {
            // Each section holds K with its own name in lower case, e.g. B gives "b"; X gives the
            // default.
            const QString expected = section == QLatin1String("X") ? QStringLiteral("-") : section.toLower();
            QCOMPARE(reader.ReadString(section, QStringLiteral("K"), QStringLiteral("-")), expected);
        }
    }

    // A repeated section is gone, also for a search that starts after the
    // first occurrence and would meet the repetition first.
    void repeatedSectionIsDroppedForEverySearch()
    {
        LanguageFile reader;
        // [a] repeats [A] in another case, and section names ignore case, so the whole block is
        // dropped: A keeps "a" and Only is not found.
        reader.Parse(
            QStringLiteral("[A]\r\nK=a\r\n[B]\r\nK=b\r\n[a]\r\nK=repeated\r\nOnly=repeated\r\n[C]\r\nK=c\r\n\r\n"));
        // Reading B, then A, then B again makes the searches start from different sections, one of
        // them after [A] with [a] ahead of it.
        QCOMPARE(reader.ReadString(QStringLiteral("B"), QStringLiteral("K"), QStringLiteral("-")), QStringLiteral("b"));
        QCOMPARE(reader.ReadString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("-")), QStringLiteral("a"));
        QCOMPARE(reader.ReadString(QStringLiteral("B"), QStringLiteral("K"), QStringLiteral("-")), QStringLiteral("b"));
        QCOMPARE(reader.ReadString(QStringLiteral("a"), QStringLiteral("Only"), QStringLiteral("-")),
                 QStringLiteral("-"));
        QCOMPARE(reader.ReadString(QStringLiteral("C"), QStringLiteral("K"), QStringLiteral("-")), QStringLiteral("c"));
    }

    void missingFileGivesDefaults()
    {
        QTemporaryDir dir;
        // Three paths that give nothing to read: a file that does not exist, a folder, and an
        // empty path.
        for (const QString& path : {dir.filePath(QStringLiteral("none.lng")), dir.path(), QString()}) {
            OpenLanguageFile(path);
            // The three arguments are section, key and the German default, which comes back
            // unchanged when no file is open.
            QCOMPARE(LangString("Main", "Caption", "Worddateien zu PDF"), QStringLiteral("Worddateien zu PDF"));
        }
    }

    // A language file that is not a regular file, or far too large, is not
    // read: every text is the default, and the reader says why.
    void unreadableKindsOfFileAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // kind picks how the file at the path is made; reason is the German wording the refusal
        // must contain.
        QTest::newRow("FIFO") << "fifo"
                              << "keine gewöhnliche Datei";
        QTest::newRow("link to /dev/zero") << "zero"
                                           << "keine gewöhnliche Datei";
        QTest::newRow("larger than 4 MB") << "large"
                                          << "größer als 4 MB";
    }
    void unreadableKindsOfFileAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("english.lng"));
        // mkfifo makes a named pipe at the path, a file that is not a regular one.
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else
            QVERIFY(TestFiles::WriteFile(path,
                                         "[Main]\r\nCaption=Big\r\n" + QByteArray(5 * 1024 * 1024, 'x') + "\r\n\r\n"));
        OpenLanguageFile(path);
        // The refusal must name both the path and the reason; on failure the whole refusal text is
        // printed.
        QVERIFY2(ActiveLanguageFile().Refusal().contains(path) && ActiveLanguageFile().Refusal().contains(reason),
                 qPrintable(ActiveLanguageFile().Refusal()));
        QCOMPARE(LangString("Main", "Caption", "Worddateien zu PDF"), QStringLiteral("Worddateien zu PDF"));
        // Opening a good file afterwards clears the refusal, so it only ever describes the file
        // opened last.
        OpenLanguageFile(FixtureLang(QStringLiteral("rules-utf16le.lng")));
        QCOMPARE(ActiveLanguageFile().Refusal(), QString());
    }

    void langStringUsesTheOpenedFile()
    {
        OpenLanguageFile(FixtureLang(QStringLiteral("rules-utf16le.lng")));
        // The lower-case section "texte" still finds [Texte], through the globally opened file.
        QCOMPARE(LangString("texte", "Gruss", "default"), QStringLiteral("Grüß Gott – schön, 5 €"));
        QCOMPARE(LangString("Texte", "Missing", "Vorgabe"), QStringLiteral("Vorgabe"));
        // Closing the file again brings back the defaults for keys that the file held.
        OpenLanguageFile(QString());
        QCOMPARE(LangString("Texte", "Gruss", "default"), QStringLiteral("default"));
    }

    // Every text is filled in one pass, "%s" and "%d" alike and in turn.
    void placeholders_data()
    {
        // The text, the values to put in, and the text they must give.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("filled");
        QTest::newRow("two texts") << "Die Datei %s kann nicht gelesen werden: %s"
                                   << QStringList{"a.doc", "kein Zugriff"}
                                   << "Die Datei a.doc kann nicht gelesen werden: kein Zugriff";
        QTest::newRow("a number") << "%d Dokument(e) konvertiert." << QStringList{"3"} << "3 Dokument(e) konvertiert.";
        // Values are not scanned again once put in, so the "%s" inside "100%s.doc" stays and "x"
        // fills the second place.
        QTest::newRow("a value holding a placeholder stays")
            << "%s: %s" << QStringList{"100%s.doc", "x"} << "100%s.doc: x";
        // Places left without a value keep their "%s"; surplus values are dropped.
        QTest::newRow("fewer values leave the rest") << "%s und %s" << QStringList{"eins"} << "eins und %s";
        QTest::newRow("more values than places") << "nur %s" << QStringList{"eins", "zwei"} << "nur eins";
        // A percent sign followed by a blank is no placeholder and stays as it is.
        QTest::newRow("a lone percent sign") << "100 % von %s" << QStringList{"x"} << "100 % von x";
    }
    void placeholders()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        QFETCH(QString, filled);
        QCOMPARE(FillPlaceholders(text, values), filled);
    }

    // A failure below the engine carries facts; the user reads them in the
    // language of the language file, the log in English.
    void failureIsWordedInTheUsersLanguage()
    {
        // full carries a detail and bare does not; both name the same kind and file.
        const platform::Failure full(platform::FailureKind::CannotWrite, QStringLiteral("/tmp/out/a.ps"),
                                     QStringLiteral("No space left on device"));
        const platform::Failure bare(platform::FailureKind::CannotWrite, QStringLiteral("/tmp/out/a.ps"));
        // what() is the English text for the log, whichever language file is open.
        QCOMPARE(QString::fromUtf8(full.what()),
                 QStringLiteral("The file \"/tmp/out/a.ps\" cannot be written: No space left on device"));

        // With no file open the German fallback applies; the detail follows after a colon, and
        // bare has no colon part.
        OpenLanguageFile(QString());
        QCOMPARE(ExceptionText(full),
                 QStringLiteral("Die Datei \"/tmp/out/a.ps\" kann nicht geschrieben werden: No space left on device"));
        QCOMPARE(ExceptionText(bare), QStringLiteral("Die Datei \"/tmp/out/a.ps\" kann nicht geschrieben werden"));

        // english.lng from the source tree gives the English wording, with the same detail rule.
        OpenLanguageFile(QStringLiteral(KALVINORA_SOURCE_DIR) + QStringLiteral("/lang/english.lng"));
        QCOMPARE(ExceptionText(full),
                 QStringLiteral("The file \"/tmp/out/a.ps\" cannot be written: No space left on device"));
        QCOMPARE(ExceptionText(bare), QStringLiteral("The file \"/tmp/out/a.ps\" cannot be written"));
        // For TimedOut the second value, here 60, becomes the number of seconds in the sentence.
        const platform::Failure timedOut(platform::FailureKind::TimedOut, QStringLiteral("pdftops"),
                                         QStringLiteral("60"));
        QCOMPARE(ExceptionText(timedOut), QStringLiteral("\"pdftops\" did not finish within 60 seconds."));
    }

    void isUnicodeFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("unicode");
        QTest::addColumn<bool>("logged");
        // unicode is what IsUnicodeFile must answer, logged whether an error line must appear;
        // only the two UTF-16 marks count as unicode, the UTF-8 mark does not.
        QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE[\0", 4) << true << false;
        QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0[", 4) << true << false;
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF[A]\r\n") << false << false;
        QTest::newRow("8-bit") << QByteArray("[A]\r\n") << false << false;
        // Files shorter than two bytes hold no mark; the check then answers true and writes an
        // error line.
        QTest::newRow("one byte") << QByteArray("[") << true << true;
        QTest::newRow("empty") << QByteArray() << true << true;
    }
    void isUnicodeFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, unicode);
        QFETCH(bool, logged);
        // Removing the protocol file first means the log read back holds only what this call
        // wrote.
        QFile::remove(ProtocolFileName());
        SetProtocolEnabled(true);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.lng"));
        QVERIFY(TestFiles::WriteFile(path, content));
        QCOMPARE(IsUnicodeFile(path), unicode);
        const QString log = QString::fromUtf8(TestFiles::ReadFile(ProtocolFileName()));
        // The error line names the file in quotes, followed by a colon and the reason.
        QCOMPARE(log.contains(QStringLiteral("Error - Check Unicode of File \"") + path + QStringLiteral("\": ")),
                 logged);
        // Only asked, never changed.
        QCOMPARE(TestFiles::ReadFile(path), content);
    }

    // A file that cannot be opened also gives true, is not created by the check, and leaves an
    // error line whose reason is not empty, as the \S after the colon demands.
    void isUnicodeFileOnMissingFile()
    {
        QFile::remove(ProtocolFileName());
        SetProtocolEnabled(true);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing.lng"));
        QVERIFY(IsUnicodeFile(path));
        QVERIFY(!QFileInfo::exists(path));
        const QString log = QString::fromUtf8(TestFiles::ReadFile(ProtocolFileName()));
        QVERIFY2(log.contains(QRegularExpression(QStringLiteral(" - Error - Check Unicode of File \"")
                                                 + QRegularExpression::escape(path) + QStringLiteral("\": \\S"))),
                 qPrintable(log));
    }

    void htmlEncode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Latin-1 characters from 160 on get named entities, characters beyond Latin-1 a decimal
        // reference: € is U+20AC, 8364, and U+1F600 gives 128512 as one reference, not two for its
        // surrogates.
        QTest::newRow("o umlaut") << QStringLiteral("schön") << QStringLiteral("sch&ouml;n");
        QTest::newRow("sharp s") << QStringLiteral("Straße") << QStringLiteral("Stra&szlig;e");
        QTest::newRow("ampersand outside tags") << QStringLiteral("A & B") << QStringLiteral("A &amp; B");
        QTest::newRow("quotation mark outside tags") << QStringLiteral("\"x\"") << QStringLiteral("&quot;x&quot;");
        // Inside a tag nothing is encoded, so the href keeps its Ä and its &, while the link text
        // between the tags becomes &Auml;.
        QTest::newRow("link around A umlaut") << QStringLiteral("<a href=\"Ärger.htm?a=1&b=2\">Ä</a>")
                                              << QStringLiteral("<a href=\"Ärger.htm?a=1&b=2\">&Auml;</a>");
        QTest::newRow("euro sign") << QStringLiteral("5 €") << QStringLiteral("5 &#8364;");
        QTest::newRow("beyond the basic plane") << QStringLiteral("a\U0001F600b") << QStringLiteral("a&#128512;b");
        QTest::newRow("no-break space and y diaeresis")
            << QStringLiteral("\u00A0\u00FF") << QStringLiteral("&nbsp;&yuml;");
        // Tab and the C1 characters 0x85 and 0x9F lie below 160 and are left as they are.
        QTest::newRow("control and C1 characters stay")
            << QStringLiteral("a\tb\u0085c\u009F") << QStringLiteral("a\tb\u0085c\u009F");
        QTest::newRow("nested tags") << QStringLiteral("<b><i>ü</i></b> & ä")
                                     << QStringLiteral("<b><i>&uuml;</i></b> &amp; &auml;");
        // After a stray ">" the counter is below zero: the next tag's
        // content is encoded as well.
        QTest::newRow("stray closing bracket")
            << QStringLiteral("a > b <a href=\"x\">ü</a>") << QStringLiteral("a > b <a href=&quot;x&quot;>&uuml;</a>");
        // An empty text gives an empty text.
        QTest::newRow("empty") << QString() << QString();
    }
    void htmlEncode()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(HTMLEncode(text), expected);
    }

    // Every Latin-1 character from 160 on gets an entity that an HTML
    // reader turns back into the same character.
    void htmlEncodeLatin1EntitiesRoundTrip()
    {
        // A named entity: an ampersand, a letter, letters or digits, then a semicolon, so none of
        // the 96 characters from 160 to 255 may fall back to a numeric reference.
        static const QRegularExpression entity(QStringLiteral("^&[A-Za-z][A-Za-z0-9]*;$"));
        for (char16_t u = 160; u <= 255; ++u) {
            const QString encoded = HTMLEncode(QString(QChar(u)));
            QVERIFY2(entity.match(encoded).hasMatch(), qPrintable(encoded));
            // QTextDocument serves as the HTML reader; toRawText keeps the no-break space as
            // U+00A0, where plain text would give an ordinary blank.
            QTextDocument doc;
            doc.setHtml(QStringLiteral("x") + encoded + QStringLiteral("x"));
            QCOMPARE(doc.toRawText(), QStringLiteral("x") + QChar(u) + QStringLiteral("x"));
        }
    }

    void findLanguageFiles()
    {
        QTemporaryDir dir;
        // named.lng gives its LanguageName, unnamed.lng lacks one, the hidden file still counts,
        // while the .txt file and the folder named folder.lng must not be listed.
        QVERIFY(TestFiles::WriteFile(dir.filePath(QStringLiteral("named.lng")),
                                     "[LangOptions]\r\nLanguageName=Ελληνικά\r\n\r\n"));
        QVERIFY(TestFiles::WriteFile(dir.filePath(QStringLiteral("unnamed.lng")), "[Main]\r\nX=1\r\n\r\n"));
        QVERIFY(TestFiles::WriteFile(dir.filePath(QStringLiteral(".hidden.lng")),
                                     "[LangOptions]\r\nLanguageName=Versteckt\r\n\r\n"));
        QVERIFY(TestFiles::WriteFile(dir.filePath(QStringLiteral("other.txt")),
                                     "[LangOptions]\r\nLanguageName=Nein\r\n\r\n"));
        QDir(dir.path()).mkdir(QStringLiteral("folder.lng"));
        QSet<QString> found;
        // The folder path ends with a slash; each choice is joined into "file|name" so the set
        // compares regardless of the order found.
        for (const LanguageChoice& c : FindLanguageFiles(dir.path() + QLatin1Char('/')))
            found << c.fileName + QLatin1Char('|') + c.languageName;
        // A file without a LanguageName is listed under its own file name.
        const QSet<QString> expected = {QStringLiteral("named.lng|Ελληνικά"), QStringLiteral("unnamed.lng|unnamed.lng"),
                                        QStringLiteral(".hidden.lng|Versteckt")};
        QCOMPARE(found, expected);
        // The empty folder named folder.lng holds no file, so listing it gives nothing.
        QVERIFY(FindLanguageFiles(dir.filePath(QStringLiteral("folder.lng")) + QLatin1Char('/')).isEmpty());
    }
};

KALVINORA_TEST_MAIN(TestLanguageFile)
#include "TestLanguageFile.moc"
