/*
 * Tests the PostScript printer end to end: each case prints pictures through a fixed SetPort,
 * SetLandscape, BeginDoc, DrawPicture, EndDoc sequence into a temporary directory, then reads the
 * file back or converts it with Ghostscript. The support helpers convert it to PDF, query its
 * fields, render it at a chosen resolution and extract its pictures. Generated noise and
 * two-coloured pictures give known pixels to compare against the rendering. Further cases check
 * how errors are reported: a bad port, a full device, a write that fails part-way, and calls made
 * outside a job.
 */
#include "support/PdfCheck.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "platform/PostScriptPrinter.h"
#include "platform/SystemInfo.h"
#include "platform/SystemPaths.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

// Every pixel, alpha included, gets 32 random bits from a generator seeded with seed, so equal
// arguments give equal pictures; format only picks what the ARGB32 result is converted to.
QImage Noise(int width, int height, QImage::Format format, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate();
    }
    // Conversion to an opaque or grey format drops or folds the random alpha, so only the alpha
    // formats keep transparency.
    return image.convertToFormat(format);
}

// Two flat halves, so the colours can be checked after rendering.
QImage Halves(const QColor& left, const QColor& right, int width = 64, int height = 32)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The whole picture is filled with the right colour first and the left width / 2 columns are
    // overwritten, so an odd width leaves the right half one column wider.
    image.fill(right);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixel(x, y, left.rgb());
    return image;
}

// Encodes at quality 90, baseline or progressive; the bytes are whatever the writer put in the
// buffer.
QByteArray JpegBytes(const QImage& image, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// What a picture looks like on white paper.
QRgb OverWhite(QRgb c)
{
    const int a = qAlpha(c);
    // Blends each channel with white by alpha, rounding to nearest: a green of 0 at alpha 128
    // gives (0 + 255 * 127 + 127) / 255 = 127.
    auto mix = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c)));
}

