#include "core/StartupStep.h"

#include "core/DialogHost.h"
#include "core/LanguageFile.h"
#include "core/LocaleLanguage.h"
#include "core/MessageDlg.h"
#include "core/Protocol.h"
#include "core/Settings.h"
#include "core/SettingsTable.h"
#include "core/TMyIniFile.h"
#include "core/UniCodeException.h"
#include "platform/SystemPaths.h"
#include "platform/SystemRegistry.h"

#include <QCoreApplication>

namespace {

// The chosen language's key, as the settings table names it.
const QString kAllgemein = QLatin1String(Setting("LgFile").section);
const QString kLgFile = QLatin1String(Setting("LgFile").name);

void ShowStartupError(const std::exception& e) { MessageDlg(QString(), ExceptionText(e), mtError, MsgButtons({mbOK})); }

// A settings file that was not read (a FIFO, a device, far too large) is
// said once at the start; the program goes on with the defaults and leaves
// the file as it is.
void ShowSettingsRefusal(const QString& refusal)
{
    MessageDlg(QString(),
               refusal + '\n'
                   + LangString("Tools", "SettingsRefused",
                                "Es gelten die Standardeinstellungen; die Datei wird nicht überschrieben."),
               mtWarning, MsgButtons({mbOK}));
}

}  // namespace

void RememberGhostscriptVersions()
{
    SystemRegistry::SetVersionCacheFile(GetDataFolder() + QStringLiteral("ghostscript-versions.json"));
}

void ToolsStartup()
{
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    ToolsStartup(arguments);
}

void ToolsStartup(const QStringList& arguments)
{
    try {
        WriteProtocol(QStringLiteral("Start Initialisierung Tools"));
        ClearDataFolderCache();
        SettingsFileName() = GetSettingsFileName();

        TMyIniFile ini(SettingsFileName());
        if (arguments.isEmpty()) {
            if (ini.ReadString(kAllgemein, kLgFile, QString()).isEmpty()) {
                const QString chosen = CurrentDialogHost() ? CurrentDialogHost()->SelectLanguageFile() : QString();
                // Nothing chosen: nothing is written, so the choice comes
                // again at the next start. A refused file raises its reason
                // here, which is then the one message about it.
                if (!chosen.isEmpty()) {
                    ini.WriteString(kAllgemein, kLgFile, chosen);
                    ini.UpdateFile();
                }
            }
        }
        if (!ini.Refusal().isEmpty())
            ShowSettingsRefusal(ini.Refusal());
    } catch (const std::exception& e) {
        ShowStartupError(e);
    }

    // The language file is opened even when the choice could not be saved.
    try {
        // Until a language is chosen, the user's locale decides.
        const QString lgFile =
            StartLanguageFile(TMyIniFile(SettingsFileName()).ReadString(kAllgemein, kLgFile, QString()));
        OpenLanguageFile(platform::ProgramDataFolder() + lgFile);
        if (!ActiveLanguageFile().Refusal().isEmpty())
            MessageDlg(QString(), ActiveLanguageFile().Refusal(), mtWarning, MsgButtons({mbOK}));
    } catch (const std::exception& e) {
        ShowStartupError(e);
    }
}
