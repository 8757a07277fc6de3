#include "engine/ProgramStart.h"

#include "core/LanguageFile.h"
#include "core/LocaleLanguage.h"
#include "core/Settings.h"
#include "core/SettingsTable.h"
#include "core/StartupStep.h"
#include "core/TMyIniFile.h"
#include "platform/SystemPaths.h"

void ChooseOfficeBackend(OfficeBackend backend)
{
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
    const QString storedLgFile = TMyIniFile(SettingsFileName()).ReadString(QLatin1String(lgFile.section), QLatin1String(lgFile.name), QString());
    OpenLanguageFile(platform::ProgramDataFolder() + StartLanguageFile(storedLgFile));
}
