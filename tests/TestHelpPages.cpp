/*
 * Tests of the help-page builders. The FAQ and manual pages come back as line lists filled through
 * a text-lookup callback, and each test compares them with HTML put together by the helpers here.
 * Lookup turns a nested map into that callback, KeyNames makes every key show as its own name, and
 * ReadLanguageFile and ReadPage read shipped files the way the program does. initTestCase puts
 * fake xdg-open and xdg-mime scripts first on PATH, so opening a page only appends its URL to a
 * log, and init deletes that log before each test. Later tests write the pages into the data
 * folder, check that every linked file exists, check that the shipped language files fill every
 * marker, and check the warnings given when the desktop has no program.
 */
#include "support/RecordingDialogHost.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "core/DesktopOpen.h"
#include "core/LanguageFile.h"
#include "core/Settings.h"
#include "core/UniCodeException.h"
#include "platform/SystemPaths.h"
#include "support/AnleitungUnit.h"
#include "support/FAQUnit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// kFolder is the program folder handed to the builders. kPrefix is the file URL the pages are
// expected to make from it, with the blank left as it is.
const QString kFolder = QStringLiteral("/opt/Kalvinora Programm/");
const QString kPrefix = QStringLiteral("file:///opt/Kalvinora Programm/");

// Texts by section and key, as a language file would give them.
using Texts = QMap<QString, QMap<QString, QString>>;

// The lambda captures its own copy of the map, so the callback stays valid after the caller's
// Texts is gone.
HelpTextLookup Lookup(const Texts& texts)
{
    return [texts](const QString& section, const QString& key, const QString& def) {
        // A missing section answers def, the same as a missing key in a section that exists. The
        // map itself is never changed by a lookup.
        const auto s = texts.constFind(section);
        if (s == texts.constEnd())
            return def;
        return s->value(key, def);
    };
}

// Every key answers with its own name in brackets, so the manual shows which
// keys it uses. (The FAQ would never end with it.)
HelpTextLookup KeyNames()
{
    return [](const QString&, const QString& key, const QString&) { return '[' + key + ']'; };
}

// These are the ten lines the FAQ page is expected to start with. Only the stylesheet line, index
// 6, depends on the prefix, and the FAQ tests read the first contents line at index 10 because of
// this head.
QStringList FAQHead(const QString& prefix)
{
    return {
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<title>tovel-werk  -  Kalvinora FAQ</title>"),
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"),
        QStringLiteral("<meta name=\"Author\" content=\"Kalvinora\">"),
        QStringLiteral("<meta name=\"Content-language\" content=\"DE\">"),
        QStringLiteral("\t<link rel=\"STYLESHEET\" type=\"text/css\" href=\"") + prefix
            + QStringLiteral("style.css\">"),
        QStringLiteral("</head>"),
        QStringLiteral(
            "<body bgcolor=\"#ffffcc\" text=\"#000080\" link=\"#0000CC\" vlink=\"#0000CC\" alink=\"#0000CC\">"),
        QStringLiteral(
            "<p align=\"center\"><font face=\"Arial, Helvetica, sans-serif\" size=\"2\"><b><a name=\"Top\"></a>"
            "FAQ - Kalvinora</b></font></p>"),
    };
}

// One contents entry that links to the anchor F<n>. For example, n = 2 gives href "#F2", which
// points at the anchor that QuestionLine(2, ...) sets.
QString ContentsLine(int n, const QString& question)
{
    return QStringLiteral(
               "<p><font face=\"Arial, Helvetica, sans-serif\" size=\"2\"><a href=\"#F%1\">%2</a></font></p>")
        .arg(n)
        .arg(question);
}

// The two-argument arg fills %2 and %3 in a single pass, so a percent sign inside the question is
// not replaced again by the answer.
QString QuestionLine(int n, const QString& question, const QString& answer)
{
    return QStringLiteral(
               "<p><font face=\"Arial, Helvetica, sans-serif\" size=\"2\"><a name=\"F%1\"></a><b>F</b>: %2<br>"
               "<b>A</b>: %3</font></p>")
        .arg(n)
        .arg(question, answer);
}

