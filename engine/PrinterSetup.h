#pragma once

#include <QString>
#include <QStringList>

// The printer the settings dialog offers, and the printer test behind its
// "Test" button. Neither needs a window: the dialog shows what they return.

// The entry of printers to show first: the stored printer (ignoring case),
// else the printer currently selected for conversions, else the system's
// default printer; -1 when none of them is in the list.
int PrinterToOffer(const QStringList& printers, const QString& stored);

// What the printer test found.
struct PrinterTestResult {
    // The printer made a PostScript document.
    bool success = false;
    // The steps done, one line each, then the verdict.
    QStringList report;
    // Set when a step failed outright; the report is then not shown.
    QString error;
};

// Prints a one-pixel picture on printer into test.ps in the data folder and
// checks that a PostScript document came out. Both work files are removed
// again, whatever happens.
PrinterTestResult TestPrinter(const QString& printer);

// Tells the user the outcome: the error (also logged), or the report under
// its heading.
void ReportPrinterTest(const PrinterTestResult& result);
