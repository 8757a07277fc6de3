/*
 * Tests the step that turns a printed PDF into the PostScript work file: the driver comments in
 * its header, the ToUnicode maps read from the PDF's fonts, the GlyphNames2Unicode dictionary put
 * into TrueType fonts, and the whole conversion with page order, fitting and failure. The helpers
 * in the anonymous namespace build the inputs. MakePdf renders real pages through Ghostscript,
 * while PdfOf, Font, Stream, Deflated and Cmap put together small PDFs by hand whose object
 * numbers the font entries refer to. Described turns the read maps into sorted text so that
 * QCOMPARE sees a stable order. Each slot ending in _data gives the rows that the slot of the same
 * name runs once each.
 */
#include "support/PdfCheck.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "platform/office/DriverPostScript.h"
#include "platform/office/GlyphUnicode.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

// The "printer driver" of the office: from the printed PDF to the
// PostScript work file, with the header a driver writes.
namespace {

// A PDF with one line of text on each page, made by Ghostscript.
bool MakePdf(const QString& pdf, const QStringList& pages)
{
    // The PostScript source sits next to the PDF and is removed once Ghostscript has run, whatever
    // its exit code.
    const QString ps = pdf + QStringLiteral(".src.ps");
    QByteArray program("%!PS\n/Helvetica findfont 20 scalefont setfont\n");
    for (const QString& page : pages)
        program += "72 700 moveto (" + page.toLatin1() + ") show showpage\n";
    if (!TestFiles::WriteFile(ps, program))
        return false;
    // Only the converter's exit code decides whether the PDF counts as made.
    const int code = PdfCheck::PsToPdf(ps, pdf).exitCode;
    QFile::remove(ps);
    return code == 0;
}

// A PDF with an empty page tree and the given objects, numbered from 3 on;
// without its cross-reference table when it is to need repair.
QByteArray PdfOf(const QList<QByteArray>& objects, bool withXref = true)
{
    // Objects 1 and 2 are always the catalog and an empty page tree, so the caller's first object
    // is number 3: in {Font(name, 4), Stream(a)} the font is object 3 and its map is object 4.
    QList<QByteArray> all{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"};
    all += objects;
    QByteArray pdf("%PDF-1.4\n");
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < all.size(); ++i) {
        // The offset is taken before the object is appended, so it is the byte where "N 0 obj"
        // starts, which is what the xref entry must hold.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + all[i] + "\nendobj\n";
    }
    if (!withXref)
        return pdf + "trailer\n<< /Root 1 0 R /Size " + QByteArray::number(all.size() + 1) + " >>\n%%EOF\n";
    const qsizetype xref = pdf.size();
    // One subsection from object 0 with all.size()+1 entries; entry 0 is the head of the free
    // list, with generation 65535. Each entry line ends in a space and a newline, so it is 20
    // bytes long.
    pdf += "xref\n0 " + QByteArray::number(all.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Root 1 0 R /Size " + QByteArray::number(all.size() + 1) + " >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// toUnicode is the object number of the map, written as "N 0 R". Callers pass "/Type1" as the
// subtype for a font whose map must be skipped.
QByteArray Font(const QByteArray& name, int toUnicode, const QByteArray& subtype = "/TrueType")
{
    return "<< /Type /Font /Subtype " + subtype + " /BaseFont /" + name + " /ToUnicode " + QByteArray::number(toUnicode)
           + " 0 R >>";
}

// /Length counts only the data, not the newline before endstream. The /Filter key is written only
// when a filter is given.
QByteArray Stream(const QByteArray& data, const QByteArray& filter = {})
{
    return "<< /Length " + QByteArray::number(data.size()) + (filter.isEmpty() ? "" : " /Filter " + filter)
           + " >>\nstream\n" + data + "\nendstream";
}

// The stream a FlateDecode filter reads: qCompress's zlib data without the
// length it puts in front.
QByteArray Deflated(const QByteArray& data) { return Stream(qCompress(data).mid(4), "/FlateDecode"); }

QByteArray Cmap(const QByteArray& entries)
{
    // Wraps the entries in the frame of a ToUnicode CMap with the one-byte code space 00 to FF of
    // a simple font.
    return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
           "1 begincodespacerange <00> <FF> endcodespacerange\n"
           + entries + "\nendcmap CMapName currentdict /CMap defineresource pop end end";
}

// The maps as "font: code=hex ...", sorted.
QStringList Described(const FontUnicodeMaps& maps)
{
    QStringList fonts;
    for (auto font = maps.begin(); font != maps.end(); ++font) {
        // Each key is a font name; its value maps a character code to its text as hex UTF-16.
        QList<int> codes = font.value().keys();
        // Codes are sorted so the line does not depend on the container's order.
        std::sort(codes.begin(), codes.end());
        QString line = QString::fromLatin1(font.key()) + ':';
        for (int code : codes)
            line += QStringLiteral(" %1=%2").arg(code).arg(QString::fromLatin1(font.value().value(code)));
        fonts << line;
    }
    // The font lines are sorted as well, so the expected lists in the rows must be written in this
    // order.
    fonts.sort();
    return fonts;
}

}  // namespace

class TestDriverPostScript : public QObject {
    Q_OBJECT

private slots:
    void headerGetsTheDriverComments_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("expected");
        // The converter's Title, its lowercase creator and its For are dropped. Title, Creator and
        // For come right after the first line, and the other comments, here LanguageLevel, follow
        // them.
        QTest::newRow("comments of the converter replaced")
            << QByteArray(
                   "%!PS-Adobe-3.0\n%%Title: x.pdf\n%%creator: Writer\n%%LanguageLevel: 3\n%%For: nobody\n%%EndComments\n")
            << QStringLiteral("report.docx")
            << QByteArray("%!PS-Adobe-3.0\n%%Title: report.docx\n%%Creator: Kalvinora\n%%For: anna\n"
                          "%%LanguageLevel: 3\n%%EndComments\n");
        // The three comments are put in even when the header has none of them, ahead of the
        // comments it already has.
        QTest::newRow("comments added where missing")
            << QByteArray("%!PS-Adobe-3.0\n%%Pages: 2\n%%EndComments\n") << QStringLiteral("a b.doc")
            << QByteArray(
                   "%!PS-Adobe-3.0\n%%Title: a b.doc\n%%Creator: Kalvinora\n%%For: anna\n%%Pages: 2\n%%EndComments\n");
        // Both \n and \r in the name become spaces, so "%%BoundingBox" stays inside the Title line
        // and cannot begin a line of its own.
        QTest::newRow("a line break in the name cannot start a comment of its own")
            << QByteArray("%!PS-Adobe-3.0\n%%EndComments\n") << QStringLiteral("x\n%%BoundingBox: 0 0 1 1\r.doc")
            << QByteArray("%!PS-Adobe-3.0\n%%Title: x %%BoundingBox: 0 0 1 1 .doc\n%%Creator: Kalvinora\n%%For: anna\n"
                          "%%EndComments\n");
        // The title is written as UTF-8, so ü becomes C3 BC and ä becomes C3 A4.
        QTest::newRow("name in UTF-8") << QByteArray("%!PS-Adobe-3.0\n%%EndComments\n")
                                       << QStringLiteral("Bericht \u00fcber M\u00e4rz.rtf")
                                       << QByteArray("%!PS-Adobe-3.0\n%%Title: Bericht \xc3\xbc"
                                                     "ber M\xc3\xa4rz.rtf\n%%Creator: Kalvinora\n%%For: anna\n"
                                                     "%%EndComments\n");
    }

    void headerGetsTheDriverComments()
    {
        QFETCH(QByteArray, header);
        QFETCH(QString, title);
        QFETCH(QByteArray, expected);
        // The arguments are the header, the document name, the creator and the user for %%For.
        QCOMPARE(TagDriverHeader(header, title, QStringLiteral("Kalvinora"), QStringLiteral("anna")), expected);
    }

    void toUnicodeMapsAreRead_data()
    {
        QTest::addColumn<QByteArray>("cmap");
        QTest::addColumn<QStringList>("entries");  // "code=hex", sorted
        // Codes are hex in the CMap and decimal in the result: <0a> is 10. A destination of two
        // UTF-16 units maps one code to two characters.
        QTest::newRow("single characters and a ligature")
            << QByteArray("2 beginbfchar\n<01> <004B>\n<0a> <00660069>\nendbfchar\n")
            << QStringList{QStringLiteral("1=004B"), QStringLiteral("10=00660069")};
        // With a single destination the code range counts it up: codes 0x20 to 0x22 (32 to 34) get
        // 0041, 0042 and 0043.
        QTest::newRow("range counting up")
            << QByteArray("1 beginbfrange\n<20> <22> <0041>\nendbfrange\n")
            << QStringList{QStringLiteral("32=0041"), QStringLiteral("33=0042"), QStringLiteral("34=0043")};
        // With an array each code takes its own element, and a surrogate pair stays one value.
        QTest::newRow("range with a list") << QByteArray("1 beginbfrange\n<05> <06> [<00E4> <D83DDE00>]\nendbfrange\n")
                                           << QStringList{QStringLiteral("5=00E4"), QStringLiteral("6=D83DDE00")};
        // A code written with two bytes lies outside the one-byte codes of a simple font and gives
        // no entry.
        QTest::newRow("two-byte codes belong to no simple font")
            << QByteArray("1 beginbfchar\n<0041> <0041>\nendbfchar\n") << QStringList{};
        // A lone high surrogate, a hex string of odd length and U+0000 each give no entry.
        QTest::newRow("broken characters are left out")
            << QByteArray("3 beginbfchar\n<01> <D83D>\n<02> <004>\n<03> <0000>\nendbfchar\n") << QStringList{};
        // The line after "%" is a comment, the codespacerange pair is no mapping, and a bfchar
        // block works on a single line.
        QTest::newRow("comments and the code space are no entries")
            << QByteArray("%!PS\n1 begincodespacerange <00> <FF> endcodespacerange\n% <07> <0041>\n"
                          "1 beginbfchar <07> <0042> endbfchar")
            << QStringList{QStringLiteral("7=0042")};
    }

    void toUnicodeMapsAreRead()
    {
        QFETCH(QByteArray, cmap);
        QFETCH(QStringList, entries);
        const GlyphUnicodeMap map = ParseToUnicode(cmap);
        QStringList got;
        for (auto it = map.begin(); it != map.end(); ++it)
            got << QStringLiteral("%1=%2").arg(it.key()).arg(QString::fromLatin1(it.value()));
        got.sort();
        // Both lists are sorted, since the map's order need not be the order of the row.
        entries.sort();
        QCOMPARE(got, entries);
    }

    void unicodeDictionaryGoesIntoTheTrueTypeFontsOnly()
    {
        // Only AAAAAA+Sans is both a FontType 42 font and mapped. BBBBBB+Other has a map but
        // FontType 1, and CCCCCC+Unmapped is type 42 with no map.
        const FontUnicodeMaps maps{{"AAAAAA+Sans", {{1, "004B"}, {16, "00660069"}}}, {"BBBBBB+Other", {{1, "0041"}}}};
        const QList<QByteArray> lines{"%%BeginResource: font AAAAAA+Sans",
                                      "10 dict begin",
                                      "/FontType 42 def",
                                      "/Encoding 256 array",
                                      "FontName currentdict end definefont pop",
                                      "%%EndResource",
                                      "%%BeginResource: font BBBBBB+Other",
                                      "/FontType 1 def",
                                      "FontName currentdict end definefont pop",
                                      "%%EndResource",
                                      "%%BeginResource: font CCCCCC+Unmapped",
                                      "/FontType 42 def",
                                      "FontName currentdict end definefont pop",
                                      "%%EndResource"};
        // The writer is fed one line at a time and keeps between calls which font resource it is
        // in.
        GlyphUnicodeWriter writer(maps);
        QByteArray out;
        for (const QByteArray& line : lines)
            out += writer.Line(line + '\n');
        // Exactly one dictionary is written for the three fonts.
        QCOMPARE(out.count("GlyphNames2Unicode"), 1);
        // The dictionary goes right before definefont. Glyph names are c plus the code in two hex
        // digits, so code 16 becomes /c10, and 2 dict is the number of entries. FontInfo is
        // created first if the font has none.
        QVERIFY(out.contains("/FontType 42 def\n/Encoding 256 array\n"
                             "currentdict /FontInfo known not { /FontInfo 1 dict def } if\n"
                             "FontInfo /GlyphNames2Unicode 2 dict dup begin\n/c01 <004B> def\n/c10 <00660069> def\n"
                             "end put\nFontName currentdict end definefont pop\n"));
    }

    void fontMapsAreReadFromThePdf_data()
    {
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<QStringList>("expected");
        // Map a maps 01 to 0041; map b maps 01 and 02 to 0062 and 0063 through a range.
        const QByteArray a = Cmap("1 beginbfchar <01> <0041> endbfchar");
        const QByteArray b = Cmap("1 beginbfrange <01> <02> <0062> endbfrange");
        // Here ToUnicode is a name, not a reference to a stream, so it gives no map.
        const QByteArray named = "<< /Type /Font /Subtype /TrueType /BaseFont /D /ToUnicode /Identity-H >>";
        // Objects 3 to 11: Sans uses the plain stream 4 and Serif the deflated stream 6. The Type1
        // font, the name-valued entry, the #23 name and Unknown, whose stream 11 has a filter
        // nobody can decode, all give no entry.
        QTest::newRow("TrueType fonts with a map of their own")
            << PdfOf({Font("AAAAAA+Sans", 4), Stream(a), Font("BBBBBB+Serif", 6), Deflated(b),
                      Font("CCCCCC+Type1", 4, "/Type1"), named, Font("EEEEEE+Odd#23Name", 4),
                      Font("FFFFFF+Unknown", 11), Stream(a, "/NoSuchFilter")})
            << QStringList{QStringLiteral("AAAAAA+Sans: 1=0041"), QStringLiteral("BBBBBB+Serif: 1=0062 2=0063")};
        // pdftops cannot give both their name: which is which is unknown.
        QTest::newRow("one name for two different maps: neither")
            << PdfOf({Font("AAAAAA+Sans", 4), Stream(a), Font("AAAAAA+Sans", 6), Stream(b), Font("BBBBBB+Sans", 8),
                      Stream(a), Font("BBBBBB+Sans", 8)})
            << QStringList{QStringLiteral("BBBBBB+Sans: 1=0041")};
        // A name may hold any byte; one that is no UTF-8 costs the other
        // fonts nothing.
        const QByteArray descriptor = "<< /Type /FontDescriptor /FontName /BAAAAA+Serif#92Italic >>";
        QTest::newRow("a name elsewhere that is no UTF-8") << PdfOf({Font("AAAAAA+Sans", 4), Stream(a), descriptor})
                                                           << QStringList{QStringLiteral("AAAAAA+Sans: 1=0041")};
        // The map is deflated and the file has no xref, so both the repair and the decompression
        // must work.
        QTest::newRow("a file that needs repair") << PdfOf({Font("AAAAAA+Sans", 4), Deflated(a)}, false)
                                                  << QStringList{QStringLiteral("AAAAAA+Sans: 1=0041")};
        // A few kilobytes that unpack into more than any map holds are no
        // map; the other fonts keep theirs.
        QTest::newRow("a map that unpacks without end")
            << PdfOf({Font("AAAAAA+Sans", 4), Deflated(a + QByteArray(20 * 1024 * 1024, ' ')), Font("BBBBBB+Serif", 6),
                      Stream(b)})
            << QStringList{QStringLiteral("BBBBBB+Serif: 1=0062 2=0063")};
    }

    void fontMapsAreReadFromThePdf()
    {
        QFETCH(QByteArray, pdf);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("office.pdf"));
        QVERIFY(TestFiles::WriteFile(path, pdf));
        // Described gives both sides the same sorted text form.
        QCOMPARE(Described(ReadFontUnicodeMaps(path)), expected);
    }