// The marker keys of the manual as this program builds it.
QStringList ManualKeys()
{
    // Keys are collected in template order and duplicates are kept. A line holding "##0310##
    // ##0315##" adds 0310 and then 0315.
    QStringList keys;
    // Static, so the pattern is compiled once. Only exactly four digits between the double number
    // signs count as a marker.
    static const QRegularExpression marker(QStringLiteral("##(\\d{4})##"));
    // Only the new-system template is scanned, so keys used only by the old variant are not
    // required of the language files.
    for (const QString& line : AnleitungTemplate(true)) {
        auto it = marker.globalMatch(line);
        while (it.hasNext())
            keys << it.next().captured(1);
    }
    return keys;
}

// Reads a shipped language file the way the program's reader does: the
// first section of a name (letter case ignored), the first entry of a key,
// and never the file's last line.
Texts ReadLanguageFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Any of CR LF, a lone CR or a lone LF ends a line.
    QStringList lines = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // For "a=1\r\n" the split gives ["a=1", ""], so removing the last piece drops only the empty
    // text. A file without a final line break loses its real last line, which is why the shipped
    // files must end in a blank line.
    if (!lines.isEmpty())
        lines.removeLast();
    Texts texts;
    QString section;
    // Starts true, so entries that come before the first section header are ignored.
    bool skip = true;
    for (const QString& line : lines) {
        // A header must start with "[" and end with "]" with nothing trimmed around it. A header
        // with leading blanks is read as an ordinary line.
        if (line.startsWith('[') && line.endsWith(']')) {
            section = line.mid(1, line.size() - 2);
            bool seen = false;
            // Compares the name against every section seen so far, ignoring letter case. "[faq]"
            // after "[FAQ]" counts as seen, and the first spelling stays the key.
            for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
                seen = seen || it.key().compare(section, Qt::CaseInsensitive) == 0;
            // A repeated section is skipped as a whole, including entries whose keys the first
            // section lacks.
            skip = seen;
            if (!seen)
                texts[section];
            continue;
        }
        // The split is at the first "=", so a value may contain "=". The key is kept exactly,
        // blanks included.
        const qsizetype eq = line.indexOf('=');
        if (skip || eq < 0)
            continue;
        const QString key = line.left(eq);
        // The first entry of a key wins, and later duplicates in the same section are ignored.
        if (!texts[section].contains(key))
            texts[section][key] = line.mid(eq + 1);
    }
    return texts;
}

// Problems come back as one-line sentinel lists instead of a failure, so a QCOMPARE against real
// lines shows the reason.
QStringList ReadPage(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    const QByteArray bytes = f.readAll();
    // Every LF must be part of a CR LF pair and the file must end with one. A single bare LF makes
    // the counts differ.
    if (!bytes.endsWith("\r\n") || bytes.count('\n') != bytes.count("\r\n"))
        return {QStringLiteral("<not CR LF>")};
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    // Drops the empty piece that follows the final CR LF.
    lines.removeLast();
    return lines;
}

}  // namespace

class TestHelpPages : public QObject {
    Q_OBJECT

    QTemporaryDir m_fakeDesktop;
    // Path of the log file the fake xdg-open appends to. It holds one line per open request, and
    // the folder lives as long as the test object.
    QString m_openedLog;

private slots:
    void initTestCase()
    {
        // A desktop whose browser only writes down what it was asked to open.
        m_openedLog = m_fakeDesktop.filePath(QStringLiteral("opened.txt"));
        // Each helper program is written as a shell script with the given body into the fake
        // desktop folder.
        const auto script = [this](const QString& name, const QByteArray& body) {
            QVERIFY(TestFiles::WriteProgram(m_fakeDesktop.filePath(name), "#!/bin/sh\n" + body));
        };
        // Appends its first argument and a newline to the log. The log path is placed inside
        // single quotes in the script.
        script(QStringLiteral("xdg-open"), "printf '%s\\n' \"$1\" >> '" + m_openedLog.toUtf8() + "'\n");
        // Answers text/html when the second argument is "filetype", and a desktop entry name for
        // any other query.
        script(QStringLiteral("xdg-mime"),
               "if [ \"$2\" = filetype ]; then echo text/html; else echo browser.desktop; fi\n");
        // Prepending the folder makes these scripts win over real desktop tools for the whole test
        // run.
        qputenv("PATH", m_fakeDesktop.path().toLocal8Bit() + ':' + qgetenv("PATH"));
    }

