#pragma once

#include "engine/WordAutomation.h"

#include <QString>

// A document application backend: connects with its profile in the given
// data folder (LibreOfficeApplication::Connect).
using OfficeBackend = std::function<std::shared_ptr<OfficeApplication>(const QString& dataFolder)>;

// Makes backend the document application of the Word section, with its
// profile in the program's data folder.
void ChooseOfficeBackend(OfficeBackend backend);

// How a front end starts the program.
struct ProgramStart {
    // The document application's backend: the front end links it and
    // chooses it here.
    OfficeBackend office;
    // The window program owns the settings file: an older one is moved into
    // the data folder, and on the very first start without arguments the
    // user picks a language. The command line only reads the file.
    bool ownsSettings = true;
};

// The start-up both front ends run before their first window or job: the
// Ghostscript installations' versions are remembered in the data folder,
// the office backend is chosen, the settings file of this run is fixed and
// the language file (the chosen one, else the locale's) is opened. The
// front end then finds the Ghostscript installations and loads the settings
// through its SettingsHost (LoadSettings).
void StartProgram(const ProgramStart& start);