    // The document then prints without searchable text; nothing is raised.
    void unreadablePdfGivesNoFontMaps_data()
    {
        QTest::addColumn<QByteArray>("pdf");
        const QByteArray fonts = PdfOf({Font("AAAAAA+Sans", 4), Stream(Cmap("1 beginbfchar <01> <0041> endbfchar"))});
        // A null array means no file is written at all (see the check below), unlike the empty
        // file of the later row.
        QTest::newRow("no such file") << QByteArray();
        QTest::newRow("no PDF at all") << QByteArray("this is no PDF at all\n");
        QTest::newRow("an empty file") << QByteArray("");
        // The first 40 bytes end before the first object is complete.
        QTest::newRow("only the start of the file") << fonts.left(40);
        // An object that opens 100000 arrays and never closes one must give no maps.
        QTest::newRow("an object that never ends")
            << "%PDF-1.4\n1 0 obj\n<< /Type /Font /Subtype /TrueType /BaseFont /A /ToUnicode "
                   + QByteArray(100000, '[');
    }

    void unreadablePdfGivesNoFontMaps()
    {
        QFETCH(QByteArray, pdf);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("office.pdf"));
        if (!pdf.isNull())
            QVERIFY(TestFiles::WriteFile(path, pdf));
        // Every row expects an empty result and no exception.
        QCOMPARE(ReadFontUnicodeMaps(path), FontUnicodeMaps());
    }

    void pdfBecomesPostScriptWithTheDriverHeader()
    {
        QTemporaryDir dir;
        // A "%" in a folder name must not reach any program as a format.
        const QString folder = dir.filePath(QStringLiteral("100% done"));
        QDir().mkpath(folder);
        const QString pdf = folder + QStringLiteral("/in.pdf");
        // Two pages, so that the page order can be checked.
        QVERIFY(MakePdf(pdf, {QStringLiteral("First page"), QStringLiteral("Second page")}));
        const QString target = folder + QStringLiteral("/work.ps");

        DriverJob job;
        job.pdfPath = pdf;
        job.targetPath = target;
        job.title = QStringLiteral("letter.docx");
        job.user = QStringLiteral("anna");
        WriteDriverPostScript(job);

        const QByteArray ps = TestFiles::ReadFile(target);
        // Only the start of the Creator line is checked; its value is not set in the job.
        QVERIFY(ps.startsWith("%!PS-Adobe-3.0\n%%Title: letter.docx\n%%Creator: "));
        QVERIFY(ps.contains("\n%%For: anna\n"));
        QCOMPARE(PdfCheck::TextOfPostScript(target), QStringLiteral("First page Second page"));
        // Hidden files are listed too: nothing but the input and the work file may be left in the
        // folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("in.pdf"), QStringLiteral("work.ps")}));

        // The same job is run again into the same target, now with the pages in reverse order.
        job.reversePages = true;
        WriteDriverPostScript(job);
        QCOMPARE(PdfCheck::TextOfPostScript(target), QStringLiteral("Second page First page"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("in.pdf"), QStringLiteral("work.ps")}));
    }

    // The work file asks for its page size, but leaves the device free to
    // scale it onto fixed paper: on an A6 page the line written high up on
    // the big page is still there, not cut off.
    void pagesFitFixedPaper()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("in.pdf"));
        QVERIFY(MakePdf(pdf, {QStringLiteral("High on the page")}));
        DriverJob job;
        job.pdfPath = pdf;
        job.targetPath = dir.filePath(QStringLiteral("work.ps"));
        job.title = QStringLiteral("x.doc");
        WriteDriverPostScript(job);

        const QString out = dir.filePath(QStringLiteral("a6.pdf"));
        // Fixed A6 paper with PSFitPage makes Ghostscript scale the page instead of taking the
        // page size the work file asks for.
        QCOMPARE(PdfCheck::PsToPdf(job.targetPath, out, {"-dFIXEDMEDIA", "-dPSFitPage", "-sPAPERSIZE=a6"}).exitCode, 0);
        // A6 is 297 x 420 points, so pdfinfo shows whether the fixed paper won.
        QVERIFY(PdfCheck::Output(QStringLiteral("pdfinfo"), {out}).contains(QLatin1String("297 x 420 pts")));
        // The text being there whole shows the page was scaled and not cut off.
        QCOMPARE(PdfCheck::Words(out).join(' '), QStringLiteral("High on the page"));
    }

    void brokenPdfFailsAndLeavesNoOutput()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("in.pdf"));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is no PDF at all\n");
        f.close();
        const QString target = dir.filePath(QStringLiteral("work.ps"));
        // An older work file is written first to show that a failed run does not leave it in
        // place.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("%!PS-Adobe-3.0\n% an older print\n");
        old.close();

        DriverJob job;
        job.pdfPath = pdf;
        job.targetPath = target;
        job.title = QStringLiteral("x.doc");
        QString message;
        try {
            // The call is expected to throw std::runtime_error. If it returns, message stays empty
            // and the check below fails.
            WriteDriverPostScript(job);
        } catch (const std::runtime_error& e) {
            message = QString::fromStdString(e.what());
        }
        QVERIFY2(message.contains(QLatin1String("pdftops")), qPrintable(message));
        // Nothing that could pass for a print of this document stays.
        QCOMPARE(QFileInfo(target).size(), qint64(0));
        // work.ps still exists but with no bytes, and no other file is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("in.pdf"), QStringLiteral("work.ps")}));
    }
};

KALVINORA_TEST_MAIN(TestDriverPostScript)
#include "TestDriverPostScript.moc"
