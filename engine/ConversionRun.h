#pragma once

#include "core/ProgramState.h"
#include "engine/RunWindow.h"

#include <QString>
#include <QStringList>

// What one run did, for the command-line front end's exit status.
struct ConversionReport {
    int SuccessCount = 0;
    int Refused = 0;  // files of kinds that are not converted
    QStringList Failures;  // "file: reason", one per file that failed
    QStringList Dropped;  // gone since they were selected, or PostScript files that cannot be opened
    bool SectionFailed = false;  // a whole section ended on a failure
    bool Started = false;  // false when a precondition stopped the run
    // For the window's summary of the run.
    QStringList Outputs;  // the first output file of each conversion
    QStringList RefusedFiles;  // the files of kinds that are not converted
    QStringList SectionErrors;  // why a section ended early
    bool Encrypted = false;  // PDF outputs were written with encryption
    bool Cancelled = false;
};

// The start button: converts every selected file and reports the result.
// Returns when the run is over.
ConversionReport ButtonStartClick(ProgramState& state, RunWindow& window);

// The cancel button: the running jobs are ended and no further item starts.
void ButtonCancelClick(ProgramState& state);
