#pragma once

#include "core/ProgramState.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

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
};

// Turns one PostScript input (several files joined by single blanks when
// they are combined into one output) into the output format of the program
// state, through the parameter file paramgs.inf in the data folder and the
// chosen Ghostscript's console program. outputPath still carries the
// source's extension; it is replaced by the format's ending. For PDF output
// with tagHeader the PostScript header is retagged first.
// Ghostscript writes into a new private folder beside the output; each file
// it wrote is checked (a PDF must open, a raster page must be complete) and
// only then takes its name, replacing an older file of that name unless
// files->refusal forbids it. Nothing of a failed job is left behind, and no
// older file is touched by it.
// Raises ItemFailure when a file name cannot be handed to Ghostscript safely,
// when Ghostscript fails on the input, writes nothing or a damaged file, and
// when an output may not or cannot take its name (the run goes on with its
// next file); UniCodeException when Ghostscript cannot be started or a
// setting cannot be written; the parameter file is removed in every case.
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
// file name or a setting would break a line or pass for an option.
QStringList GsParameterLines(const ProgramState& state, const QString& psInput, const QString& outputPath,
                             const QString& runOwnerPassword);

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
