/*
 * Tests that TGrafikPrint turns one picture file into one printed page. The first group of tests
 * sends the page to RecordingPrinter, a fake 600 dpi A4 driver, and checks the calls it received,
 * the target rectangle, the picture data and the errors raised. The second group uses the built-in
 * printer instead. Those tests convert its PostScript with Ghostscript and check the rendered
 * page, its pixels and its embedded JPEG streams. Each test's init selects a fresh
 * RecordingPrinter through the PrinterSystem singleton, and cleanup resets it afterwards, so no
 * test sees another's printer state.
 */
#include "support/PdfCheck.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "core/UniCodeException.h"
#include "engine/UGraphicPrint.h"
#include "platform/PrinterSystem.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTransform>

#include <memory>

namespace {

// A 600 dpi A4 printer that remembers what it was asked to do.
class RecordingPrinter : public PrinterDriver {
public:
    // The name is how Select finds this printer again through PrinterSystem::IndexOf, so every
    // RecordingPrinter answers to the same one.
    QString Name() const override { return QStringLiteral("Recording printer"); }
    void SetPort(const QString& filePath) override
    {
        port = filePath;
        calls << "SetPort";
    }
    QString Port() const override { return port; }
    void SetLandscape(bool value) override
    {
        landscape = value;
        calls << "SetLandscape";
    }
    bool Landscape() const override { return landscape; }
    // A second BeginDoc before EndDoc throws, so a test fails if the page printer starts two
    // documents.
    void BeginDoc(const QString& t) override
    {
        if (printing)
            throw std::runtime_error("already printing");
        title = t;
        printing = true;
        calls << "BeginDoc";
    }
    bool Printing() const override { return printing; }
    int DpiX() const override { return 600; }
    int DpiY() const override { return 600; }
    // 210 x 297 mm at 600 dpi gives 4960.6 x 7015.7, rounded to 4961 x 7016, with the sides
    // swapped when landscape.
    QSize PageSize() const override { return landscape ? QSize(7016, 4961) : QSize(4961, 7016); }
    void DrawPicture(const QRect& t, const PrintPicture& p) override
    {
        target = t;
        picture = p;
        calls << "DrawPicture";
    }
    // The call is recorded before the check, so an EndDoc without a BeginDoc still shows in calls
    // even though it throws; gifWithoutFramesStartsNoPage relies on this.
    void EndDoc() override
    {
        calls << "EndDoc";
        if (!printing)
            throw std::runtime_error("not printing");
        printing = false;
    }

    // Names of the driver methods in the order they were called, compared as a whole list by
    // placesThePicture.
    QStringList calls;
    QString port;
    QString title;
    bool landscape = false;
    bool printing = false;
    QRect target;
    PrintPicture picture;
};

// Wrapper that returns QImage::save's result so each caller can wrap it in QVERIFY.
bool Save(const QImage& image, const QString& path, const char* format) { return image.save(path, format); }

// One colour, stored with one bit per pixel so that even a picture as
// large as the page stays small.
QImage Solid(int width, int height)
{
    // Colour index 0 is the blue and index 1 is white, so fill(0) makes the whole picture blue.
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(30, 80, 160), qRgb(255, 255, 255)});
    image.fill(0);
    return image;
}

// Pseudo-random colours from a fixed seed, so every run and every call with the same size yields
// the same pixels. The alpha byte is forced to opaque.
QImage Noise(int width, int height)
{
    QRandomGenerator random(3);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000);
    return image;
}

// Page margins in millimetres, passed to TGrafikPrint::SetMargins in the order left, top, right,
// bottom.
struct Margins {
    int left, top, right, bottom;
};

