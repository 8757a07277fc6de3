#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Ghostscript can end without an error code and still leave a broken file:
// on a full disk pdfwrite reports an I/O error while closing its output and
// exits with 0, leaving a PDF cut off in the middle. Every file it writes is
// therefore looked at before it counts as an output.

// Why the file at path is not a complete output of the format (ofPDF, ofBMP,
// ...); empty when it is. A PDF must open (with password when it needs
// one); a raster page must hold every row its header announces.
QString OutputProblem(const QString& path, uint8_t outputFormat, const QByteArray& password = QByteArray());

// The raster checks on a page's bytes, open for tests.
QString BmpProblem(const QByteArray& data);
QString JpegProblem(const QByteArray& data);
QString PcxProblem(const QByteArray& data);
QString TiffProblem(const QByteArray& data);
