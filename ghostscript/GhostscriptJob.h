#pragma once

#include "core/ProgramState.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace platform {
struct PdfProtection;
}

// What a run tells a job about the files around it.
struct GsJobFiles {
    // The user's file the job converts, named in every message (the
    // PostScript input is often a work file the user never saw).
    QString source;
    // Why the job may not write an output file of that name (a file the user
    // selected, one this run already wrote); empty when it may. Asked for
    // every file, each page of a raster output included, before any of them
    // takes its place.
    std::function<QString(const QString& outputFile)> refusal;
    // Receives every output file the job put in place.
    QStringList written;
    // For a PDF of several inputs: one title per input, each an outline
    // entry that leads to the input's first page.
    QStringList bookmarks;
};

// Turns one PostScript input (several files joined by single blanks when
// they are combined into one output) into the output format of the program
// state, through the parameter file paramgs.inf and the chosen Ghostscript's
// console program. outputPath still carries the source's extension; it is
// replaced by the format's ending. For PDF output with tagHeader the
// PostScript header is retagged first.
// Each job has a new private folder in the data folder (made the user's
// alone first) for its parameter file, which is also Ghostscript's
// temporary folder; jobs of programs running side by side never share one.
// Ghostscript never sees a password: it writes an unencrypted file, whose
// copy of the command line is blanked, and a PDF that is to be encrypted is
// encrypted afterwards, read back and only delivered when it carries the
// chosen encryption.
// Ghostscript writes into a new private folder beside the output; each file
// it wrote is checked (a PDF must open, a raster page must be complete) and
// only then takes its name, replacing an older file of that name unless
// files->refusal forbids it. Nothing of a failed job is left behind, and no
// older file is touched by it.
// Raises ItemFailure when a file name cannot be handed to Ghostscript safely,
// when the passwords cannot protect the PDF, when Ghostscript fails on the
// input, writes nothing or a damaged file, when the encryption fails, and
// when an output may not or cannot take its name (the run goes on with its
// next file); UniCodeException when Ghostscript cannot be started or a
// setting cannot be written; std::runtime_error when the parameter file
// cannot be made (the data folder cannot be made private, say). The job's
// folder is removed in every case.
void PsToPdf(ProgramState& state, bool tagHeader, const QString& psInput, const QString& outputPath,
             const QString& runOwnerPassword, GsJobFiles* files = nullptr);

// Warns when the chosen Ghostscript is older than the version required for
// the encryption (major * 100 + minor). Never raises.
void CheckGsVer(ProgramState& state, int required);

// The parts of the job, open for callers that only need one of them.

// The name Ghostscript writes to: the output path without its extension plus
// the format's ending ("%d" stands for the page number). A "%" of the path
// itself is doubled so that Ghostscript keeps it.
QString GsOutputName(const ProgramState& state, const QString& outputPath);

// The file of that output that holds the given page of a format written
// page by page, or the whole output (page is then ignored).
QString GsOutputFile(const ProgramState& state, const QString& outputPath, int page = 1);

// The first file Ghostscript writes for that output (page 1 of a raster
// format written page by page).
QString GsFirstOutputFile(const ProgramState& state, const QString& outputPath);

// The lines of the parameter file, in order. Raises UniCodeException when a
// file name or a setting would break a line or pass for an option. No
// password and no permission reaches the file, whatever the encryption (the
// run's owner password is taken and not written).
QStringList GsParameterLines(const ProgramState& state, const QString& psInput, const QString& outputPath,
                             const QString& runOwnerPassword, const QStringList& bookmarks = {});

// Whether PDF output is to be encrypted (Bit not 0).
bool EncryptionChosen(const ProgramState& state);

// The permission number of an encrypted PDF: the prohibition set chosen by
// Type, in the amounts of the key length (40-bit amounts for Bit 1, the
// finer 128-bit ones otherwise).
int GsPermissions(const ProgramState& state);

// The encryption of a PDF output: the cipher of Bit, the passwords as that
// cipher stores them (the owner password is the stored one, else the one
// asked for the run) and the permission number. Returns why the passwords
// cannot protect the PDF (no owner password, a character or a length the
// cipher cannot hold), without quoting them; empty when they can.
QString PdfProtectionFor(const ProgramState& state, const QString& runOwnerPassword,
                         platform::PdfProtection* protection = nullptr);

// The options given on Ghostscript's command line in front of the parameter
// file: safe mode always, and with a chosen paper the options that make
// every page that size.
QStringList GsCommandOptions(const ProgramState& state);

// A text as a PostScript hex string that a PDF takes as a text string
// (UTF-16 with its byte-order mark), so that any script keeps.
QString PdfTextString(const QString& text);

// A number for Ghostscript: up to 15 significant digits, no trailing zeros,
// always "." as the decimal separator whatever the locale.
QString GsNumber(long double value);

// Title and text of the version warning, when there is one.
struct GsVersionWarning {
    QString title;
    QString text;
};
std::optional<GsVersionWarning> GsVersionCheck(const ProgramState& state, int required);

// What the user is told of Ghostscript's own output: its error lines.
QString GsMessageFromOutput(const QByteArray& output);