// The JPEG with an Exif block that holds only the orientation tag, put
// right after the JFIF marker, in either byte order.
QByteArray WithOrientation(const QByteArray& jpeg, int orientation, bool littleEndian)
{
    // bytes builds two raw bytes; u16 and u32 write a 16- or 32-bit TIFF value in the chosen byte
    // order, and u32 only holds values that fit in 16 bits.
    const auto bytes = [](int first, int second) { return QByteArray(1, char(first)) + char(second); };
    const auto u16 = [&](int v) { return littleEndian ? bytes(v & 0xFF, v >> 8) : bytes(v >> 8, v & 0xFF); };
    const auto u32 = [&](int v) { return littleEndian ? u16(v) + u16(0) : u16(0) + u16(v); };
    // TIFF header after the Exif identifier: byte-order mark, the value 42, then offset 8 to the
    // first directory, which starts right after this header.
    QByteArray exif = QByteArray("Exif\0\0", 6) + (littleEndian ? "II" : "MM") + u16(42) + u32(8);
    // A directory of one entry (tag 0x0112, type SHORT, count 1, the value padded to four bytes),
    // followed by a zero offset that ends the directory chain.
    exif += u16(1) + u16(0x0112) + u16(3) + u32(1) + u16(orientation) + u16(0) + u32(0);
    // The APP1 length field counts its own two bytes as well as the payload, hence size + 2.
    const QByteArray segment =
        QByteArray("\xFF\xE1", 2) + bytes(int(exif.size() + 2) >> 8, int(exif.size() + 2) & 0xFF) + exif;
    // Offset 2 is just after the start-of-image marker. When an APP0 segment follows, the Exif
    // goes after it, e.g. APP0 length 16 gives 2 + 2 + 16 = 20.
    qsizetype at = 2;
    if (jpeg.mid(2, 2) == QByteArray("\xFF\xE0", 2))
        at += 2 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
    return jpeg.left(at) + segment + jpeg.mid(at);
}

// A portrait picture in four colours, one per quarter, so that every turn
// and every mirroring shows.
const QRgb kQuarters[2][2] = {{qRgb(220, 30, 30), qRgb(30, 170, 40)}, {qRgb(40, 60, 220), qRgb(240, 220, 30)}};

// y * 2 / height is 0 for the top half and 1 for the bottom half, and likewise for x, which picks
// the quarter's colour from kQuarters[row][column].
QImage Quarters(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, kQuarters[y * 2 / height][x * 2 / width]);
    return image;
}

// Whether the picture inside box shows the four quarters where they belong.
QString QuartersWrong(const QImage& image, const QRect& box)
{
    // Samples the centre of each quarter, at 1/4 and 3/4 of the box. Each channel may differ by up
    // to 40 to allow for JPEG loss and rendering. Returns an empty string when all four match;
    // otherwise it returns one description per wrong quarter.
    QStringList wrong;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            const QPoint at(box.x() + box.width() * (1 + 2 * column) / 4, box.y() + box.height() * (1 + 2 * row) / 4);
            const QRgb got = image.pixel(at), want = kQuarters[row][column];
            if (std::abs(qRed(got) - qRed(want)) > 40 || std::abs(qGreen(got) - qGreen(want)) > 40
                || std::abs(qBlue(got) - qBlue(want)) > 40)
                wrong << QStringLiteral("quarter %1,%2 is %3 instead of %4")
                             .arg(column)
                             .arg(row)
                             .arg(QColor(got).name(), QColor(want).name());
        }
    }
    return wrong.join(QStringLiteral("; "));
}

}  // namespace

// Registers Margins with Qt's meta-type system so it can be a QTest data column and be fetched
// with QFETCH.
Q_DECLARE_METATYPE(Margins)

