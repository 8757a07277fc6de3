/*
 * Tests SetPSFileTags, which rewrites a PostScript file in place. The first %%Title and %%Creator
 * lines, matched at the line start in any letter case, get the document title and the program's
 * creator line. The first %%For line gets the owner when one is given. Every line end becomes CR
 * LF, and lone CRs are dropped. Because the rewrite goes through a companion copy, most tests also
 * check that no ".new" or ".old" name is left and what the log holds. Many rows put tags and odd
 * line ends at power-of-two offsets from 2^12 to 2^21, since the rewrite reads in blocks.
 */
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "core/Protocol.h"
#include "engine/WorkPaths.h"
#include "ghostscript/PSFileTags.h"
#include "platform/SystemInfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

using namespace TestFiles;

// A CR LF follows every line, the last one included, just as the tagger ends lines.
QByteArray Crlf(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + "\r\n";
    return out;
}

QByteArray Creator() { return PSCreatorLine().toUtf8(); }

// The copy as it must come out, tags aside: every CR left out, every line,
// the last one too, ended with CR LF.
QByteArray WithCrLf(QByteArray text)
{
    text.replace("\r", "");
    // An empty file stays empty. Otherwise a missing final newline is added so the last line gets
    // CR LF too; for example, "a\rb" becomes "ab", then "ab\n", then "ab\r\n".
    if (!text.isEmpty() && !text.endsWith('\n'))
        text += '\n';
    return text.replace("\n", "\r\n");
}

// A driver's header followed by CR LF comment lines of 80 bytes, at most
// `size` bytes in all.
QByteArray CrLfFile(int size)
{
    QByteArray text = "%!PS-Adobe-3.0\r\n%%Title: old\r\n%%Creator: old\r\n";
    // Each filler line is 2 + 76 + 2 = 80 bytes. The loop stops before going past size, so the
    // result can be up to 79 bytes short of it.
    const QByteArray line = "% " + QByteArray(76, 'x') + "\r\n";
    while (text.size() + line.size() <= size)
        text += line;
    return text;
}

// The copy with the header of CrLfFile tagged.
QByteArray Tagged(const QByteArray& copy)
{
    QByteArray expected = copy;
    // A CrLfFile holds each old tag only once, so replacing every occurrence touches only the
    // header.
    expected.replace("%%Title: old", "%%Title: report");
    expected.replace("%%Creator: old", Creator());
    return expected;
}

}  // namespace

class TestPSFileTags : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString Path(const QString& name) const { return m_dir.path() + '/' + name; }

    // Only the file itself may remain in its folder: no ".new" or ".old".
    void VerifyNoCompanions(const QString& path)
    {
        QVERIFY2(!QFileInfo::exists(path + QStringLiteral(".new")), qPrintable(path));
        QVERIFY2(!QFileInfo::exists(path + QStringLiteral(".old")), qPrintable(path));
    }

    // Tags input written to path and compares the result with the copy the
    // rules give: tagged header, CR LF line ends, no companions left.
    void VerifyTaggedCopy(const QString& path, const QByteArray& input)
    {
        QVERIFY(WriteFile(path, input));
        // With an empty owner, %%For lines pass unchanged.
        SetPSFileTags(path, QString(), QStringLiteral("report"));
        const QByteArray actual = ReadFile(path);
        const QByteArray expected = Tagged(WithCrLf(input));
        // Sizes are compared first, and QVERIFY is used for the bytes, so a mismatch in a file of
        // megabytes gives a short message instead of a dump of its contents.
        QCOMPARE(actual.size(), expected.size());
        QVERIFY(actual == expected);
        VerifyNoCompanions(path);
    }

