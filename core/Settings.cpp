#include "core/Settings.h"

#include "core/LanguageFile.h"
#include "core/LocaleLanguage.h"
#include "core/SettingsTable.h"
#include "core/TMyIniFile.h"
#include "core/Tools.h"
#include "platform/FileSystem.h"
#include "platform/PrinterSystem.h"
#include "platform/SystemPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {

QString& CachedDataFolder()
{
    static QString folder;
    return folder;
}

const QString kAllgemein = QStringLiteral("Allgemein");
const QString kAusgabe = QStringLiteral("Ausgabe");
const QString kLastPath = QStringLiteral("LastPath");

constexpr int kViewChunk = 1000;

// The write test of an older settings location: true when the file could be
// created or touched.
bool WriteTest(const QString& candidate)
{
    if (candidate.isEmpty())
        return false;
    try {
        TMyIniFile ini(candidate);
        ini.WriteString(QStringLiteral("Tools"), QStringLiteral("TestForWrite"),
                        LocaleTimestamp(QDateTime::currentDateTime()));
        ini.UpdateFile();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

QString GetDataFolder()
{
    QString& folder = CachedDataFolder();
    if (folder.isEmpty()) {
        folder = platform::UserDataHome() + QStringLiteral("/Kalvinora/");
        if (!QFileInfo::exists(folder)) {
            QDir().mkpath(folder);
            // It holds the settings with the stored passwords.
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }
    return folder;
}

void ClearDataFolderCache() { CachedDataFolder().clear(); }

void SecureDataFolder()
{
    QString folder = GetDataFolder();
    folder.chop(1);
    platform::MakeFolderPrivate(folder);
    // What runs that were killed left in it (job folders, the command
    // line's settings copies) goes, once per program and data folder.
    static QMutex lock;
    static QString cleared;
    const QMutexLocker locker(&lock);
    if (cleared == folder)
        return;
    cleared = folder;
    for (const char* kind : {kJobFolderKind, kCliFolderKind})
        platform::RemoveLeftoversOfEndedProcesses(folder, QLatin1String(kind));
}

QString& SettingsFileName()
{
    static QString name;
    return name;
}

QString FindLegacySettingsFile()
{
    QString candidate = platform::ProgramFolder() + QStringLiteral("settings.ini");
    if (!WriteTest(candidate)) {
        const QString config = platform::UserConfigHome();
        candidate = config.isEmpty() ? QString() : config + QStringLiteral("/Kalvinora.ini");
        if (!WriteTest(candidate))
            candidate.clear();
    }
    return candidate;
}

QString GetSettingsFileName()
{
    const QString name = GetDataFolder() + QStringLiteral("settings.ini");
    if (QFileInfo::exists(name))
        return name;
    const QString legacy = FindLegacySettingsFile();
    if (!legacy.isEmpty() && QFile::copy(legacy, name))
        QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return name;
}

QString GetDefaultPrinterName() { return PrinterSystem::Instance().DefaultPrinterName(); }

bool PrinterExists(const QString& printerName) { return PrinterSystem::Instance().PrinterExists(printerName); }

QString GetTempDirectory() { return platform::TempFolder(); }

int ClampLeftWindow(int value, int browserAreaWidth)
{
    if (browserAreaWidth > 0)
        value = std::min(value, browserAreaWidth - 105);
    return std::max(100, value);
}

namespace {

// The folder tree's view data, in chunks of the section "LastPath".
void LoadViewState(TMyIniFile& ini, SettingsHost& host)
{
    try {
        QByteArray stream;
        QByteArray chunk;
        for (int i = 0;; ++i) {
            chunk.clear();
            if (ini.ReadBinaryStream(kLastPath, QString::number(i), chunk) <= 0)
                break;
            stream += chunk;
        }
        if (!stream.isEmpty())
            host.RestoreViewState(stream);
    } catch (const std::exception&) {
        // The view data is a convenience; a bad one leaves the tree as it is.
    }
}

void SaveViewState(TMyIniFile& ini, SettingsHost& host)
{
    ini.DeleteKey(kAllgemein, kLastPath);
    ini.EraseSection(kLastPath);
    const QByteArray view = host.SnapshotViewState();
    for (qsizetype pos = 0, i = 0;; pos += kViewChunk, ++i) {
        const QByteArray chunk = view.mid(pos, kViewChunk);
        ini.WriteBinaryStream(kLastPath, QString::number(i), chunk);
        if (chunk.size() < kViewChunk)
            break;
    }
}

// The output folder history, HistCount entries History0, History1, ...
void LoadOutputHistory(TMyIniFile& ini, ProgramState& s)
{
    // The count comes from a file a user can edit: the history never holds
    // more than its few entries, whatever the file claims.
    const int histCount =
        std::clamp(ini.ReadInteger(kAusgabe, QStringLiteral("HistCount"), 0), 0, ProgramState::kOutputDirHistoryMax);
    for (int i = 0; i < histCount; ++i)
        s.OutputDirHistory << ini.ReadString(kAusgabe, QStringLiteral("History") + QString::number(i), QString());
}

void SaveOutputHistory(TMyIniFile& ini, const ProgramState& s)
{
    ini.WriteInteger(kAusgabe, QStringLiteral("HistCount"), int(s.OutputDirHistory.size()));
    for (qsizetype i = 0; i < s.OutputDirHistory.size(); ++i)
        ini.WriteString(kAusgabe, QStringLiteral("History") + QString::number(i), s.OutputDirHistory[i]);
}

}  // namespace

void LoadSettings(SettingsHost& host) { LoadSettings(host, SettingsFileName()); }

void LoadSettings(SettingsHost& host, const QString& file)
{
    TMyIniFile ini(file);
    LoadSettings(host, ini);
}

void LoadSettings(SettingsHost& host, TMyIniFile& ini)
{
    for (const SettingsKey& key : SettingsTable()) {
        if (&key == &Setting("OutputToInput"))
            LoadOutputHistory(ini, host.State());
        LoadSetting(key, ini, host);
        // The folder tree's view follows the chosen installation.
        if (&key == &Setting("GS"))
            LoadViewState(ini, host);
    }
}

void SaveSettings(SettingsHost& host)
{
    const ProgramState& s = host.State();
    if (!s.SaveAllowed || SettingsFileName().isEmpty())
        return;
    TMyIniFile ini(SettingsFileName());
    // A file that was refused when read is left as it is.
    if (!ini.Refusal().isEmpty())
        return;

    for (const SettingsKey& key : SettingsTable()) {
        // The history comes before the key beside it in its section.
        if (&key == &Setting("OutputToInput"))
            SaveOutputHistory(ini, s);
        SaveSetting(key, ini, host);
        // The installation list is released once it is saved; the folder
        // tree's view data follows it.
        if (&key == &Setting("GS")) {
            host.ReleaseGhostscriptList();
            SaveViewState(ini, host);
        }
    }
    ini.UpdateFile();
}