class TestGraphicPrint : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir{QDir::tempPath() + "/picture printer XXXXXX"};
    // Reset by each init, so every test function starts with a recording printer that has received
    // no calls.
    std::shared_ptr<RecordingPrinter> m_printer;

    // The temporary directory's name contains spaces, so every path built here also checks that
    // such paths are handled.
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Makes the printer the one the page printer prints to.
    void Select(std::shared_ptr<PrinterDriver> printer)
    {
        // QCOMPARE inside this helper returns only from the helper on failure, so init carries on
        // after it.
        PrinterSystem& system = PrinterSystem::Instance();
        system.AddPrinter(printer);
        system.SelectCurrent(system.IndexOf(printer->Name()));
        QCOMPARE(system.Current(), printer.get());
    }

    // The picture cases, with where the picture must land on a 600 dpi A4
    // page (7016 x 4961 device pixels landscape, 4961 x 7016 portrait).
    // A 10 mm margin is 236.22 device pixels; edges that fall on exactly
    // .5 are rounded to the even neighbour.
    static void GeometryTable()
    {
        // In these rows orientation 0 lets the picture's shape pick the page: wide pictures get
        // landscape, square and tall ones portrait. 1 forces portrait and 2 forces landscape.
        // Position (0,0) is top left, (1,1) is the centre and (2,2) is bottom right.
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("orientation");  // -1: leave the default
        QTest::addColumn<QPoint>("position");  // (-1, -1): leave the default
        QTest::addColumn<Margins>("margins");  // all -1: leave the default
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QRect>("target");
        const Margins defaults{-1, -1, -1, -1};
        const Margins ten{10, 10, 10, 10};
        // Despite its name this is the marker for "leave the default position"; the first row uses
        // it to check that the default also centres.
        const QPoint centre(-1, -1);

        // Fills the box width; 844.5 and 4116.5 round to 844 and 4116.
        QTest::newRow("landscape picture, defaults")
            << QSize(400, 200) << -1 << centre << defaults << true << QRect(236, 844, 6544, 3272);
        // 1263.5 and 5752.5 round to 1264 and 5752: not quite square.
        QTest::newRow("square picture prints portrait")
            << QSize(300, 300) << 0 << QPoint(1, 1) << ten << false << QRect(236, 1264, 4489, 4488);
        // 1000 x 100 across 6544 gives 654.4, rounded to 654; (4961 - 654) / 2 = 2153.5 rounds to
        // the even 2154.
        QTest::newRow("wide picture centred vertically")
            << QSize(1000, 100) << 0 << QPoint(1, 1) << ten << true << QRect(236, 2154, 6544, 654);
        // Forced portrait: the box width 4489 gives a height of about 448.9, centred near (7016 -
        // 448.9) / 2.
        QTest::newRow("wide picture on a portrait page")
            << QSize(1000, 100) << 1 << QPoint(1, 1) << ten << false << QRect(236, 3284, 4489, 448);
        // Mirror of the wide landscape case: the height is 6544, the width 654, and (4961 - 654) /
        // 2 = 2153.5 rounds to 2154.
        QTest::newRow("tall picture centred horizontally")
            << QSize(100, 1000) << 0 << QPoint(1, 1) << ten << false << QRect(2154, 236, 654, 6544);
        // The 4488.56-pixel box height limits the picture, giving a width of 4488.56 * 2 / 3 =
        // 2992.4, rounded to 2992, and a left edge of (7016 - 2992) / 2 = 2012.
        QTest::newRow("portrait picture on a landscape page")
            << QSize(200, 300) << 2 << QPoint(1, 1) << ten << true << QRect(2012, 236, 2992, 4489);
        QTest::newRow("top left") << QSize(300, 200) << 0 << QPoint(0, 0) << ten << true << QRect(236, 236, 6544, 4362);
        // The picture ends at the bottom margin: 363 + 4362 = 4725, the rounded 4961 - 236.22.
        QTest::newRow("bottom right") << QSize(300, 200) << 0 << QPoint(2, 2) << ten << true
                                      << QRect(236, 363, 6544, 4362);
        // Box from 472.44 and 354.33.
        QTest::newRow("margins 20 15 10 20")
            << QSize(200, 300) << 0 << QPoint(0, 0) << Margins{20, 15, 10, 20} << false << QRect(472, 354, 4126, 6190);
        // Not narrower than the page: the picture fills the box height.
        QTest::newRow("picture with the page's proportions")
            << QSize(4961, 7016) << 0 << QPoint(1, 1) << ten << false << QRect(167, 236, 4627, 6544);
        // The 16 x 16 picture is scaled up to the same rectangle as the 300 x 300 square, so the
        // scale depends only on the proportions.
        QTest::newRow("tiny picture enlarged")
            << QSize(16, 16) << 0 << QPoint(1, 1) << ten << false << QRect(236, 1264, 4489, 4488);
    }

    // Uses QFETCH, so it may only be called from a test function whose data table has these
    // columns. The -1 markers skip the setter, leaving TGrafikPrint's own defaults in force.
    void Configure(TGrafikPrint& print)
    {
        QFETCH(int, orientation);
        QFETCH(QPoint, position);
        QFETCH(Margins, margins);
        if (orientation >= 0)
            print.SetOrientation(uint8_t(orientation));
        if (position.x() >= 0)
            print.SetPosition(uint8_t(position.x()), uint8_t(position.y()));
        if (margins.left >= 0)
            print.SetMargins(margins.left, margins.top, margins.right, margins.bottom);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void init()
    {
        m_printer = std::make_shared<RecordingPrinter>();
        Select(m_printer);
    }

    // Removes the recording printer again, so the built-in printer is current until the next init
    // selects a new one.
    void cleanup() { PrinterSystem::Instance().Reset(); }

    void placesThePicture_data() { GeometryTable(); }

    void placesThePicture()
    {
        QFETCH(QSize, picture);
        QFETCH(bool, landscape);
        QFETCH(QRect, target);
        const QString file = Path("picture.png");
        QVERIFY(Save(Solid(picture.width(), picture.height()), file, "png"));

        // The picture is Solid so that even the 4961 x 7016 row stays a small one-bit file.
        TGrafikPrint print(file);
        Configure(print);
        print.Print(Path("picture.ps"));

        // Orientation and port are set before BeginDoc, and the page is drawn once between
        // BeginDoc and EndDoc.
        QCOMPARE(m_printer->calls, QStringList({"SetPort", "SetLandscape", "BeginDoc", "DrawPicture", "EndDoc"}));
        QCOMPARE(m_printer->port, Path("picture.ps"));
        QCOMPARE(m_printer->landscape, landscape);
        QCOMPARE(m_printer->target, target);
        QCOMPARE(m_printer->picture.image.size(), picture);
        // The document title is the file name without its directory.
        QCOMPARE(m_printer->title, QStringLiteral("picture.png"));
        // A PNG reaches the printer as a decoded image only, without JPEG bytes.
        QVERIFY(m_printer->picture.jpegData.isEmpty());
    }

    void upperCaseJpegExtensionIsAccepted()
    {
        // The upper-case .JPG extension is still recognised as JPEG.
        const QString file = Path("FOTO.JPG");
        QVERIFY(Save(Noise(120, 80), file, "jpeg"));
        TGrafikPrint print(file);
        print.Print(Path("foto.ps"));
        QVERIFY(m_printer->calls.contains("DrawPicture"));
        // A JPEG the printer embeds as it is arrives undecoded, with its size.
        QVERIFY(m_printer->picture.image.isNull());
        QCOMPARE(m_printer->picture.size, QSize(120, 80));
        // The file's own bytes go to the printer.
        QCOMPARE(m_printer->picture.jpegData, TestFiles::ReadFile(file));
    }

    void otherExtensionsAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("tif") << "scan.tif";
        QTest::newRow("pdf") << "scan.pdf";
        QTest::newRow("no extension") << "scan";
        QTest::newRow("picture extension inside the name") << "scan.png.bak";
    }

    void otherExtensionsAreRefused()
    {
        QFETCH(QString, name);
        // The content is a picture Qt could read; the extension decides.
        const QString file = Path(name);
        QVERIFY(Save(Solid(20, 10), file, "png"));
        // The German message names the file in quotes and says its format is not supported.
        const QString expected = QStringLiteral("Datei \"%1\": nicht unterstütztes Format").arg(file);

        TGrafikPrint print(file);
        try {
            print.Print(Path("scan.ps"));
            QFAIL("no error");
        } catch (const UniCodeException& e) {
            QCOMPARE(e.Message(), expected);
        }
        // The extension check comes first: not even SetPort is called and no output file is
        // created.
        QVERIFY(m_printer->calls.isEmpty());  // raised before any printing
        QVERIFY(!QFile::exists(Path("scan.ps")));
        // Whatever the page.
        for (int page : {0, 1}) {
            try {
                print.LoadPageBitmap(page);
                QFAIL("no error");
            } catch (const UniCodeException& e) {
                QCOMPARE(e.Message(), expected);
            }
        }
    }

    void onlyPageZeroHasABitmap()
    {
        const QString file = Path("one page.bmp");
        QVERIFY(Save(Solid(20, 10), file, "bmp"));
        TGrafikPrint print(file);
        // A single picture is one page: page 0 yields the picture at its own size, and page 1
        // yields an empty optional.
        const std::optional<PrintPicture> first = print.LoadPageBitmap(0);
        QVERIFY(first.has_value());
        QCOMPARE(first->image.size(), QSize(20, 10));
        QVERIFY(!print.LoadPageBitmap(1).has_value());
    }

    void animatedGifPrintsItsFirstFrame()
    {
        // Two 8 x 8 frames: red, then blue.
        TGrafikPrint print(TestEnvironment::FixturePath("two-frames.gif"));
        print.Print(Path("frames.ps"));
        // Only the first frame is drawn, and no page is added for the second one.
        QCOMPARE(m_printer->calls.count("DrawPicture"), 1);
        const QImage image = m_printer->picture.image;
        QCOMPARE(image.size(), QSize(8, 8));
        // Alpha is forced to opaque before comparing, so only the colour of the red first frame
        // counts.
        QCOMPARE(image.pixel(4, 4) | 0xFF000000, qRgb(255, 0, 0));
    }

    void gifWithoutFramesStartsNoPage()
    {
        const QString file = Path("empty.gif");
        // A GIF that decodes to no frame at all, to check the case where no page bitmap exists.
        QVERIFY(TestFiles::WriteFile(file, QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00\x3b", 14)));
        TGrafikPrint print(file);
        QVERIFY(!print.LoadPageBitmap(0).has_value());
        // Ending a document that never began is the printer's error.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, print.Print(Path("empty.ps")));
        QVERIFY(!m_printer->calls.contains("BeginDoc"));
        QVERIFY(!m_printer->calls.contains("DrawPicture"));
        QVERIFY(m_printer->calls.contains("EndDoc"));
    }

    void damagedPicturesAreReported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");

        // Each QBuffer lives in its own block so it is closed and destroyed before its byte array
        // is used.
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            Noise(300, 200).save(&buffer, "jpeg", 90);
        }
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            Noise(300, 200).save(&buffer, "png");
        }
        QByteArray bmp;
        {
            QBuffer buffer(&bmp);
            buffer.open(QIODevice::WriteOnly);
            Noise(300, 200).save(&buffer, "bmp");
        }
        const QByteArray gif = TestFiles::ReadFile(TestEnvironment::FixturePath("noise.gif"));
        // The fixture must be large enough for its first half to be a real truncation rather than
        // almost nothing.
        QVERIFY(gif.size() > 1000);
        // The decoder would fill the missing part with grey and carry on.
        QTest::newRow("jpeg cut off") << "cut.jpg" << jpeg.left(jpeg.size() * 6 / 10) << "Premature end of JPEG file";
        QTest::newRow("jpeg garbage") << "garbage.jpeg" << QByteArray("\xFF\xD8\xFF\xE0 nothing of a picture", 24)
                                      << "";
        QTest::newRow("png cut off") << "cut.png" << png.left(png.size() / 2) << "";
        // The decoder would fill the missing rows with black.
        QTest::newRow("bmp cut off") << "cut.bmp" << bmp.left(bmp.size() / 2) << "Premature end of BMP file";
        // The decoder would paint the missing part black.
        QTest::newRow("gif cut off") << "cut.gif" << gif.left(gif.size() / 2) << "Premature end of GIF file";
        // A zero-byte file with a GIF name must be reported with a reason that contains "empty".
        QTest::newRow("empty gif") << "nothing.gif" << QByteArray() << "empty";
        QTest::newRow("text named png") << "notes.png" << QByteArray("just some text\n") << "";
    }

    void damagedPicturesAreReported()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString file = Path(name);
        QVERIFY(TestFiles::WriteFile(file, bytes));

        TGrafikPrint print(file);
        try {
            print.Print(Path("damaged.ps"));
            QFAIL("no error");
        } catch (const UniCodeException& e) {
            // The German prefix names the file and says it cannot be read; the decoder's reason
            // follows it.
            const QString prefix = QStringLiteral("Datei \"%1\" kann nicht gelesen werden: ").arg(file);
            QVERIFY2(e.Message().startsWith(prefix), qPrintable(e.Message()));
            // More than five characters must follow the prefix, so a bare prefix or a near-empty
            // reason fails.
            QVERIFY2(e.Message().size() > prefix.size() + 5, qPrintable(e.Message()));  // a reason follows
            QVERIFY2(e.Message().contains(reason), qPrintable(e.Message()));
        }
        QVERIFY(m_printer->calls.isEmpty());
        // Reading the picture must not change its file.
        QCOMPARE(TestFiles::ReadFile(file), bytes);  // the picture is left as it was
    }

    void missingPictureIsReported()
    {
        // The file is never created, so reading it must fail before anything is sent to the
        // printer.
        const QString file = Path("gone.png");
        TGrafikPrint print(file);
        try {
            print.Print(Path("gone.ps"));
            QFAIL("no error");
        } catch (const UniCodeException& e) {
            QVERIFY2(e.Message().startsWith(QStringLiteral("Datei \"%1\" kann nicht gelesen werden: ").arg(file)),
                     qPrintable(e.Message()));
        }
        QVERIFY(m_printer->calls.isEmpty());
    }

    void marginsWithoutRoomAreReported()
    {
        // 210 mm of paper, 110 + 110 mm of margins.
        const QString file = Path("narrow.png");
        // The size of the picture does not matter, since the margins alone leave no room.
        QVERIFY(Save(Solid(10, 20), file, "png"));
        TGrafikPrint print(file);
        // 110 + 110 mm of side margins exceeds the 210 mm portrait width, so the box has a
        // negative width.
        print.SetMargins(110, 10, 110, 10);
        try {
            print.Print(Path("narrow.ps"));
            QFAIL("no error");
        } catch (const UniCodeException& e) {
            QVERIFY2(e.Message().startsWith(QStringLiteral("Datei \"%1\"").arg(file)), qPrintable(e.Message()));
        }
        // The error comes before BeginDoc, so no document is left open on the printer.
        QVERIFY(!m_printer->calls.contains("BeginDoc"));
        QVERIFY(!m_printer->printing);
    }

    // The same cases through the built-in printer and Ghostscript: the
    // picture is found on the rendered page where the geometry puts it.
    void builtInPrinterPutsThePictureOnTheRenderedPage_data() { GeometryTable(); }

    void builtInPrinterPutsThePictureOnTheRenderedPage()
    {
        QFETCH(QSize, picture);
        QFETCH(bool, landscape);
        QFETCH(QRect, target);
        // Drops the recording printer that init selected.
        PrinterSystem::Instance().Reset();  // the built-in printer alone, as default
        QCOMPARE(PrinterSystem::Instance().Current()->Name(), PrinterSystem::BuiltInPrinterName());

        const QString file = Path("real picture.png");
        QVERIFY(Save(Solid(picture.width(), picture.height()), file, "png"));
        TGrafikPrint print(file);
        Configure(print);
        const QString ps = Path("real picture.ps");
        // With the built-in printer current, Print writes PostScript to this path.
        print.Print(ps);

        const QString pdf = Path("real picture.pdf");
        const PdfCheck::ToolResult gs = PdfCheck::PsToPdf(ps, pdf);
        QVERIFY2(gs.exitCode == 0, gs.output.constData());
        // The page size is given in points: 595 x 842 is A4 portrait and 842 x 595 is landscape.
        QCOMPARE(PdfCheck::PdfInfoField(pdf, "Pages"), QStringLiteral("1"));
        QCOMPARE(PdfCheck::PdfInfoField(pdf, "Page size"),
                 landscape ? QStringLiteral("842 x 595 pts (A4)") : QStringLiteral("595 x 842 pts (A4)"));
        QCOMPARE(PdfCheck::PdfInfoField(pdf, "Title"), QStringLiteral("real picture.png"));

        // At 50 dpi one rendered pixel is 12 device pixels.
        const QImage page = PdfCheck::RenderPage(pdf, 50);
        QVERIFY(!page.isNull());
        const QRect ink = PdfCheck::InkBox(page);
        const QRectF expected(target.x() / 12.0, target.y() / 12.0, target.width() / 12.0, target.height() / 12.0);
        const QString where = PdfCheck::InkAgainst(ink, expected);
        // A tolerance of 1.5 rendered pixels, about 18 device pixels, allows for rounding in the
        // two conversions.
        QVERIFY2(std::abs(ink.left() - expected.left()) <= 1.5, qPrintable(where));
        QVERIFY2(std::abs(ink.top() - expected.top()) <= 1.5, qPrintable(where));
        // QRect's right and bottom are inclusive, so one is added before comparing with the
        // exclusive edges of a QRectF.
        QVERIFY2(std::abs(ink.right() + 1 - expected.right()) <= 1.5, qPrintable(where));
        QVERIFY2(std::abs(ink.bottom() + 1 - expected.bottom()) <= 1.5, qPrintable(where));
    }

    void builtInPrinterKeepsEveryPixel_data()
    {
        QTest::addColumn<QString>("file");
        // The files are written while the data table is built, so they already exist when the test
        // function runs.
        QVERIFY(Save(Noise(64, 48), Path("noise.png"), "png"));
        QVERIFY(Save(Noise(64, 48), Path("noise.bmp"), "bmp"));
        QTest::newRow("png") << Path("noise.png");
        QTest::newRow("bmp") << Path("noise.bmp");
        QTest::newRow("gif") << TestEnvironment::FixturePath("noise.gif");
    }

    void builtInPrinterKeepsEveryPixel()
    {
        QFETCH(QString, file);
        PrinterSystem::Instance().Reset();
        // The reference pixels come from Qt's own decoding of the same file, in 32-bit RGB.
        const QImage original = QImage(file).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(original.size(), QSize(64, 48));

        // Without margins, from the top left corner of a landscape page:
        // 6615 x 4961 device pixels, one picture pixel about 103 of them.
        TGrafikPrint print(file);
        // Zero margins and the top left position put the picture at the page origin. A 64 x 48
        // picture is wide, so the default gives a landscape page: its height fills 4961 and its
        // width is 4961 * 4 / 3 = 6614.67, which rounds to 6615.
        print.SetMargins(0, 0, 0, 0);
        print.SetPosition(0, 0);
        const QString ps = Path("pixels.ps");
        print.Print(ps);
        const QString pdf = Path("pixels.pdf");
        const PdfCheck::ToolResult gs = PdfCheck::PsToPdf(ps, pdf, PdfCheck::KeepPictures());
        QVERIFY2(gs.exitCode == 0, gs.output.constData());
        const QImage page = PdfCheck::RenderPage(pdf, 60);  // 10 device pixels each
        QVERIFY(!page.isNull());
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                // The test samples the centre of each picture pixel on the 60 dpi render. For x =
                // 0 this gives 0.5 * 6615 / 64 / 10 = 5.17, so column 5 is read. Any colour
                // difference fails the test.
                const QPoint at(int((x + 0.5) * 6615 / 64 / 10), int((y + 0.5) * 4961 / 48 / 10));
                const QRgb got = page.pixel(at) | 0xFF000000;
                if (got != original.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(QColor(got).name(), QColor(original.pixel(x, y)).name())));
            }
        }
    }

    void builtInPrinterKeepsTheJpegData()
    {
        PrinterSystem::Instance().Reset();
        // A name with spaces and the .jpeg extension.
        const QString file = Path("Foto vom Strand.jpeg");
        QVERIFY(Save(Noise(320, 240), file, "jpeg"));
        const QByteArray original = TestFiles::ReadFile(file);
        const QString ps = Path("Foto vom Strand.ps");
        // Default orientation, position and margins; only the preservation of the data is checked
        // here.
        TGrafikPrint(file).Print(ps);

        const QString pdf = Path("Foto vom Strand.pdf");
        const PdfCheck::ToolResult gs = PdfCheck::PsToPdf(ps, pdf, PdfCheck::KeepPictures());
        QVERIFY2(gs.exitCode == 0, gs.output.constData());
        const QStringList images = PdfCheck::ExtractImages(pdf, Path("jpeg streams"), "-all");
        // Exactly one image stream may be in the PDF, so the JPEG is not also embedded a second
        // time in another form.
        QCOMPARE(images.size(), 1);
        const QByteArray stream = TestFiles::ReadFile(images.first());
        // Ghostscript closes the copied data with an end-of-image marker of its own.
        QVERIFY(stream.startsWith(original));
        // The stream is the original bytes plus at most two more.
        QVERIFY(stream.size() - original.size() <= 2);
        // The source photo must not be changed by printing it.
        QCOMPARE(TestFiles::ReadFile(file), original);
    }

    // A camera stores the photo sideways (or mirrored) and says in its Exif
    // orientation how to show it. The page follows the picture as shown,
    // and the picture stands upright on it, its data still the file's own.
    void builtInPrinterTurnsPhotosUpright_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("littleEndian");
        // Maps the upright picture to the pixels as stored. The rows pair each Exif orientation
        // value with the turn or mirroring that the tag undoes.
        QTest::addColumn<QTransform>("stored");  // from the picture as shown to the stored pixels
        QTest::newRow("6: turned a quarter clockwise") << 6 << false << QTransform().rotate(-90);
        QTest::newRow("8: turned a quarter anticlockwise") << 8 << true << QTransform().rotate(90);
        QTest::newRow("3: turned half round") << 3 << true << QTransform().rotate(180);
        QTest::newRow("2: mirrored") << 2 << false << QTransform().scale(-1, 1);
        QTest::newRow("4: mirrored top to bottom") << 4 << true << QTransform().scale(1, -1);
        QTest::newRow("5: transposed") << 5 << false << QTransform(0, 1, 1, 0, 0, 0);
        QTest::newRow("7: transposed the other way") << 7 << true << QTransform(0, -1, -1, 0, 0, 0);
    }

    void builtInPrinterTurnsPhotosUpright()
    {
        QFETCH(int, orientation);
        QFETCH(bool, littleEndian);
        QFETCH(QTransform, stored);
        PrinterSystem::Instance().Reset();
        // The upright 240 x 320 picture is portrait. For orientations 5 to 8 the stored pixels are
        // landscape, so the page must follow the tag rather than the stored size.
        const QImage shown = Quarters(240, 320);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // Quality 95 keeps the quarter colours well within QuartersWrong's tolerance.
        QVERIFY(shown.transformed(stored).save(&buffer, "jpeg", 95));
        const QString file = Path(QStringLiteral("photo %1.jpg").arg(orientation));
        // The Exif block is added to the encoded bytes, so the pixels stay exactly as Qt stored
        // them.
        const QByteArray original = WithOrientation(buffer.data(), orientation, littleEndian);
        QVERIFY(TestFiles::WriteFile(file, original));

        // ImageMagick reads the file as meant: the orientation tag, and the
        // photo upright once turned by it.
        const PdfCheck::ToolResult tag = PdfCheck::Run("identify", {"-format", "%[EXIF:Orientation]", file});
        QCOMPARE(tag.output.trimmed(), QByteArray::number(orientation));
        const QString upright = Path(QStringLiteral("photo %1 upright.png").arg(orientation));
        QCOMPARE(PdfCheck::Run("convert", {file, "-auto-orient", upright}).exitCode, 0);
        const QImage reference(upright);
        QCOMPARE(reference.size(), shown.size());
        QCOMPARE(QuartersWrong(reference, reference.rect()), QString());

        const QString ps = Path(QStringLiteral("photo %1.ps").arg(orientation));
        TGrafikPrint(file).Print(ps);
        const QString pdf = Path(QStringLiteral("photo %1.pdf").arg(orientation));
        const PdfCheck::ToolResult gs = PdfCheck::PsToPdf(ps, pdf, PdfCheck::KeepPictures());
        QVERIFY2(gs.exitCode == 0, gs.output.constData());
        // Portrait even when the stored pixels are landscape.
        QCOMPARE(PdfCheck::PdfInfoField(pdf, "Page size"), QStringLiteral("595 x 842 pts (A4)"));

        const QImage page = PdfCheck::RenderPage(pdf, 50);
        const QRect ink = PdfCheck::InkBox(page);
        // Shown 3:4 inside the margins of a portrait page: the full width.
        QVERIFY2(std::abs(ink.width() * 4 - ink.height() * 3) < 12,
                 qPrintable(QStringLiteral("%1 x %2").arg(ink.width()).arg(ink.height())));
        QCOMPARE(QuartersWrong(page, ink), QString());

        // Turned by the placement, not by encoding the picture again.
        const QStringList images =
            PdfCheck::ExtractImages(pdf, Path(QStringLiteral("streams %1").arg(orientation)), "-all");
        QCOMPARE(images.size(), 1);
        // The only image stream starts with the file's own bytes, Exif included, so the turn must
        // come from how the picture is placed.
        QVERIFY(TestFiles::ReadFile(images.first()).startsWith(original));
    }

    void builtInPrinterWritesNothingForADamagedPicture()
    {
        PrinterSystem::Instance().Reset();
        const QString file = Path("broken.jpg");
        // Only the start-of-image and APP0 markers followed by text, so decoding must fail.
        QVERIFY(TestFiles::WriteFile(file, QByteArray("\xFF\xD8\xFF\xE0 broken", 12)));
        const QString ps = Path("broken.ps");
        QVERIFY_THROWS_EXCEPTION(UniCodeException, TGrafikPrint(file).Print(ps));
        // No PostScript file may be left behind for a picture that could not be read.
        QVERIFY(!QFile::exists(ps));
        // The built-in printer must not be left printing after the error.
        QVERIFY(!PrinterSystem::Instance().Current()->Printing());
    }

    void builtInPrinterReportsAnUnwritableOutput()
    {
        PrinterSystem::Instance().Reset();
        const QString file = Path("fine.png");
        QVERIFY(Save(Solid(30, 20), file, "png"));
        // "a file" is a regular file, so no path below it can be created.
        QVERIFY(TestFiles::WriteFile(Path("a file"), "x"));
        const QString ps = Path("a file/fine.ps");
        try {
            TGrafikPrint(file).Print(ps);
            QFAIL("no error");
        } catch (const std::runtime_error& e) {
            // The error names the output path in quotes.
            QVERIFY2(QString::fromUtf8(e.what()).contains("\"" + ps + "\""), e.what());
        }
        // Even when writing fails, the printer ends up not printing, so later tests can start a
        // new document.
        QVERIFY(!PrinterSystem::Instance().Current()->Printing());
    }
};

KALVINORA_TEST_MAIN(TestGraphicPrint)
#include "TestGraphicPrint.moc"
