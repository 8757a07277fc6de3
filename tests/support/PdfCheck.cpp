/*
 * Wrappers that run Ghostscript, the poppler command-line tools and qpdf, and parse their text or
 * JSON reports into strings, numbers, images and lists. Every tool goes through Run, which merges
 * stdout and stderr and allows 10 seconds to start and 120 seconds to finish. Helper files such as
 * the temporary PDF and the rendered PNG are named after the input file and written beside it.
 * When a tool fails, most functions return an empty value, so a failing check shows up as an empty
 * or zero result.
 */
#include "support/PdfCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace PdfCheck {

ToolResult Run(const QString& program, const QStringList& arguments)
{
    ToolResult result;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // When the program cannot be started, started stays false, exitCode stays -1 and output stays
    // empty.
    result.started = process.waitForStarted(10000);
    if (!result.started)
        return result;
    process.waitForFinished(120000);
    result.output = process.readAll();
    // A crash is reported as -1, the same code as a program that never started.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

QString Output(const QString& program, const QStringList& arguments)
{
    // The exit code is dropped, so a failure shows only through what the tool printed.
    return QString::fromUtf8(Run(program, arguments).output);
}

ToolResult PsToPdf(const QString& psFile, const QString& pdfFile, const QStringList& extra)
{
    // Ghostscript reads "%" in an output file name as a page number format.
    return Run(QStringLiteral("gs"), QStringList{"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                                 "-sOutputFile=" + QString(pdfFile).replace('%', QStringLiteral("%%"))}
                                         << extra << psFile);
}

QString TextOfPostScript(const QString& psFile)
{
    // For "a.ps" the PDF is "a.ps.check.pdf", beside the input.
    const QString pdf = psFile + QStringLiteral(".check.pdf");
    const ToolResult made = PsToPdf(psFile, pdf);
    // The failure becomes readable text rather than an empty string, so a comparison shows the
    // exit code; a Ghostscript that did not start gives -1.
    if (made.exitCode != 0) {
        QFile::remove(pdf);
        return QStringLiteral("(Ghostscript failed with %1)").arg(made.exitCode);
    }
    // Splitting on white space and joining with single blanks makes line breaks and runs of spaces
    // vanish from the text.
    const QString text = Words(pdf).join(' ');
    QFile::remove(pdf);
    return text;
}

QStringList KeepPictures()
{
    // Flate is lossless, and passing JPEG streams through keeps their bytes, so images come out of
    // the PDF as they went in.
    return {"-dDownsampleColorImages=false", "-dDownsampleGrayImages=false", "-dDownsampleMonoImages=false",
            "-dAutoFilterColorImages=false", "-dAutoFilterGrayImages=false", "-dColorImageFilter=/FlateEncode",
            "-dGrayImageFilter=/FlateEncode", "-dPassThroughJPEGImages=true",
            // Small pictures would otherwise be written inline, and re-encoded.
            "-dMaxInlineImageSize=0"};
}

QString PdfInfoField(const QString& pdfFile, const QString& field, const QStringList& extraArguments)
{
    // extraArguments come before the file name, for options such as a password.
    const ToolResult r = Run(QStringLiteral("pdfinfo"), extraArguments + QStringList{pdfFile});
    for (const QString& line : QString::fromUtf8(r.output).split('\n')) {
        // The colon is part of the prefix, so field "Page" does not match a "Pages:" line; "Pages:
        // 3" gives "3". A missing field or a failed run gives an empty string.
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed();
    }
    return {};
}

QImage RenderPage(const QString& pdfFile, int dpi)
{
    const QString base = pdfFile + QStringLiteral(".render");
    // With -singlefile pdftoppm appends only ".png" to base, with no page number, and -f 1 -l 1
    // limits it to page 1; the PNG stays beside the PDF.
    const ToolResult r = Run(QStringLiteral("pdftoppm"),
                             {"-r", QString::number(dpi), "-png", "-singlefile", "-f", "1", "-l", "1", pdfFile, base});
    if (r.exitCode != 0)
        return {};
    return QImage(base + QStringLiteral(".png"));
}

QString InkAgainst(const QRect& ink, const QRectF& expected)
{
    return QStringLiteral("ink %1,%2 %3x%4, expected %5,%6 %7x%8")
        .arg(ink.x())
        .arg(ink.y())
        .arg(ink.width())
        .arg(ink.height())
        .arg(expected.x())
        .arg(expected.y())
        .arg(expected.width())
        .arg(expected.height());
}

QRect InkBox(const QImage& image)
{
    // Converting to RGB32 lets every scan line be read as 32-bit pixels, whatever the input
    // format.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // The bounds start inverted, so the first inked pixel sets all four; right still -1 afterwards
    // means no ink was found.
    int left = rgb.width(), top = rgb.height(), right = -1, bottom = -1;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = line[x];
            // A pixel counts as ink when any one channel is below 245; (250, 250, 240) counts
            // because of its blue.
            if (qRed(c) < 245 || qGreen(c) < 245 || qBlue(c) < 245) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return {};
    // The two-point constructor includes both corners, so ink in columns 10 to 19 gives width 10.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QStringList ExtractImages(const QString& pdfFile, const QString& folder, const QString& mode)
{
    QDir().mkpath(folder);
    // pdfimages writes files named from the root "img" plus a number, so the name-sorted list
    // follows the order of the pictures.
    const ToolResult r = Run(QStringLiteral("pdfimages"), {mode, pdfFile, folder + QStringLiteral("/img")});
    if (r.exitCode != 0)
        return {};
    QStringList files;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("img-*")}, QDir::Files, QDir::Name))
        files << folder + '/' + name;
    return files;
}