    // Runs before every test function, so a test that opens nothing can check that the log does
    // not exist.
    void init() { QFile::remove(m_openedLog); }

    // Frage4 is missing, so Frage5 and Antwort5 never appear. Frage3 has no answer and still
    // shows, with an empty answer.
    void faqStopsAtTheFirstMissingQuestion()
    {
        Texts texts;
        texts[QStringLiteral("FAQ")] = {
            {QStringLiteral("Frage1"), QStringLiteral("Eins?")}, {QStringLiteral("Antwort1"), QStringLiteral("Ja.")},
            {QStringLiteral("Frage2"), QStringLiteral("Zwei?")}, {QStringLiteral("Antwort2"), QStringLiteral("Nein.")},
            {QStringLiteral("Frage3"), QStringLiteral("Drei?")},  // no answer: it stays empty
            {QStringLiteral("Frage5"), QStringLiteral("Fünf?")}, {QStringLiteral("Antwort5"), QStringLiteral("Nie.")},
        };
        // Expected shape: the ten head lines, three contents lines, "<hr>", three question lines,
        // then the body and html ends.
        QStringList expected = FAQHead(kPrefix);
        expected << ContentsLine(1, QStringLiteral("Eins?")) << ContentsLine(2, QStringLiteral("Zwei?"))
                 << ContentsLine(3, QStringLiteral("Drei?")) << QStringLiteral("<hr>")
                 << QuestionLine(1, QStringLiteral("Eins?"), QStringLiteral("Ja."))
                 << QuestionLine(2, QStringLiteral("Zwei?"), QStringLiteral("Nein."))
                 << QuestionLine(3, QStringLiteral("Drei?"), QString()) << QStringLiteral("</body>")
                 << QStringLiteral("</html>");
        QCOMPARE(FAQPageLines(kFolder, Lookup(texts)), expected);
    }

    void faqWithoutAFirstQuestion_data()
    {
        QTest::addColumn<QString>("firstQuestion");
        // A null value stands for "no Frage1 key at all", while the next row gives the key with an
        // empty value.
        QTest::newRow("missing") << QString();
        QTest::newRow("empty") << QStringLiteral("");
    }

    void faqWithoutAFirstQuestion()
    {
        QFETCH(QString, firstQuestion);
        Texts texts;
        // isNull tells the two rows apart. In both, Frage2 exists but never shows, because the
        // list stops at the first empty question.
        if (!firstQuestion.isNull())
            texts[QStringLiteral("FAQ")][QStringLiteral("Frage1")] = firstQuestion;
        texts[QStringLiteral("FAQ")][QStringLiteral("Frage2")] = QStringLiteral("Zwei?");
        QStringList expected = FAQHead(kPrefix);
        // With no first question only the head, the rule and the closing tags remain.
        expected << QStringLiteral("<hr>") << QStringLiteral("</body>") << QStringLiteral("</html>");
        QCOMPARE(FAQPageLines(kFolder, Lookup(texts)), expected);
    }

    void faqEncodesTextAndKeepsMarkup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");

