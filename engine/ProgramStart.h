#pragma once

#include "core/Settings.h"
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

// The start-up of both front ends, in two steps, in this order:
//
// 1. StartProgram, before the first window or job exists: the Ghostscript
//    installations' versions are remembered in the data folder, the office
//    backend is chosen, the settings file of this run is fixed and the
//    language file (the chosen one, else the locale's) is opened, so that
//    the window's texts are in the user's language.
// 2. LoadProgramSettings, once the front end's settings host exists (the
//    window calls it from FormCreate, the command line once its arguments
//    have been checked): the Ghostscript installations are found,
//    the fixed prohibition sets are set and the settings are loaded. The
//    front end then reacts to what was loaded.
void StartProgram(const ProgramStart& start);

// The settings host of a front end: its program state holds the Ghostscript
// installations found at start-up, and the one stored under "GS" is chosen
// among them.
class ProgramSettingsHost : public SettingsHost {
public:
    // The stored installation, else the default one; nothing when the list
    // is gone.
    void ChooseGhostscript(const QString& storedPath) override;
    QString ChosenGhostscriptPath() const override;
    void ReleaseGhostscriptList() override;
};

// What the settings file held before it was loaded.
struct LoadedSettings {
    // No printer was stored: the load has taken the default one, if any.
    bool printerKeyWasEmpty = false;
};

// Step 2 of the start-up, reading the settings file of this run, or file
// when the front end reads a copy of it.
LoadedSettings LoadProgramSettings(SettingsHost& host);
LoadedSettings LoadProgramSettings(SettingsHost& host, const QString& file);
