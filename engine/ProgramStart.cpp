/*
 * Runs the first start-up step for both front ends and loads the settings in the second. The
 * settings host also uses it to pick a Ghostscript installation. StartProgram chooses the office
 * backend. For the window program it then runs the full start-up. For a read-only front end it
 * fixes the settings file in the data folder and opens the language file. LoadProgramSettings puts
 * a fresh Ghostscript pool into the host's program state, and ChooseGhostscript and
 * ReleaseGhostscriptList later work on that same pool.
 */
#include "engine/ProgramStart.h"

#include "core/LanguageFile.h"
#include "core/LocaleLanguage.h"
#include "core/Settings.h"
#include "core/SettingsTable.h"
#include "core/StartupStep.h"
#include "core/TMyIniFile.h"
#include "ghostscript/UGhostscript.h"
#include "platform/SystemPaths.h"

void ChooseOfficeBackend(OfficeBackend backend)
{
    // The data folder is read each time the backend connects, not when it is chosen.
    SetOfficeBackend([backend = std::move(backend)] { return backend(GetDataFolder()); });
}

void StartProgram(const ProgramStart& start)
{
    ChooseOfficeBackend(start.office);
    if (start.ownsSettings) {
        RememberGhostscriptVersions();
        ToolsStartup();
        return;
    }
    // The window program's settings, read only: no older file is moved here.
    ClearDataFolderCache();
    SettingsFileName() = GetDataFolder() + QStringLiteral("settings.ini");
    RememberGhostscriptVersions();
    const SettingsKey& lgFile = Setting("LgFile");
    // The stored language is read straight from the file, because the settings are not loaded
    // until step two.
    const QString storedLgFile =
        TMyIniFile(SettingsFileName()).ReadString(QLatin1String(lgFile.section), QLatin1String(lgFile.name), QString());
    OpenLanguageFile(platform::ProgramDataFolder() + StartLanguageFile(storedLgFile));
}

void ProgramSettingsHost::ChooseGhostscript(const QString& storedPath)
{
    ProgramState& s = State();
    if (!s.GhostscriptPool)
        return;
    s.ChosenGhostscript = s.GhostscriptPool->FindByPath(storedPath);
    // A stored path matching no installation falls back to the default one.
    if (!s.ChosenGhostscript)
        s.ChosenGhostscript = s.GhostscriptPool->DefaultInstallation();
}

QString ProgramSettingsHost::ChosenGhostscriptPath() const
{
    const TGhostscript* chosen = const_cast<ProgramSettingsHost*>(this)->State().ChosenGhostscript;
    return chosen ? chosen->ExePath() : QString();
}

void ProgramSettingsHost::ReleaseGhostscriptList()
{
    ProgramState& s = State();
    // The choice is cleared before the pool, so no pointer into the released pool is left.
    s.ChosenGhostscript = nullptr;
    s.GhostscriptPool.reset();
}

LoadedSettings LoadProgramSettings(SettingsHost& host) { return LoadProgramSettings(host, SettingsFileName()); }

LoadedSettings LoadProgramSettings(SettingsHost& host, const QString& file)
{
    ProgramState& s = host.State();
    // The installed Ghostscript programs; the settings choose among them.
    s.GhostscriptPool = std::make_shared<TGhostscriptPool>();
    s.ChosenGhostscript = nullptr;
    // The two fixed prohibition sets: nothing and everything denied.
    s.ProhibitionSet[0] = 0;
    s.ProhibitionSet[1] = 15;

    // The file is read once: whether it names a printer, then the settings.
    TMyIniFile ini(file);
    LoadedSettings loaded;
    const SettingsKey& printer = Setting("Printer");
    // The key is read before LoadSettings, so the flag reflects the file and not what the load
    // filled in.
    loaded.printerKeyWasEmpty =
        ini.ReadString(QLatin1String(printer.section), QLatin1String(printer.name), QString()).isEmpty();
    LoadSettings(host, ini);
    return loaded;
}
