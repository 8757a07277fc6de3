#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

// Looks at PostScript and PDF files the way a user's tools would: through
// Ghostscript and poppler's command-line programs.
namespace PdfCheck {

struct ToolResult {
    bool started = false;
    int exitCode = -1;
    QByteArray output;  // stdout and stderr together
};

ToolResult Run(const QString& program, const QStringList& arguments);

// The tool's output (stdout and stderr together) as text.
QString Output(const QString& program, const QStringList& arguments);

// Turns a PostScript file into a PDF with Ghostscript's pdfwrite device.
// extra are further Ghostscript options (before the input file).
ToolResult PsToPdf(const QString& psFile, const QString& pdfFile, const QStringList& extra = {});

// What a reader finds in a PostScript file: Ghostscript makes a PDF of it
// (removed again) and pdftotext reads that. The words separated by single
// blanks, or "(Ghostscript failed with <code>)".
QString TextOfPostScript(const QString& psFile);

// Options that keep pdfwrite from resampling or re-encoding pictures.
QStringList KeepPictures();

// One field of pdfinfo's report ("Pages", "Page size", "Title", ...).
QString PdfInfoField(const QString& pdfFile, const QString& field, const QStringList& extraArguments = {});

// Page 1 of the PDF rendered by pdftoppm at dpi.
QImage RenderPage(const QString& pdfFile, int dpi);

// The smallest rectangle holding every pixel that is not (nearly) white.
QRect InkBox(const QImage& image);
// "ink x,y wxh, expected x,y wxh": where the ink is against where it should be.
QString InkAgainst(const QRect& ink, const QRectF& expected);

// The pictures of the PDF as pdfimages writes them with -all (a JPEG
// stream comes out as its bytes) or -png, into folder; the files' paths.
QStringList ExtractImages(const QString& pdfFile, const QString& folder, const QString& mode);

// The top-level outline entries as qpdf reads them, each as its title, "@"
// and the number of the page it leads to ("?" when it leads nowhere).
QStringList Outlines(const QString& pdfFile);

// The text of one page (from 1), or of the whole PDF with page 0, as
// pdftotext reads it, white space simplified.
QString PdfText(const QString& pdf, int page = 0);
int PdfPages(const QString& pdf);
// The number of pictures on one page, as pdfimages lists them.
int PdfImagesOnPage(const QString& pdf, int page);

// qpdf's account of the PDF's encryption; extraArguments go before the file
// (a password, say).
QString Encryption(const QString& pdfFile, const QStringList& extraArguments = {});

// The words pdftotext finds in the PDF, in reading order.
QStringList Words(const QString& pdfFile);

// pdffonts' rows: each font's name and whether it is embedded.
struct FontRow {
    QString name;
    bool embedded = false;
};
QList<FontRow> Fonts(const QString& pdfFile);

}  // namespace PdfCheck
