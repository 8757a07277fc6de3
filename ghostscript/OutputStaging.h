#pragma once

#include "core/ProgramState.h"

#include <QByteArray>
#include <QString>

struct GsJobFiles;
namespace platform {
struct PdfProtection;
}

// Where Ghostscript writes before an output counts: a new folder of the
// program's own beside the output (same drive, so that taking the final name
// is a rename), readable by the user alone. Whatever a job leaves half
// written (a failure, a full disk, a cancelled or stopped job) stays in that
// folder and goes with it; an older file of the output's name is never
// touched until a complete output takes its place.
class OutputStaging {
public:
    // outputPath as the job is given it (the source's name, its extension
    // still on). Raises ItemFailure naming the output file when the folder
    // cannot be made.
    OutputStaging(const ProgramState& state, const QString& outputPath);
    ~OutputStaging();
    OutputStaging(const OutputStaging&) = delete;
    OutputStaging& operator=(const OutputStaging&) = delete;

    // The output path to give Ghostscript instead: a file in the folder,
    // reached by a path without "=", which Ghostscript would take for the
    // end of the option's name.
    QString GhostscriptOutputPath() const { return m_ghostscriptPath; }

    // For PDF output, once Ghostscript has ended well: blanks the copy of
    // Ghostscript's command line in the PDF's header comment (it names the
    // output's folder), and with protection encrypts the PDF, reads it back
    // and keeps it only when it carries that encryption and asks for the open
    // password when there is one. Raises ItemFailure naming the output file
    // when the encryption fails; a file that is missing or damaged is left
    // for Place to report.
    void Seal(const platform::PdfProtection* protection);

    // Checks every file Ghostscript wrote and gives each its final name.
    // password opens an encrypted PDF; gsMessage is what Ghostscript said.
    // Raises ItemFailure (naming source and the output file) when nothing was
    // written, a file is damaged or incomplete (nothing is then put in
    // place), files->refusal forbids a name, or a rename fails.
    void Place(const QString& source, const QByteArray& password, const QString& gsMessage, GsJobFiles* files);

private:
    const ProgramState& m_state;
    QString m_outputPath;
    QString m_folder;
    QString m_alias;
    QString m_ghostscriptPath;
    // The PDF that Seal has read through and found whole; Place need not
    // read it again.
    QString m_sealed;
};