private slots:
    void init()
    {
        // The protocol file is removed so LogMessages sees only this slot's lines, and the empty
        // query clears any disk-space hook a previous slot set.
        SetProtocolEnabled(true);
        QFile::remove(ProtocolFileName());
        platform::SetDiskSpaceQuery({});
    }
    void cleanup()
    {
        platform::SetDiskSpaceQuery({});
        // Drops the aliases that ShortPath made in the alias test.
        ReleaseShortPaths();
    }

    void docTitle_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("outputPath");
        QTest::addColumn<QString>("title");
        // Mode 0 takes the file name less its last extension only, and a dot in the folder name
        // does not count. Mode 1 joins prefix, name and suffix as they are ("Pre " + "report" + "
        // Suf"). Mode 2 uses dtFixCaption, and any other mode gives an empty title.
        QTest::newRow("name without extension") << 0 << "/out/report.doc"
                                                << "report";
        QTest::newRow("only the last extension") << 0 << "/out/a.b.doc"
                                                 << "a.b";
        QTest::newRow("no extension") << 0 << "/out/report"
                                      << "report";
        QTest::newRow("dot only in the folder") << 0 << "/out.d/report"
                                                << "report";
        QTest::newRow("prefix and suffix") << 1 << "/out/report.doc"
                                           << "Pre report Suf";
        QTest::newRow("fixed") << 2 << "/out/report.doc"
                               << "Fixed Title";
        QTest::newRow("other mode") << 3 << "/out/report.doc"
                                    << "";
    }
    void docTitle()
    {
        QFETCH(int, mode);
        QFETCH(QString, outputPath);
        QFETCH(QString, title);
        ProgramState s;
        s.TitleMode = uint8_t(mode);
        s.dtPrefix = QStringLiteral("Pre ");
        s.dtSuffix = QStringLiteral(" Suf");
        s.dtFixCaption = QStringLiteral("Fixed Title");
        QCOMPARE(GetDocTitle(s, outputPath), title);
    }

    void creatorNamesTheProgram() { QVERIFY(Creator().startsWith("%%Creator: Kalvinora")); }

    void rewritesTheHeader_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray title = "%%Title: report";
        // Only the two tag lines change. The other header lines, %%For among them, pass through
        // with CR LF ends.
        QTest::newRow("driver header") << QByteArray(
            "%!PS-Adobe-3.0\r\n%%Title: Microsoft Word - report.doc\r\n%%Creator: PScript5.dll Version 5.2\r\n%%For: user\r\n%%EndComments\r\nshowpage\r\n")
                                       << QString()
                                       << Crlf({"%!PS-Adobe-3.0", title, Creator(), "%%For: user", "%%EndComments",
                                                "showpage"});
        QTest::newRow("lower and mixed case")
            << QByteArray("%%title: x\n%%CrEaToR: y\n") << QString() << Crlf({title, Creator()});
        // Once both tags are replaced, the tags of embedded documents further on are left alone.
        QTest::newRow("second title stays")
            << QByteArray("%%Title: a\n%%Creator: b\n%%Title: embedded\n%%Creator: embedded\n") << QString()
            << Crlf({title, Creator(), "%%Title: embedded", "%%Creator: embedded"});
        // Without a creator line the scan goes on to the end, yet only the first title is
        // replaced.
        QTest::newRow("no creator, scanned to the end")
            << QByteArray("%!PS\n%%Title: a\nx\n%%Title: b\n") << QString() << Crlf({"%!PS", title, "x", "%%Title: b"});
        QTest::newRow("LF only") << QByteArray("a\nb\n\nc") << QString() << Crlf({"a", "b", "", "c"});
        // In "a\rb\r\nc\r" the CR inside the first line is dropped, giving "ab". The final lone CR
        // vanishes, and "c" still ends with CR LF.
        QTest::newRow("lone CR dropped") << QByteArray("a\rb\r\nc\r") << QString() << Crlf({"ab", "c"});
        QTest::newRow("tag without blank") << QByteArray("%%Title:x\n") << QString() << Crlf({title});
        // "%%" and "%%Title" without a colon are not tags. "%%TITLE:" with nothing after it is one
        // and gets the full title.
        QTest::newRow("short lines") << QByteArray("%%\n%%Title\n%%TITLE:\n") << QString()
                                     << Crlf({"%%", "%%Title", title});
        QTest::newRow("tag not at the line start") << QByteArray(" %%Title: a\n") << QString() << Crlf({" %%Title: a"});
        QTest::newRow("owner replaced once") << QByteArray("%%For: user\n%%for: other\n") << QStringLiteral("Anna")
                                             << Crlf({"%%For: Anna", "%%for: other"});
        // An empty file gets no line end added.
        QTest::newRow("empty file") << QByteArray() << QString() << QByteArray();
    }
    void rewritesTheHeader()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, owner);
        QFETCH(QByteArray, expected);
        const QString path = Path(QStringLiteral("header.ps"));
        QVERIFY(WriteFile(path, input));
        SetPSFileTags(path, owner, QStringLiteral("report"));
        QCOMPARE(ReadFile(path), expected);
        VerifyNoCompanions(path);
        // A successful run logs exactly the begin line and the end line.
        QCOMPARE(LogMessages(), (QStringList{QStringLiteral("Begin SetPSFileTags ") + path,
                                             QStringLiteral("End SetPSFileTags ") + path}));
    }

    void emptyFixedTitle()
    {
        const QString path = Path(QStringLiteral("fixed.ps"));
        QVERIFY(WriteFile(path, "%%Title: old\n"));
        ProgramState s;
        s.TitleMode = 2;
        // Mode 2 with an empty dtFixCaption gives an empty title, and the blank after the colon
        // stays.
        SetPSFileTags(path, QString(), GetDocTitle(s, QStringLiteral("/out/report.doc")));
        QCOMPARE(ReadFile(path), QByteArray("%%Title: \r\n"));
    }

    // A link or a file that already has the copy's name is neither written
    // through nor removed: the copy takes the next free name.
    void takenCopyNameIsLeftAlone_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("planted link") << true;
        QTest::newRow("file of the user's") << false;
    }
    void takenCopyNameIsLeftAlone()
    {
        QFETCH(bool, link);
        const QString path = Path(QStringLiteral("planted.ps"));
        const QString victim = Path(QStringLiteral("victim.txt"));
        // Clears a ".new" left by the other row so each row plants its own.
        QFile::remove(path + QStringLiteral(".new"));
        QVERIFY(WriteFile(path, "%%Title: old\n"));
        QVERIFY(WriteFile(victim, "keep me"));
        if (link)
            QVERIFY(QFile::link(victim, path + QStringLiteral(".new")));
        else
            QVERIFY(WriteFile(path + QStringLiteral(".new"), "keep me too"));
        // The copy goes to a free name other than ".new". Afterwards ".new~1" and ".old" are both
        // absent, and the planted ".new" is exactly as it was.
        SetPSFileTags(path, QString(), QStringLiteral("report"));
        QCOMPARE(ReadFile(victim), QByteArray("keep me"));
        QCOMPARE(ReadFile(path), QByteArray("%%Title: report\r\n"));
        if (link)
            QCOMPARE(QFile::symLinkTarget(path + QStringLiteral(".new")), victim);
        else
            QCOMPARE(ReadFile(path + QStringLiteral(".new")), QByteArray("keep me too"));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".new~1")));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".old")));
        QFile::remove(path + QStringLiteral(".new"));
    }

    void titleStaysOnOneLine()
    {
        const QString path = Path(QStringLiteral("oneline.ps"));
        QVERIFY(WriteFile(path, "%%Title: old\nshowpage\n"));
        // Each CR or LF in the title becomes a blank, so "showpage" stays part of the comment line
        // and never starts a line of its own.
        SetPSFileTags(path, QString(), QStringLiteral("a\nshowpage\rb"));
        QCOMPARE(ReadFile(path), QByteArray("%%Title: a showpage b\r\nshowpage\r\n"));
    }

    void endOfTextMarkLeavesTheFileAlone_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("inside") << QByteArray("%%Title: a\nbinary\x1a"
                                              "rest\n");
        QTest::newRow("last byte") << QByteArray("%%Title: a\nx\n\x1a");
        // Far beyond the first read blocks, where whole blocks are copied at once.
        QByteArray crlf = CrLfFile(3 << 20);
        // The file is about 3 MiB, and the mark sits 5 bytes past 2 MiB, inside the stretch that
        // is copied block by block.
        crlf.insert((2 << 20) + 5, '\x1a');
        QTest::newRow("deep in a CR LF body") << crlf;
        QByteArray lf = CrLfFile(3 << 20).replace("\r\n", "\n");
        lf.insert((2 << 20) + 5, '\x1a');
        QTest::newRow("deep in an LF body") << lf;
    }
    void endOfTextMarkLeavesTheFileAlone()
    {
        QFETCH(QByteArray, input);
        const QString path = Path(QStringLiteral("eot.ps"));
        QVERIFY(WriteFile(path, input));
        SetPSFileTags(path, QString(), QStringLiteral("report"));
        // A 0x1A byte anywhere stops the rewrite. The file stays byte for byte as it was, and the
        // copy-error line is logged between begin and end.
        QCOMPARE(ReadFile(path), input);
        VerifyNoCompanions(path);
        QCOMPARE(LogMessages(), (QStringList{QStringLiteral("Begin SetPSFileTags ") + path,
                                             QStringLiteral("Fehler beim Umkopieren in SetPSFileTags"),
                                             QStringLiteral("End SetPSFileTags ") + path}));
    }

    void onlyTheFirstOfSeveralFiles()
    {
        const QString first = Path(QStringLiteral("b.ps"));
        const QString second = Path(QStringLiteral("c.ps"));
        QVERIFY(WriteFile(first, "%%Title: b\n"));
        QVERIFY(WriteFile(second, "%%Title: c\n"));
        // A blank separates the file names, and only the first file is tagged. That is why the
        // alias test passes paths without blanks.
        SetPSFileTags(first + ' ' + second, QString(), QStringLiteral("report"));
        QCOMPARE(ReadFile(first), QByteArray("%%Title: report\r\n"));
        QCOMPARE(ReadFile(second), QByteArray("%%Title: c\n"));
        QCOMPARE(LogMessages().first(), QStringLiteral("Begin SetPSFileTags ") + first);
    }

    void missingFileLogsThreeLines()
    {
        const QString path = Path(QStringLiteral("missing.ps"));
        // A missing file gives an error line naming it, between begin and end, and nothing is
        // created, not even a companion.
        SetPSFileTags(path, QString(), QStringLiteral("report"));
        const QStringList log = LogMessages();
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[0], QStringLiteral("Begin SetPSFileTags ") + path);
        QVERIFY2(log[1].startsWith(QLatin1String("Fehler bei SetPSFileTags: ")), qPrintable(log[1]));
        QVERIFY2(log[1].contains(QLatin1String("missing.ps")), qPrintable(log[1]));
        QCOMPARE(log[2], QStringLiteral("End SetPSFileTags ") + path);
        QVERIFY(!QFileInfo::exists(path));
        VerifyNoCompanions(path);
    }

    void freeSpaceCheck_data()
    {
        QTest::addColumn<qint64>("spare");
        QTest::addColumn<bool>("tagged");
        // Free space must exceed the file size plus 65536. The input is 11 bytes, so 65547 free
        // bytes abort and 65548 copy.
        QTest::newRow("exactly size + 65536 aborts") << qint64(65536) << false;
        QTest::newRow("less aborts") << qint64(100) << false;
        QTest::newRow("one byte more copies") << qint64(65537) << true;
    }
    void freeSpaceCheck()
    {
        QFETCH(qint64, spare);
        QFETCH(bool, tagged);
        const QString path = Path(QStringLiteral("space.ps"));
        const QByteArray input = "%%Title: a\n";
        QVERIFY(WriteFile(path, input));
        const qint64 freeBytes = input.size() + spare;
        QString asked;
        // The hook records the path it was asked about. Only its folder is compared, through
        // canonicalPath, since the query may get another spelling of the same place.
        platform::SetDiskSpaceQuery([&](const QString& p) {
            asked = p;
            return platform::DiskSpace{freeBytes, freeBytes * 2};
        });
        SetPSFileTags(path, QString(), QStringLiteral("report"));
        QCOMPARE(QFileInfo(asked).canonicalPath(), QFileInfo(path).canonicalPath());
        if (tagged) {
            QCOMPARE(ReadFile(path), QByteArray("%%Title: report\r\n"));
        } else {
            QCOMPARE(ReadFile(path), input);
            // On abort no end line follows, and the two numbers are the file size and the free
            // bytes.
            QCOMPARE(LogMessages(),
                     (QStringList{QStringLiteral("Begin SetPSFileTags ") + path,
                                  QStringLiteral("Abbruch SetPSFileTags: %1 %2").arg(input.size()).arg(freeBytes)}));
        }
        VerifyNoCompanions(path);
    }

    void tagsAcrossReadBlocks_data()
    {
        QTest::addColumn<int>("offset");
        // Read blocks are a power of two in size; the tags straddle each
        // likely boundary.
        for (int power = 12; power <= 21; ++power)
            QTest::addRow("2^%d", power) << (1 << power) - 4;
    }
    void tagsAcrossReadBlocks()
    {
        QFETCH(int, offset);
        const QString path = Path(QStringLiteral("blocks.ps"));
        QByteArray input;
        const QByteArray comment = "% " + QByteArray(78, 'x') + "\r\n";
        while (input.size() < offset)
            input += comment;
        // Truncating to offset - 1 and then adding "\n" puts the title line's first byte exactly
        // at offset.
        input.truncate(offset - 1);
        input += "\n%%Title: old\n";
        // A line far longer than any block, and a creator line split the same way.
        input += QByteArray(3 << 20, 'y') + "\r\n";
        // The lower-case "%%creator" is the first creator and is replaced. "%%Creator: second"
        // stays as it is.
        input += QByteArray(offset - 7, 'z') + "\n%%creator: old\r\n%%Creator: second\n";
        QVERIFY(WriteFile(path, input));
        SetPSFileTags(path, QString(), QStringLiteral("report"));

        QByteArray expected = input;
        // The input has no lone CR, so the expected copy is built by turning everything into LF,
        // replacing both tags and then writing every LF as CR LF.
        expected.replace("\r\n", "\n");
        expected.replace("%%Title: old", "%%Title: report");
        expected.replace("%%creator: old", Creator());
        expected.replace("\n", "\r\n");
        const QByteArray actual = ReadFile(path);
        QCOMPARE(actual.size(), expected.size());
        QVERIFY(actual == expected);
    }

    void lineEndsAtBlockEdges_data()
    {
        QTest::addColumn<int>("edge");
        QTest::addColumn<int>("shift");
        QTest::addColumn<QByteArray>("insert");
        // Read blocks are a power of two in size; in a body of CR LF lines,
        // each odd line end sits on either side of each likely block edge.
        for (int power = 12; power <= 21; ++power) {
            const int edge = 1 << power;
            QTest::addRow("lone LF opening a block, 2^%d", power) << edge << 0 << QByteArray("\n");
            QTest::addRow("lone LF closing a block, 2^%d", power) << edge << -1 << QByteArray("\n");
            QTest::addRow("lone CR opening a block, 2^%d", power) << edge << 0 << QByteArray("\r");
            QTest::addRow("lone CR closing a block, 2^%d", power) << edge << -1 << QByteArray("\r");
            QTest::addRow("CR LF split by the edge, 2^%d", power) << edge << -1 << QByteArray("\r\n");
            QTest::addRow("CR CR LF split by the edge, 2^%d", power) << edge << -1 << QByteArray("\r\r\n");
        }
    }
    void lineEndsAtBlockEdges()
    {
        QFETCH(int, edge);
        QFETCH(int, shift);
        QFETCH(QByteArray, insert);
        // A line of text runs across the edge; the insert goes into it.
        QByteArray input = CrLfFile(edge - 40);
        // The run of 'y' grows the file to edge + 40 before its CR LF, so this one line runs
        // across the edge.
        input += QByteArray(edge + 40 - int(input.size()), 'y') + "\r\n";
        // The rest of the longer file is taken from the current length on and may start in the
        // middle of a line. Any shape works, since VerifyTaggedCopy derives the expected copy
        // itself.
        input += CrLfFile(edge + (1 << 17)).mid(input.size());
        // Shift 0 puts the insert's first byte on the edge. Shift -1 puts it one byte before, so a
        // CR LF or CR CR LF is split by the edge.
        input.insert(edge + shift, insert);
        VerifyTaggedCopy(Path(QStringLiteral("edges.ps")), input);
    }

    void fileOfExactlyBlockSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("ending");
        for (int power = 12; power <= 21; ++power) {
            QTest::addRow("ending in CR LF, 2^%d", power) << (1 << power) << QByteArray("\r\n");
            QTest::addRow("ending in text, 2^%d", power) << (1 << power) << QByteArray("z");
            QTest::addRow("ending in a lone CR, 2^%d", power) << (1 << power) << QByteArray("z\r");
        }
    }
    void fileOfExactlyBlockSize()
    {
        QFETCH(int, size);
        QFETCH(QByteArray, ending);
        QByteArray input = CrLfFile(size - 10);
        // The 'z' run makes the file end exactly at the block size. With "z\r" the last byte is a
        // lone CR that must vanish while the line still ends with CR LF.
        input += QByteArray(size - int(input.size()) - int(ending.size()), 'z') + ending;
        QCOMPARE(input.size(), size);
        VerifyTaggedCopy(Path(QStringLiteral("exact.ps")), input);
    }

    void shorterCopyKeepsNoSpareRoom()
    {
        // Lone CRs make the copy shorter than the file; room claimed for the
        // copy beyond its end must not stay taken on the drive.
        QByteArray input = CrLfFile(4 << 20);
        // About 52428 filler lines each gain a lone CR, so the copy is roughly 51 KiB shorter,
        // well past the 32 KiB the check asks for.
        input.replace("% xxxx", "% x\rxxx");
        const QString path = Path(QStringLiteral("shorter.ps"));
        QVERIFY(WriteFile(path, input));
        SetPSFileTags(path, QString(), QStringLiteral("report"));
        const QByteArray actual = ReadFile(path);
        QCOMPARE(actual, Tagged(WithCrLf(input)));
        QVERIFY(actual.size() < input.size() - (32 << 10));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // st_blocks counts 512-byte units. A total below the input size shows that no room beyond
        // the copy's end stays allocated.
        QVERIFY2(
            qint64(info.st_blocks) * 512 < input.size(),
            qPrintable(QStringLiteral("%1 bytes taken for %2").arg(qint64(info.st_blocks) * 512).arg(actual.size())));
    }

    void bodyAfterTheHeader_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<bool>("loneCarriageReturns");
        QTest::addColumn<bool>("finalLineEnd");
        QTest::newRow("LF") << QByteArray("\n") << false << true;
        QTest::newRow("CR LF") << QByteArray("\r\n") << false << true;
        QTest::newRow("LF, lone CRs") << QByteArray("\n") << true << true;
        QTest::newRow("LF, no final line end") << QByteArray("\n") << false << false;
        QTest::newRow("CR LF, no final line end") << QByteArray("\r\n") << false << false;
    }
    void bodyAfterTheHeader()
    {
        // Once both tags are replaced the rest of the file is only copied;
        // the copy must still keep every line and end each with CR LF.
        QFETCH(QByteArray, lineEnd);
        QFETCH(bool, loneCarriageReturns);
        QFETCH(bool, finalLineEnd);
        const QString path = Path(QStringLiteral("body.ps"));
        QByteArray input = "%!PS" + lineEnd + "%%Title: t" + lineEnd + "%%Creator: c" + lineEnd;
        QByteArray expected = "%!PS\r\n%%Title: report\r\n" + Creator() + "\r\n";
        for (int i = 0; i < 20000; ++i) {
            // Lines of many lengths, empty ones among them, and now and then
            // one longer than a read block.
            QByteArray line = (i % 997 == 0) ? QByteArray(300000, 'L') : QByteArray(i % 131, char('a' + i % 26));
            if (i % 50 == 0)
                line += "%%Title: later";
            QByteArray written = line;
            if (loneCarriageReturns && i % 7 == 0)
                written.insert(written.size() / 2, '\r');
            const bool last = i == 19999;
            input += written + ((last && !finalLineEnd) ? QByteArray() : lineEnd);
            // A final empty line with no line end leaves nothing after the last LF, so no line is
            // expected for it. For i = 19999 the line is 87 bytes long, so this never triggers
            // here.
            if (!(last && !finalLineEnd && line.isEmpty()))
                expected += line + "\r\n";
        }
        QVERIFY(WriteFile(path, input));
        SetPSFileTags(path, QString(), QStringLiteral("report"));
        const QByteArray actual = ReadFile(path);
        QCOMPARE(actual.size(), expected.size());
        QVERIFY(actual == expected);
    }

    void keepsPermissions()
    {
        const QString path = Path(QStringLiteral("perm.ps"));
        QVERIFY(WriteFile(path, "%%Title: a\n"));
        // Owner read and write plus group read is an unusual set, so a copy made with default
        // permissions would show in the comparison.
        const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(path, perms));
        SetPSFileTags(path, QString(), QStringLiteral("report"));
        QCOMPARE(ReadFile(path), QByteArray("%%Title: report\r\n"));
        // Owner, group and others (the "user" flags only repeat the owner's for us).
        QCOMPARE(int(QFile::permissions(path) & 0x7077), int(perms & 0x7077));
    }

    void taggingThroughAnAliasChangesTheRealFile_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("folder with blank") << "work dir"
                                           << "report.ps";
        QTest::newRow("name with blank") << "work"
                                         << "my report.ps";
    }
    void taggingThroughAnAliasChangesTheRealFile()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QDir().mkpath(Path(folder));
        const QString real = Path(folder) + '/' + name;
        QVERIFY(WriteFile(real, "%%Title: a\n"));
        // ShortPath gives an alias without blanks, which the blank-separated path argument needs.
        const QString alias = ShortPath(real);
        QVERIFY(!alias.contains(' '));
        SetPSFileTags(alias, QString(), QStringLiteral("report"));
        QCOMPARE(ReadFile(real), QByteArray("%%Title: report\r\n"));
        // The real file must stay a regular file rather than be replaced by a link, and the alias
        // must still lead to it.
        QVERIFY(!QFileInfo(real).isSymLink());
        QCOMPARE(QFileInfo(alias).canonicalFilePath(), QFileInfo(real).canonicalFilePath());
        VerifyNoCompanions(real);
    }
};

KALVINORA_TEST_MAIN(TestPSFileTags)
#include "TestPSFileTags.moc"