        // Expected encoding: non-ASCII letters become named entities, and "&" and quotes are
        // encoded, but existing tags stay as written.
        QTest::newRow("ampersand and umlaut")
            << QStringLiteral("Ärger & Ähnliches?") << QStringLiteral("&Auml;rger &amp; &Auml;hnliches?");
        QTest::newRow("markup kept") << QStringLiteral("Was ist <b>fett</b>?")
                                     << QStringLiteral("Was ist <b>fett</b>?");
        QTest::newRow("link around an umlaut") << QStringLiteral("<a href=\"x.htm\">Ä</a> \"Zitat\"")
                                               << QStringLiteral("<a href=\"x.htm\">&Auml;</a> &quot;Zitat&quot;");
        // The euro sign has code point 8364 and no named entity here, so it is written as a
        // numeric reference.
        QTest::newRow("beyond Latin-1") << QStringLiteral("Preis in €?") << QStringLiteral("Preis in &#8364;?");
        // U+1F600 is 128512, so a character outside the basic plane becomes one reference from its
        // full code point, not two for its surrogate halves.
        QTest::newRow("outside the basic plane") << QStringLiteral("Smiley 😀?") << QStringLiteral("Smiley &#128512;?");
    }

    void faqEncodesTextAndKeepsMarkup()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        Texts texts;
        // The same text is used for question and answer, so one expected string checks both
        // places.
        texts[QStringLiteral("FAQ")] = {{QStringLiteral("Frage1"), text}, {QStringLiteral("Antwort1"), text}};
        const QStringList lines = FAQPageLines(kFolder, Lookup(texts));
        // Index 10 is the first line after the head. Index 12 skips the "<hr>" at 11, since there
        // is only one question.
        QCOMPARE(lines.at(10), ContentsLine(1, encoded));
        QCOMPARE(lines.at(12), QuestionLine(1, encoded, encoded));
    }

    void faqTextsAreNotExpandedAgain()
    {
        // A question that happens to contain the page's own placeholders
        // comes out as written.
        Texts texts;
        texts[QStringLiteral("FAQ")] = {
            {QStringLiteral("Frage1"), QStringLiteral("Was heißt ##LINKZSFG## und ##ANTWORT##?")},
            {QStringLiteral("Antwort1"), QStringLiteral("##NAMELINK## ##FRAGE##")},
        };
        const QStringList lines = FAQPageLines(kFolder, Lookup(texts));
        // The ß is encoded while the placeholders stay literal. This shows texts are encoded but
        // not scanned for placeholders again.
        QCOMPARE(lines.at(10), ContentsLine(1, QStringLiteral("Was hei&szlig;t ##LINKZSFG## und ##ANTWORT##?")));
        QCOMPARE(lines.at(12), QuestionLine(1, QStringLiteral("Was hei&szlig;t ##LINKZSFG## und ##ANTWORT##?"),
                                            QStringLiteral("##NAMELINK## ##FRAGE##")));
    }

    void pathPrefixKeepsTheFolderAsItIs_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("link");
        QTest::newRow("blanks") << "/opt/Kalvinora Programm/"
                                << "file:///opt/Kalvinora Programm/style.css";
        // A folder without a trailing slash is expected to gain one before "style.css".
        QTest::newRow("no trailing slash") << "/usr/lib/kalvinora"
                                           << "file:///usr/lib/kalvinora/style.css";
        // A folder shaped like a manual marker must not be expanded as one.
        QTest::newRow("looks like a marker") << "/opt/##0010##/"
                                             << "file:///opt/##0010##/style.css";
    }

    void pathPrefixKeepsTheFolderAsItIs()
    {
        QFETCH(QString, folder);
        QFETCH(QString, link);
        const QString linkLine =
            QStringLiteral("\t<link rel=\"STYLESHEET\" type=\"text/css\" href=\"") + link + QStringLiteral("\">");
        QCOMPARE(FAQPageLines(folder, Lookup(Texts())).at(6), linkLine);
        QCOMPARE(AnleitungPageLines(folder, true, KeyNames()).at(6), linkLine);
    }

    // Key 0010 is missing from the section, so the manual shows it with single number signs
    // instead of its text.
    void manualMissingKeyShowsTheKey()
    {
        Texts texts;
        texts[QStringLiteral("Anleitung")] = {{QStringLiteral("0315"), QStringLiteral("zweiter Teil")},
                                              {QStringLiteral("0020"), QStringLiteral("Einleitung & mehr")}};
        const QStringList lines = AnleitungPageLines(kFolder, true, Lookup(texts));
        QVERIFY(lines.contains(QStringLiteral("  <p class=\"headline\">#0010#</p>")));
        // A found text is encoded like the FAQ's: "&" becomes "&amp;".
        QVERIFY(lines.contains(QStringLiteral("<p class=\"Text\">Einleitung &amp; mehr</p>")));
        // The rest of the line is still expanded after a missing key.
        QVERIFY(lines.contains(QStringLiteral("    <td>#0310# zweiter Teil</td>")));
    }

    void manualTextsAreNotExpandedAgain_data()
    {
        QTest::addColumn<QString>("text0310");
        QTest::addColumn<QString>("line");

        // Each row gives the text for key 0310. All other keys answer with their bracketed names,
        // and the cell also holds marker 0315.
        QTest::newRow("its own marker") << "A ##0310## B"
                                        << "    <td>A ##0310## B [0315]</td>";
        QTest::newRow("the next marker") << "##0315##"
                                         << "    <td>##0315## [0315]</td>";
        QTest::newRow("a stray pair of number signs") << "C## D"
                                                      << "    <td>C## D [0315]</td>";
        QTest::newRow("the path placeholder") << "##PATH##"
                                              << "    <td>##PATH## [0315]</td>";
    }

    void manualTextsAreNotExpandedAgain()
    {
        QFETCH(QString, text0310);
        QFETCH(QString, line);
        const HelpTextLookup names = KeyNames();
        // Captures by reference. This works because the callback is only used within this test
        // function.
        const HelpTextLookup texts = [&](const QString& section, const QString& key, const QString& def) {
            return key == QLatin1String("0310") ? text0310 : names(section, key, def);
        };
        const QStringList lines = AnleitungPageLines(kFolder, true, texts);
        // On failure, every table-cell line of the page is printed to show what came out instead.
        QVERIFY2(lines.contains(line), qPrintable(lines.filter(QStringLiteral("<td>")).join('\n')));
    }

    void manualVariants_data()
    {
        QTest::addColumn<bool>("newSystem");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        // Keys and pictures that should appear only in the new-system manual. The old list is the
        // reverse, and each row checks one list present and the other absent.
        const QStringList newOnly{"[0031]", "[0312]", "[0440]", "png/I.png", "png/L.png", "png/printerop2.png"};
        const QStringList oldOnly{"[0030]",    "[0200]",
                                  "[0202]",    "[0203]",
                                  "[0210]",    "[0220]",
                                  "[0225]",    "[0226]",
                                  "[0227]",    "[0228]",
                                  "[0250]",    "[0260]",
                                  "[0270]",    "[0280]",
                                  "[0320]",    "[0330]",
                                  "[0430]",    "png/6_1.png",
                                  "png/7.png", "png/K.png",
                                  "png/M.png", "png/printerop4.png"};
        QTest::newRow("new") << true << newOnly << oldOnly;
        QTest::newRow("old") << false << oldOnly << newOnly;
    }

    void manualVariants()
    {
        QFETCH(bool, newSystem);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QString page = AnleitungPageLines(kFolder, newSystem, KeyNames()).join('\n');
        for (const QString& p : present)
            QVERIFY2(page.contains(p), qPrintable(p));
        for (const QString& a : absent)
            QVERIFY2(!page.contains(a), qPrintable(a));
        // Parts both variants share must appear either way.
        for (const char* common : {"[0010]", "[0190]", "[0318]", "[0450]", "png/1.png", "png/H.png"})
            QVERIFY2(page.contains(QString::fromLatin1(common)), common);
        // With KeyNames every marker has a text, so no double number sign may be left.
        QVERIFY(!page.contains(QStringLiteral("##")));
    }

    void manualLayout()
    {
        const QStringList lines = AnleitungPageLines(kFolder, true, KeyNames());
        // Unlike the FAQ head, the manual head has an empty line after "</head>" and a plain
        // title.
        QCOMPARE(
            lines.mid(0, 10),
            (QStringList{
                "<html>", "<head>", "<title>Kalvinora</title>",
                "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">",
                "<meta name=\"Author\" content=\"Kalvinora\">", "<meta name=\"Content-language\" content=\"DE\">",
                "\t<link rel=\"STYLESHEET\" type=\"text/css\" href=\"" + kPrefix + "style.css\">", "</head>", "",
                "<body bgcolor=\"#ffffcc\" text=\"#000080\" link=\"#0000CC\" vlink=\"#0000CC\" alink=\"#0000CC\">"}));
        // A picture row, the paragraphs beside the second picture, and the end.
        const QStringList row{"<table width=\"100%\" border=\"0\" class=\"Text\">",
                              "  <tr>",
                              "    <td>[0150]</td>",
                              "    <td><img src=\"" + kPrefix + "png/1.png\"></td>",
                              "  </tr>",
                              "</table>",
                              "&nbsp;<br>",
                              "",
                              "<table width=\"100%\" border=\"0\" class=\"Text\">",
                              "  <tr>",
                              "    <td>",
                              "      <p>[0160]</p>",
                              "      <p>[0170]</p>",
                              "      <p>[0180]</p>",
                              "    </td>",
                              "    <td><img src=\"" + kPrefix + "png/2.png\"></td>",
                              "  </tr>",
                              "</table>"};
        // The search starts at 10 to skip the head. The row appears once and is compared as a
        // block of eighteen lines.
        const qsizetype at = lines.indexOf(row.first(), 10);
        QVERIFY(at > 0);
        QCOMPARE(lines.mid(at, row.size()), row);
        // The page ends with a one-cell table for key 0450 and the closing tags, seven lines in
        // all.
        QCOMPARE(lines.mid(lines.size() - 7),
                 (QStringList{"<table width=\"100%\" border=\"0\" class=\"Text\">", "  <tr>",
                              "    <td><p>[0450]</p></td>", "  </tr>", "</table>", "</body>", "</html>"}));
        QVERIFY(lines.contains(QStringLiteral("    <td>[0310] [0315]</td>")));
        QVERIFY(lines.contains(QStringLiteral("    <td>[0318]")));
    }

    // BuildFAQPage and BuildAnleitungPage write into GetDataFolder. ReadPage also checks the CR LF
    // line ends, since a failure gives a sentinel that fails the first comparison.
    void buildWritesThePagesIntoTheDataFolder()
    {
        BuildFAQPage();
        BuildAnleitungPage();
        const QStringList faq = ReadPage(GetDataFolder() + QStringLiteral("FAQ.htm"));
        QCOMPARE(faq.first(), QStringLiteral("<html>"));
        QCOMPARE(faq.last(), QStringLiteral("</html>"));
        QVERIFY(faq.contains(QStringLiteral("<hr>")));
        const QStringList manual = ReadPage(GetDataFolder() + QStringLiteral("Anleitung.htm"));
        // The same count as the template shows that filling markers adds and removes no lines.
        QCOMPARE(manual.size(), AnleitungTemplate(true).size());
        // The stylesheet link points into platform::ProgramDataFolder, not into the data folder
        // the page is written to.
        QCOMPARE(manual.at(6), QStringLiteral("\t<link rel=\"STYLESHEET\" type=\"text/css\" href=\"file://")
                                   + platform::ProgramDataFolder() + QStringLiteral("style.css\">"));
    }

    void everyFileTheManualNamesIsInstalled()
    {
        // The test runs from the build's program folder, where the build puts
        // the resources next to the programs.
        BuildAnleitungPage();
        BuildFAQPage();
        // Captures only file URLs in src or href attributes. Web links are not checked.
        static const QRegularExpression link(QStringLiteral("(?:src|href)=\"(file://[^\"]*)\""));
        int files = 0;
        for (const QString& page : {QStringLiteral("Anleitung.htm"), QStringLiteral("FAQ.htm")}) {
            auto it = link.globalMatch(ReadPage(GetDataFolder() + page).join('\n'));
            while (it.hasNext()) {
                // QUrl turns the URL back into a local path, decoding any escaped characters.
                const QString path = QUrl(it.next().captured(1)).toLocalFile();
                QVERIFY2(QFileInfo(path).isFile(), qPrintable(page + QStringLiteral(": ") + path));
                ++files;
            }
        }
        // Catches pages that are missing or contain no file links, since those give no matches at
        // all.
        QVERIFY(files > 0);
    }

    void shippedLanguageFilesFillTheHelpPages_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("deutsch") << "deutsch.lng";
        QTest::newRow("english") << "english.lng";
    }

    void shippedLanguageFilesFillTheHelpPages()
    {
        QFETCH(QString, file);
        const QString path = platform::ProgramDataFolder() + file;
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        // Every line break must be CR LF.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        // Ending in a blank line means ReadLanguageFile drops only an empty line, never a real
        // entry.
        QVERIFY(bytes.endsWith("\r\n\r\n"));

        const Texts texts = ReadLanguageFile(path);
        // Every marker of the new-system manual needs a non-empty text in the Anleitung section.
        for (const QString& key : ManualKeys())
            QVERIFY2(!texts.value(QStringLiteral("Anleitung")).value(key).isEmpty(), qPrintable(key));
        const QStringList manual = AnleitungPageLines(platform::ProgramDataFolder(), true, Lookup(texts));
        // "#dddd#" is how a missing key shows in the page, so none may remain.
        QVERIFY(!manual.join('\n').contains(QRegularExpression(QStringLiteral("#\\d{4}#"))));
        // Every picture of the manual is there, in the language's own folder.
        const QString prefix = QStringLiteral("file://") + platform::ProgramDataFolder();
        const QString pictureFolder = texts.value(QStringLiteral("Anleitung")).value(QStringLiteral("PictureFolder"));
        QVERIFY(!pictureFolder.isEmpty());
        int pictures = 0;
        for (const QString& line : manual) {
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("<img src=\"([^\"]+)\"")).match(line);
            if (!m.hasMatch())
                continue;
            ++pictures;
            const QString src = m.captured(1);
            // Pictures must come from the language's own picture folder under the program folder,
            // with a slash after the folder name.
            QVERIFY2(src.startsWith(prefix + pictureFolder + QLatin1Char('/')), qPrintable(src));
            QVERIFY2(QFileInfo(src.mid(QStringLiteral("file://").size())).isFile(), qPrintable(src));
        }
        QVERIFY(pictures >= 5);

        const QMap<QString, QString> faq = texts.value(QStringLiteral("FAQ"));
        int questions = 0;
        // Counts consecutive questions from Frage1 until the first empty one, and each counted
        // question needs a non-empty answer.
        while (!faq.value(QStringLiteral("Frage%1").arg(questions + 1)).isEmpty()) {
            QVERIFY(!faq.value(QStringLiteral("Antwort%1").arg(questions + 1)).isEmpty());
            ++questions;
        }
        QVERIFY2(questions >= 10, qPrintable(QString::number(questions)));
        // Nothing after a gap would ever be shown.
        QVERIFY(!faq.contains(QStringLiteral("Frage%1").arg(questions + 2)));
        const QStringList page = FAQPageLines(platform::ProgramDataFolder(), Lookup(texts));
        // Head plus contents, rule, questions and two closing lines. For example, 12 questions
        // give 10 + 12 + 1 + 12 + 2 = 37 lines.
        QCOMPARE(page.size(), 10 + questions + 1 + questions + 2);

        // These messages must keep their "%s" placeholder for the value filled in at run time.
        for (const char* key : {"OfficeX", "WrongOfficeX", "unknownOffice", "NoOffice", "InvalidOfficeVersion"})
            QVERIFY2(
                texts.value(QStringLiteral("Tools")).value(QString::fromLatin1(key)).contains(QStringLiteral("%s")),
                key);
        QVERIFY(
            texts.value(QStringLiteral("Main")).value(QStringLiteral("FileNotFound")).contains(QStringLiteral("%s")));
    }

    void menuOpensTheBuiltPageInTheBrowser_data()
    {
        QTest::addColumn<bool>("faq");
        QTest::newRow("FAQ") << true;
        QTest::newRow("Anleitung") << false;
    }

    void menuOpensTheBuiltPageInTheBrowser()
    {
        QFETCH(bool, faq);
        const QString page = GetDataFolder() + (faq ? QStringLiteral("FAQ.htm") : QStringLiteral("Anleitung.htm"));
        // Removing the page first shows that the click itself built the page.
        QFile::remove(page);
        if (faq)
            menuFAQClick();
        else
            menuAnleitungClick();
        QVERIFY(QFileInfo(page).isFile());
        const auto opened = [this] {
            QFile log(m_openedLog);
            return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        };
        // QTRY_COMPARE polls, since the browser call may finish later. Exactly one line, the
        // page's file URL, must be logged.
        QTRY_COMPARE(opened(), QUrl::fromLocalFile(page).toString() + '\n');
    }

    // A desktop without a program for a page, an address or the mail: the
    // user is told so, with the path or address to go on by hand.
    void aDesktopWithoutAProgramSaysSo_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("xdgEmail");
        QTest::newRow("help page") << "page" << false;
        QTest::newRow("web address") << "address" << false;
        QTest::newRow("support mail without xdg-email") << "mail" << false;
        QTest::newRow("support mail that xdg-email cannot hand over") << "mail" << true;
    }
    void aDesktopWithoutAProgramSaysSo()
    {
        QFETCH(QString, what);
        QFETCH(bool, xdgEmail);
        // xdg-open and xdg-email as they answer when they find no program.
        QTemporaryDir bare;
        QStringList programs{QStringLiteral("xdg-open")};
        if (xdgEmail)
            programs << QStringLiteral("xdg-email");
        for (const QString& program : programs)
            QVERIFY(TestFiles::WriteProgram(bare.filePath(program),
                                            "#!/bin/sh\necho \"" + program.toLatin1()
                                                + ": no method available for opening '$1'\" >&2\nexit 3\n"));
        const QByteArray path = qgetenv("PATH");
        // PATH is replaced, not extended, so only the scripts in the bare folder are found. They
        // still run because their shell is named by an absolute path.
        qputenv("PATH", bare.path().toLocal8Bit());
        // The guard restores PATH on every way out of the function, including a failed check that
        // returns early.
        const auto restore = qScopeGuard([path] { qputenv("PATH", path); });

        RecordingDialogHost dialogs;
        // While host exists, dialogs is used as the dialog host, so messages are recorded instead
        // of shown.
        ScopedDialogHost host(&dialogs);
        QString expected;
        if (what == QLatin1String("page")) {
            menuFAQClick();
            expected = GetDataFolder() + QStringLiteral("FAQ.htm");
        } else if (what == QLatin1String("address")) {
            // OpenOnDesktop still returns true. The failure only shows as the warning checked
            // below.
            QVERIFY(OpenOnDesktop(QStringLiteral("https://example.org/help")));
            expected = QStringLiteral("https://example.org/help");
        } else {
            // Without xdg-email the failure is known at once; xdg-email
            // tells it with its exit status.
            QCOMPARE(ComposeMailOnDesktop(QStringLiteral("support@example.org"), QStringLiteral("Kalvinora"),
                                          GetDataFolder() + QStringLiteral("SupportInfo.CAB")),
                     xdgEmail);
            expected = QStringLiteral("support@example.org");
        }
        // Waits until the warning arrives and requires exactly one.
        QTRY_COMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages.first().type, mtWarning);
        QVERIFY2(dialogs.messages.first().message.contains(expected), qPrintable(dialogs.messages.first().message));
        // The mail warning must also name the attachment, so the user can attach it by hand.
        if (what == QLatin1String("mail"))
            QVERIFY(dialogs.messages.first().message.contains(QLatin1String("SupportInfo.CAB")));
    }

    void aPageThatCannotBeWrittenIsNotOpened()
    {
        const QString page = GetDataFolder() + QStringLiteral("FAQ.htm");
        QFile::remove(page);
        // A folder at the page's path makes writing the page fail.
        QVERIFY(QDir().mkpath(page + QStringLiteral("/blocked")));  // a folder where the page belongs
        bool raised = false;
        try {
            menuFAQClick();
        } catch (const UniCodeException& e) {
            raised = true;
            // The exception's message must name the page that could not be written.
            QVERIFY2(e.Message().contains(page), qPrintable(e.Message()));
        }
        // Removed before the checks below, so a failed check does not leave the folder in the way
        // of later tests.
        QDir(page).removeRecursively();
        QVERIFY(raised);
        // Gives a late browser start time to write to the log. init removed the log, so it must
        // still be absent.
        QTest::qWait(200);
        QVERIFY(!QFileInfo::exists(m_openedLog));
    }
};

KALVINORA_TEST_MAIN(TestHelpPages)
#include "TestHelpPages.moc"