QStringList Outlines(const QString& pdfFile)
{
    const ToolResult r = Run(QStringLiteral("qpdf"), {"--json", "--json-key=outlines", pdfFile});
    QStringList entries;
    // Output that is not valid JSON, or has no "outlines" key, gives an empty array and so an
    // empty list.
    const QJsonArray outlines = QJsonDocument::fromJson(r.output).object().value("outlines").toArray();
    for (const QJsonValue& v : outlines) {
        const QJsonObject o = v.toObject();
        const QJsonValue page = o.value("destpageposfrom1");
        // An entry reads like "Intro@1"; a destination that is not a number gives "?".
        entries << o.value("title").toString() + '@'
                       + (page.isDouble() ? QString::number(page.toInt()) : QStringLiteral("?"));
    }
    return entries;
}

QStringList Words(const QString& pdfFile)
{
    // The "-" sends the text to stdout, which Run reads.
    const ToolResult r = Run(QStringLiteral("pdftotext"), {"-enc", "UTF-8", pdfFile, "-"});
    return QString::fromUtf8(r.output).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

QList<FontRow> Fonts(const QString& pdfFile)
{
    // name type encoding emb sub uni object ID: the name is the first
    // word, and the three yes/no columns stand before the object number.
    const ToolResult r = Run(QStringLiteral("pdffonts"), {pdfFile});
    QList<FontRow> rows;
    const QStringList lines = QString::fromUtf8(r.output).split('\n', Qt::SkipEmptyParts);
    // The first two lines of pdffonts' report are its column titles and a row of dashes.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList words = lines[i].split(' ', Qt::SkipEmptyParts);
        if (words.size() < 6)
            continue;
        // The columns are counted from the end because a type may hold blanks; in "F1 Type 1C
        // Custom yes yes no 12 0" the last two words are the object number and generation, then
        // uni, sub and emb, so size 9 minus 5 gives index 4, "yes".
        rows << FontRow{words.first(), words[words.size() - 5] == QLatin1String("yes")};
    }
    return rows;
}

QString PdfText(const QString& pdf, int page)
{
    QStringList args;
    // A page of 0 or less leaves out -f and -l, so pdftotext reads the whole PDF.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdf << QStringLiteral("-");
    const ToolResult r = Run(QStringLiteral("pdftotext"), args);
    return QString::fromUtf8(r.output).simplified();
}

QString Encryption(const QString& pdfFile, const QStringList& extraArguments)
{
    return Output(QStringLiteral("qpdf"),
                  QStringList{QStringLiteral("--show-encryption")} + extraArguments + QStringList{pdfFile});
}

// toInt gives 0 when the field is missing or pdfinfo failed.
int PdfPages(const QString& pdf) { return PdfInfoField(pdf, QStringLiteral("Pages")).toInt(); }

int PdfImagesOnPage(const QString& pdf, int page)
{
    const ToolResult r = Run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    int count = 0;
    const QList<QByteArray> lines = r.output.split('\n');
    // pdfimages -list starts with two heading lines; after those, the first column is the page and
    // the third is the type.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QList<QByteArray> columns = lines[i].simplified().split(' ');
        // Only rows of type "image" count, so soft masks and masks listed as rows of their own are
        // not counted; simplified collapses the padding so a single-blank split finds the columns.
        if (columns.size() > 2 && columns[0].toInt() == page && columns[2] == "image")
            ++count;
    }
    return count;
}

}  // namespace PdfCheck