bool Near(QRgb a, QRgb b, int tolerance)
{
    // Compares red, green and blue separately and ignores alpha; each must lie within tolerance.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace

// The temporary directory's name contains a space, so every port path used here has one, and the
// error messages are checked for the path in quotes.
class TestPostScriptPrinter : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir{QDir::tempPath() + "/ps printer XXXXXX"};

    // Paths are only composed here; the files appear when the printer writes them.
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Prints one picture on one page and returns the port file's path.
    QString PrintOne(const QString& name, const PrintPicture& picture, const QRect& target, bool landscape = false,
                     const QString& title = QStringLiteral("Bild"))
    {
        PostScriptPrinter printer(QStringLiteral("Kalvinora PostScript"));
        printer.SetPort(Path(name));
        printer.SetLandscape(landscape);
        printer.BeginDoc(title);
        printer.DrawPicture(target, picture);
        printer.EndDoc();
        return Path(name);
    }

private slots:
    // Every later case writes below m_dir, so nothing can run if it could not be created.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void headerCarriesTheDocumentComments()
    {
        // Noise gives thousands of ASCII85 lines, many of which would start
        // with "%" if nothing prevented it.
        PrintPicture picture{Noise(200, 150, QImage::Format_RGB32, 7), {}};
        // At 600 dpi the 2480 by 2338 target is about 4.1 by 3.9 inches; the title carries a CR LF
        // and a fake end comment to see how the header flattens it.
        const QString ps = PrintOne("header.ps", picture, QRect(600, 1200, 2480, 2338), false,
                                    QStringLiteral("Urlaub am Meer.png\r\n%%EOF"));
        const QByteArray text = TestFiles::ReadFile(ps);
        const QList<QByteArray> lines = text.split('\n');

        QCOMPARE(lines.first(), QByteArray("%!PS-Adobe-3.0"));
        // Both the CR and the LF became a space, which is why two spaces stand before the %%EOF
        // that was in the title.
        QVERIFY(lines.contains("%%Title: Urlaub am Meer.png  %%EOF"));
        const platform::ProgramVersion version = platform::CompiledVersion();
        // The creator line is rebuilt from the compiled version, so it follows the build without
        // changes here.
        const QByteArray creator = "%%Creator: Kalvinora " + QByteArray::number(version.major) + "."
                                   + QByteArray::number(version.minor) + " build " + QByteArray::number(version.build);
        QVERIFY(std::any_of(lines.begin(), lines.end(), [&](const QByteArray& l) { return l == creator; }));
        QVERIFY(lines.contains("%%For: " + platform::UserName().toUtf8()));
        // Only a prefix and a minimum length are checked, because the creation date differs on
        // every run.
        QVERIFY(std::any_of(lines.begin(), lines.end(),
                            [](const QByteArray& l) { return l.startsWith("%%CreationDate: ") && l.size() > 20; }));
        QVERIFY(lines.contains("%%Pages: 1"));
        QVERIFY(lines.contains("%%DocumentData: Clean7Bit"));
        QVERIFY(lines.contains("%%LanguageLevel: 3"));
        QVERIFY(lines.contains("%%EndComments"));
        QVERIFY(lines.contains("%%Page: 1 1"));
        // The box of the marks in points: 600 px = 72 pt, the top edge 1200 px
        // below the top of the page, the bottom edge 3538 px below it.
        QVERIFY(lines.contains("%%BoundingBox: (atend)"));
        // Left 600 px is 72 pt, right 3080 px is 369.6 pt, rounded 370; the top at 1200 px is 144
        // pt below the 842 pt page top, giving 698, and the bottom at 3538 px is 424.56 pt down,
        // giving 417.44, rounded 417.
        QVERIFY(lines.contains("%%BoundingBox: 72 417 370 698"));
        QVERIFY(text.endsWith("%%EOF\n"));
        QCOMPARE(text.count("%%EOF"), 2);  // the flattened title and the real end

        // A line starting with % must be the header line or a %% keyword, optionally followed by
        // ": " and a value, so no ASCII85 data line may pass as a comment.
        const QRegularExpression comment(QStringLiteral("^%(!PS-Adobe-3\\.0|%[A-Za-z]+(: .*)?)$"));
        for (const QByteArray& line : lines) {
            // Every line, data included, is kept to at most 255 characters.
            QVERIFY2(line.size() <= 255, line.left(80).constData());
            if (line.startsWith('%'))
                QVERIFY2(comment.match(QString::fromLatin1(line)).hasMatch(), line.constData());
        }
        // Besides newline only printable ASCII may occur, which matches the Clean7Bit claim
        // checked above.
        for (char c : text)
            QVERIFY2((c >= 0x20 && c < 0x7F) || c == '\n', "only printable 7-bit text");
    }

    void titleOutsideAsciiIsKeptAsUtf8()
    {
        QImage solid(4, 4, QImage::Format_RGB32);
        solid.fill(Qt::black);
        const QString ps = PrintOne("utf8.ps", PrintPicture{solid, {}}, QRect(0, 0, 100, 100), false,
                                    QStringLiteral("Strandkörbe.png"));
        const QList<QByteArray> lines = TestFiles::ReadFile(ps).split('\n');
        QVERIFY(lines.contains(QStringLiteral("%%Title: Strandkörbe.png").toUtf8()));
        // The file is no longer 7-bit text, and says so.
        QVERIFY(lines.contains("%%DocumentData: Clean8Bit"));
    }

    void ghostscriptMakesOneA4Page_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QRect>("target");
        QTest::addColumn<QString>("pageSize");
        // Portrait uses the same target as the header test; landscape spans 6544 px of the 7016 px
        // long side; the last row ends at 4961 by 7016, exactly the bottom right corner of the
        // portrait page.
        QTest::newRow("portrait") << false << QRect(600, 1200, 2480, 2338) << "595 x 842 pts (A4)";
        QTest::newRow("landscape") << true << QRect(236, 844, 6544, 3272) << "842 x 595 pts (A4)";
        QTest::newRow("bottom right corner") << false << QRect(4000, 6000, 961, 1016) << "595 x 842 pts (A4)";
    }

    void ghostscriptMakesOneA4Page()
    {
        QFETCH(bool, landscape);
        QFETCH(QRect, target);
        QFETCH(QString, pageSize);
        QImage solid(40, 20, QImage::Format_RGB32);
        solid.fill(QColor(30, 80, 160));
        const QString ps = PrintOne("page.ps", PrintPicture{solid, {}}, target, landscape, "Seite");
        const QString pdf = Path("page.pdf");
        // A nonzero Ghostscript exit code fails the case with the tool's own output as the
        // message.
        const PdfCheck::ToolResult gs = PdfCheck::PsToPdf(ps, pdf);
        QVERIFY2(gs.exitCode == 0, gs.output.constData());
        QCOMPARE(PdfCheck::PdfInfoField(pdf, "Pages"), QStringLiteral("1"));
        QCOMPARE(PdfCheck::PdfInfoField(pdf, "Page size"), pageSize);
        // Landscape must come out as a wider page with rotation 0, not as a portrait page turned
        // by a rotation entry.
        QCOMPARE(PdfCheck::PdfInfoField(pdf, "Page rot"), QStringLiteral("0"));
        QCOMPARE(PdfCheck::PdfInfoField(pdf, "Title"), QStringLiteral("Seite"));

        // 50 dpi: one rendered pixel is 12 device pixels.
        const QImage page = PdfCheck::RenderPage(pdf, 50);
        QVERIFY(!page.isNull());
        QCOMPARE(page.width() > page.height(), landscape);
        const QRect ink = PdfCheck::InkBox(page);
        // Device pixels are divided by 12: the landscape target at 236, 844 is expected near
        // rendered 20, 70, about 545 by 273.
        const QRect expected(qRound(target.x() / 12.0), qRound(target.y() / 12.0), qRound(target.width() / 12.0),
                             qRound(target.height() / 12.0));
        const QString where = PdfCheck::InkAgainst(ink, expected);
        // Each edge and size may be off by up to 2 rendered pixels to allow for rounding and edge
        // antialiasing.
        QVERIFY2(std::abs(ink.left() - expected.left()) <= 2, qPrintable(where));
        QVERIFY2(std::abs(ink.top() - expected.top()) <= 2, qPrintable(where));
        QVERIFY2(std::abs(ink.width() - expected.width()) <= 2, qPrintable(where));
        QVERIFY2(std::abs(ink.height() - expected.height()) <= 2, qPrintable(where));
        QVERIFY(Near(page.pixel(ink.center()), qRgb(30, 80, 160), 6));
    }

    void jpegDataGoesThroughUnchanged_data()
    {
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<QColor>("left");
        QTest::addColumn<QColor>("right");
        QTest::addColumn<int>("tolerance");
        const QImage colours = Halves(QColor(200, 40, 40), QColor(40, 60, 200));
        // Baseline and progressive coding are both fed to the printer as data.
        QTest::newRow("colour") << JpegBytes(colours, false) << QColor(200, 40, 40) << QColor(40, 60, 200) << 12;
        QTest::newRow("progressive") << JpegBytes(colours, true) << QColor(200, 40, 40) << QColor(40, 60, 200) << 12;
        // The picture is made grey before encoding, so the JPEG has a single component.
        const QImage grey =
            Halves(QColor(50, 50, 50), QColor(200, 200, 200)).convertToFormat(QImage::Format_Grayscale8);
        QTest::newRow("grey") << JpegBytes(grey, false) << QColor(50, 50, 50) << QColor(200, 200, 200) << 8;
        // CMYK as Adobe's programs store it: inverted, with an Adobe marker;
        // red on the left, green on the right. Converted to the screen
        // through Ghostscript's colour management, so only roughly.
        QTest::newRow("adobe cmyk") << TestFiles::ReadFile(TestEnvironment::FixturePath("cmyk-adobe.jpg"))
                                    << QColor(237, 28, 36) << QColor(0, 166, 81) << 40;
    }

    void jpegDataGoesThroughUnchanged()
    {
        QFETCH(QByteArray, jpeg);
        QFETCH(QColor, left);
        QFETCH(QColor, right);
        QFETCH(int, tolerance);
        // The fixture file must have been found and the encoder must have produced bytes.
        QVERIFY(!jpeg.isEmpty());
        const QImage decoded = QImage::fromData(jpeg, "jpeg");
        QVERIFY(!decoded.isNull());

        const QRect target(600, 600, 3200, 1600);
        // Both the decoded picture and its original bytes are passed, and the file must use the
        // JPEG bytes.
        const QString ps = PrintOne("jpeg.ps", PrintPicture{decoded, jpeg}, target);
        const QByteArray text = TestFiles::ReadFile(ps);
        QVERIFY(text.contains("/DCTDecode filter"));
        QVERIFY(!text.contains("/FlateDecode filter }"));

        const QString pdf = Path("jpeg.pdf");
        // KeepPictures keeps the picture data as it is in the PDF, so the extracted stream can be
        // compared byte for byte.
        const PdfCheck::ToolResult gs = PdfCheck::PsToPdf(ps, pdf, PdfCheck::KeepPictures());
        QVERIFY2(gs.exitCode == 0, gs.output.constData());
        const QStringList images =
            PdfCheck::ExtractImages(pdf, Path(QStringLiteral("jpeg ") + QTest::currentDataTag()), "-all");
        QCOMPARE(images.size(), 1);
        QVERIFY2(images.first().endsWith(".jpg"), qPrintable(images.first()));
        // Ghostscript copies the data and closes it with an end-of-image
        // marker of its own; everything before that is the file's.
        const QByteArray stream = TestFiles::ReadFile(images.first());
        QVERIFY(stream.startsWith(jpeg));
        const QByteArray rest = stream.mid(jpeg.size());
        QVERIFY2(rest.isEmpty() || rest == QByteArray("\xFF\xD9", 2), rest.toHex().constData());

        const QImage page = PdfCheck::RenderPage(pdf, 50);
        // The 600 px target starts at rendered pixel 50 and is about 267 pixels wide, so 67 and
        // 200 are the centres of its left and right quarters.
        const QPoint leftCentre(50 + 67, 50 + 67), rightCentre(50 + 200, 50 + 67);
        QVERIFY2(Near(page.pixel(leftCentre), left.rgb(), tolerance),
                 qPrintable(QColor(page.pixel(leftCentre)).name()));
        QVERIFY2(Near(page.pixel(rightCentre), right.rgb(), tolerance),
                 qPrintable(QColor(page.pixel(rightCentre)).name()));
    }

    void bytesAfterTheJpegPictureAreSkipped()
    {
        // Cameras and editors leave data after the end-of-image marker; the
        // interpreter must go on after it, not read it as program text.
        const QImage colours = Halves(QColor(200, 40, 40), QColor(40, 60, 200));
        QByteArray jpeg = JpegBytes(colours, false);
        // The fixed seed makes the appended junk the same on every run.
        QRandomGenerator random(11);
        for (int i = 0; i < 3000; ++i)
            jpeg += char(random.bounded(256));
        // The picture is the undecoded source here; the encoded bytes with their tail of junk are
        // what gets printed.
        const QString ps = PrintOne("trailing.ps", PrintPicture{colours, jpeg}, QRect(600, 600, 3200, 1600));
        const QString pdf = Path("trailing.pdf");
        const PdfCheck::ToolResult gs = PdfCheck::PsToPdf(ps, pdf);
        // Beyond succeeding, Ghostscript must print nothing at all, not even a warning about the
        // junk.
        QVERIFY2(gs.exitCode == 0 && gs.output.isEmpty(), gs.output.constData());
        const QImage page = PdfCheck::RenderPage(pdf, 50);
        QVERIFY(Near(page.pixel(50 + 67, 50 + 67), qRgb(200, 40, 40), 12));
        QVERIFY(Near(page.pixel(50 + 200, 50 + 67), qRgb(40, 60, 200), 12));
    }

    void otherPicturesComeThroughLosslessly_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::newRow("rgb") << Noise(37, 23, QImage::Format_RGB32, 1);
        // 150 rows exceed what the printer writes in one band, so data from more than one band is
        // checked.
        QTest::newRow("rgb taller than a band") << Noise(31, 150, QImage::Format_RGB888, 2);
        QTest::newRow("alpha") << Noise(37, 23, QImage::Format_ARGB32, 3);
        QTest::newRow("premultiplied alpha") << Noise(37, 23, QImage::Format_ARGB32_Premultiplied, 4);
        QTest::newRow("grey") << Noise(37, 23, QImage::Format_Grayscale8, 5);
        QTest::newRow("grey 16 bit") << Noise(37, 23, QImage::Format_Grayscale16, 6);

        QImage indexed = Noise(37, 23, QImage::Format_RGB32, 7).convertToFormat(QImage::Format_Indexed8);
        QList<QRgb> table = indexed.colorTable();
        // Index 0 is made half transparent, and every third column gets one such pixel, in row x
        // modulo the height.
        table[0] = qRgba(255, 0, 0, 128);  // half transparent red
        indexed.setColorTable(table);
        for (int x = 0; x < indexed.width(); x += 3)
            indexed.setPixel(x, x % indexed.height(), 0);
        QTest::newRow("palette with transparency") << indexed;

        QImage mono = Noise(37, 23, QImage::Format_RGB32, 8).convertToFormat(QImage::Format_Mono);
        // Setting the table after the conversion recolours the two-level picture with dark blue
        // and yellow.
        mono.setColorTable({qRgb(10, 20, 120), qRgb(250, 220, 0)});
        QTest::newRow("two colours") << mono;
        // The same picture with the other bit order in each byte must print the same.
        QTest::newRow("two colours lsb first") << mono.convertToFormat(QImage::Format_MonoLSB);
    }

    void otherPicturesComeThroughLosslessly()
    {
        QFETCH(QImage, image);
        // Each picture pixel becomes a square of 40 device pixels, 8
        // rendered pixels at 120 dpi; the centre of each square is compared.
        const QRect target(600, 600, image.width() * 40, image.height() * 40);
        const QString ps = PrintOne("lossless.ps", PrintPicture{image, {}}, target);
        // Lossless means no JPEG coding is used for pictures passed without JPEG bytes.
        QVERIFY(!TestFiles::ReadFile(ps).contains("/DCTDecode"));
        const QString pdf = Path("lossless.pdf");
        const PdfCheck::ToolResult gs = PdfCheck::PsToPdf(ps, pdf, PdfCheck::KeepPictures());
        QVERIFY2(gs.exitCode == 0, gs.output.constData());
        const QImage page = PdfCheck::RenderPage(pdf, 120);
        QVERIFY(!page.isNull());

        // Qt reads premultiplied pixels back as they are stored.
        QImage original =
            image.format() == QImage::Format_Grayscale16 ? image.convertToFormat(QImage::Format_Grayscale8) : image;
        original = original.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb expected = OverWhite(original.pixel(x, y));
                // The rendered pixel at 120 + 8x + 4 is the centre of source pixel x's 8-pixel
                // square.
                const QRgb got = page.pixel(120 + 8 * x + 4, 120 + 8 * y + 4);
                // Only premultiplied input may differ, by 1 per channel; every other format must
                // match exactly.
                if (!Near(got, expected, image.format() == QImage::Format_ARGB32_Premultiplied ? 1 : 0))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(QColor(got).name(), QColor(expected).name())));
            }
        }
    }

    void portBelowARegularFileIsReported()
    {
        QFile plain(Path("plain.txt"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // A file cannot hold a directory, so the port's parent path does not work as a folder.
        const QString port = Path("plain.txt/out.ps");
        PostScriptPrinter printer(QStringLiteral("Kalvinora PostScript"));
        printer.SetPort(port);
        try {
            // Opening the port fails already in BeginDoc, before any picture is drawn.
            printer.BeginDoc("x");
            QFAIL("no error");
        } catch (const std::runtime_error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("\"" + port + "\""), e.what());
        }
        QVERIFY(!printer.Printing());
        // After the failed start there is no job, so ending one fails as well.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, printer.EndDoc());
    }

    void fullDiskIsReported()
    {
        if (!QFile::exists("/dev/full"))
            QSKIP("no /dev/full here");
        PostScriptPrinter printer(QStringLiteral("Kalvinora PostScript"));
        // Writes to this device fail with no space left, so the header write in BeginDoc fails.
        printer.SetPort("/dev/full");
        try {
            printer.BeginDoc("x");
            QFAIL("no error");
        } catch (const std::runtime_error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("\"/dev/full\""), e.what());
        }
        QVERIFY(!printer.Printing());
        QVERIFY(QFile::exists("/dev/full"));  // a device is never removed
    }

    void writeFailureInsideAPictureEndsTheJob()
    {
        // The file size limit stands in for a disk that fills up while the
        // picture is written.
        const QString port = Path("limited.ps");
        PostScriptPrinter printer(QStringLiteral("Kalvinora PostScript"));
        printer.SetPort(port);
        // The file exists from BeginDoc on, before anything is drawn.
        printer.BeginDoc("x");
        QVERIFY(QFile::exists(port));

        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // test process.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        // Only the soft limit drops, to 64 KiB, which a 300 by 300 noise picture exceeds; the hard
        // limit stays, so the old value can be restored.
        limited.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limited);
        QString message;
        try {
            printer.DrawPicture(QRect(0, 0, 1000, 1000), PrintPicture{Noise(300, 300, QImage::Format_RGB32, 9), {}});
        } catch (const std::runtime_error& e) {
            message = QString::fromUtf8(e.what());
        }
        // The limit and the handler are put back before any check, since a failing QVERIFY returns
        // from the test at once.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY2(message.contains("\"" + port + "\""), qPrintable(message));
        QVERIFY(!printer.Printing());
        QVERIFY(!QFile::exists(port));  // no half-written file is left behind
        // The printer takes the next job.
        printer.BeginDoc("y");
        printer.EndDoc();
        QVERIFY(TestFiles::ReadFile(port).startsWith("%!PS-Adobe-3.0"));
    }

    void operationsOutsideAJobRaise()
    {
        PostScriptPrinter printer(QStringLiteral("Kalvinora PostScript"));
        QVERIFY(!printer.Printing());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, printer.EndDoc());
        // Drawing outside a job throws before the empty picture is looked at.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, printer.DrawPicture(QRect(0, 0, 10, 10), PrintPicture{}));
        // Without a port there is nowhere to print to.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, printer.BeginDoc("x"));

        printer.SetPort(Path("twice.ps"));
        printer.BeginDoc("x");
        QVERIFY(printer.Printing());
        // A second BeginDoc while printing throws and leaves the first job running, so the EndDoc
        // below still succeeds.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, printer.BeginDoc("y"));
        printer.EndDoc();
        QVERIFY(!printer.Printing());
    }

    void pageSizeFollowsTheOrientation()
    {
        PostScriptPrinter printer(QStringLiteral("Kalvinora PostScript"));
        // Both resolutions are 600 dpi, so the page size in pixels is A4 at that resolution.
        QCOMPARE(printer.DpiX(), 600);
        QCOMPARE(printer.DpiY(), 600);
        QCOMPARE(printer.PageSize(), QSize(4961, 7016));  // 210 x 297 mm
        printer.SetLandscape(true);
        // Landscape swaps width and height; nothing else changes.
        QCOMPARE(printer.PageSize(), QSize(7016, 4961));
    }
};

KALVINORA_TEST_MAIN(TestPostScriptPrinter)
#include "TestPostScriptPrinter.moc"
