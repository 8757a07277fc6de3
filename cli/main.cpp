// kalvinora-cli: the conversion of the window program without windows.

#include "cli/CliDialogHost.h"
#include "cli/CliRunWindow.h"
#include "cli/CliSettingsHost.h"
#include "core/LanguageFile.h"
#include "core/LocaleLanguage.h"
#include "core/PasswordCipher.h"
#include "core/Protocol.h"
#include "core/Settings.h"
#include "core/StartupStep.h"
#include "core/TMyIniFile.h"
#include "core/Tools.h"
#include "engine/ConversionRun.h"
#include "ghostscript/UGhostscript.h"
#include "platform/SystemPaths.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

enum ExitStatus { ExitConverted = 0, ExitFailed = 1, ExitUsage = 2 };

const char* const kAllgemeinKeys[] = {
    "Printer", "GS", "OutputFormat", "AcroVer", "Grafikqu", "BmpColor", "JPEGRGB", "JPEGQual", "DPIx", "DPIy",
    "TIFFQual", "TiffFormat", "TIFFExtension", "PaperFormat", "PaperMeasure", "PaperW", "PaperH", "dtPrefix",
    "dtSuffix", "dtFixCaption", "GrOrientation", "GrPicturePosX", "GrPicturePosY", "GrBorderLeft", "GrBorderTop",
    "GrBorderRight", "GrBorderBottom", "DelPS", "RenamePS", "PSDir", "UsePSDir", "CreateProt", "LgFile", "LeftWindow"};
const char* const kProtectionKeys[] = {"User1", "User2", "User3", "Type", "OpenP", "ProtP", "Bit"};
const char* const kAusgabeKeys[] = {"OutputToInput"};

// The section and spelling of a settings key, found without regard to case.
bool FindSettingsKey(const QString& key, QString& section, QString& name)
{
    auto look = [&](const char* const* keys, size_t count, const char* sectionName) {
        for (size_t i = 0; i < count; ++i) {
            if (key.compare(QLatin1String(keys[i]), Qt::CaseInsensitive) == 0) {
                section = QLatin1String(sectionName);
                name = QLatin1String(keys[i]);
                return true;
            }
        }
        return false;
    };
    return look(kAllgemeinKeys, std::size(kAllgemeinKeys), "Allgemein")
           || look(kProtectionKeys, std::size(kProtectionKeys), "Protection")
           || look(kAusgabeKeys, std::size(kAusgabeKeys), "Ausgabe");
}

void Print(FILE* channel, const QString& text)
{
    const QByteArray bytes = (text + '\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), channel);
}

int UsageError(const QString& message)
{
    Print(stderr, QStringLiteral("kalvinora-cli: ") + message);
    Print(stderr, LangString("CLI", "TryHelp", "Mehr dazu mit 'kalvinora-cli --help'."));
    return ExitUsage;
}

QString WithValue(const QString& text, const QString& value) { return ReplaceFirst(text, QStringLiteral("%s"), value); }

// The help text, in the language of the run: Qt's own help would speak
// English whatever the user reads.
QString HelpText(const QList<std::pair<QString, QString>>& options)
{
    qsizetype width = 0;
    for (const auto& option : options)
        width = qMax(width, option.first.size());
    QStringList lines;
    lines << LangString("CLI", "Usage", "Aufruf:") + QStringLiteral(" kalvinora-cli [")
                 + LangString("CLI", "OptionsWord", "Optionen") + QStringLiteral("] ")
                 + LangString("CLI", "FileWord", "DATEI") + QStringLiteral("...");
    lines << LangString("CLI", "Description",
                        "Wandelt Word-Dokumente, Bilder und PostScript-Dateien in PDF, BMP, JPEG, PCX oder TIFF um, mit den Einstellungen des Fensterprogramms Kalvinora (die Einstellungsdatei wird nur gelesen).");
    lines << QString() << LangString("CLI", "OptionsHeading", "Optionen:");
    for (const auto& [names, text] : options)
        lines << QStringLiteral("  ") + names.leftJustified(width + 2) + text;
    lines << QString() << LangString("CLI", "ArgumentsHeading", "Argumente:");
    lines << QStringLiteral("  ") + (LangString("CLI", "FileWord", "DATEI") + QStringLiteral("...")).leftJustified(width + 2)
                 + LangString("CLI", "FilesHelp", "Die zu konvertierenden Dateien, in der Reihenfolge des zusammengefassten Dokuments.");
    return lines.join('\n');
}

int FormatNumber(const QString& name)
{
    const QStringList names{"pdf", "bmp", "jpeg", "pcx", "tiff"};
    QString n = name.toLower();
    if (n == QLatin1String("jpg"))
        n = QStringLiteral("jpeg");
    if (n == QLatin1String("tif"))
        n = QStringLiteral("tiff");
    return int(names.indexOf(n));
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kalvinora-cli"));

    // The options' texts are written into the help text below, once the
    // language of the run is known.
    QCommandLineParser parser;
    const QCommandLineOption formatOption(QStringLiteral("format"), QString(), QStringLiteral("format"));
    const QCommandLineOption outputOption(QStringLiteral("output-dir"), QString(), QStringLiteral("dir"));
    const QCommandLineOption combineOption(QStringLiteral("combine"), QString());
    const QCommandLineOption setOption(QStringLiteral("set"), QString(), QStringLiteral("key=value"));
    const QCommandLineOption langOption(QStringLiteral("lang"), QString(), QStringLiteral("de|en"));
    const QCommandLineOption printersOption(QStringLiteral("list-printers"), QString());
    const QCommandLineOption gsOption(QStringLiteral("list-ghostscript"), QString());
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")}, QString());
    const QCommandLineOption versionOption(QStringList{QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOptions({formatOption, outputOption, combineOption, setOption, langOption, printersOption, gsOption, helpOption,
                       versionOption});
    QCoreApplication::setApplicationVersion(GetFileVersionText(QStringLiteral("%d.%d.%d.%d")));
    const bool parsed = parser.parse(QCoreApplication::arguments());

    CliDialogHost dialogs;
    ScopedDialogHost dialogHost(&dialogs);

    // The window program's settings, read only: no older file is moved here.
    // The language is the one chosen in the window, else the locale's;
    // --lang overrides both for this run.
    ClearDataFolderCache();
    const QString settingsFile = GetDataFolder() + QStringLiteral("settings.ini");
    SettingsFileName() = settingsFile;
    RememberGhostscriptVersions();
    const QString storedLgFile = TMyIniFile(settingsFile).ReadString(QStringLiteral("Allgemein"), QStringLiteral("LgFile"), QString());
    OpenLanguageFile(platform::ProgramDataFolder() + StartLanguageFile(storedLgFile));
    QString chosenLgFile;
    if (parser.isSet(langOption)) {
        chosenLgFile = LanguageFileForCode(parser.value(langOption));
        if (chosenLgFile.isEmpty())
            return UsageError(WithValue(LangString("CLI", "UnknownLanguage", "unbekannte Sprache '%s' (de oder en)"),
                                        parser.value(langOption)));
        OpenLanguageFile(platform::ProgramDataFolder() + chosenLgFile);
    }

    if (!parsed) {
        if (!parser.unknownOptionNames().isEmpty())
            return UsageError(WithValue(LangString("CLI", "UnknownOption", "unbekannte Option '%s'"),
                                        parser.unknownOptionNames().first()));
        return UsageError(parser.errorText());
    }
    if (parser.isSet(helpOption)) {
        Print(stdout, HelpText({
            {QStringLiteral("--format <format>"), LangString("CLI", "FormatHelp", "Ausgabeformat: pdf, bmp, jpeg, pcx oder tiff.")},
            {QStringLiteral("--output-dir <dir>"),
             LangString("CLI", "OutputDirHelp", "Die Ausgaben in diesen Ordner schreiben (sonst neben jede Eingabe).")},
            {QStringLiteral("--combine"),
             LangString("CLI", "CombineHelp", "Alle Eingaben in der angegebenen Reihenfolge zu einem Ausgabedokument zusammenfassen.")},
            {QStringLiteral("--set <key=value>"),
             LangString("CLI", "SetHelp", "Diesen Wert eines Einstellungsschlüssels nur in diesem Lauf verwenden (z. B. Bit=128, ProtP=geheim).")},
            {QStringLiteral("--lang <de|en>"), LangString("CLI", "LangHelp", "Die Sprache dieses Laufs: de (Deutsch) oder en (Englisch).")},
            {QStringLiteral("--list-printers"), LangString("CLI", "ListPrintersHelp", "Die Drucker auflisten und beenden.")},
            {QStringLiteral("--list-ghostscript"),
             LangString("CLI", "ListGhostscriptHelp", "Die gefundenen Ghostscript-Installationen auflisten und beenden.")},
            {QStringLiteral("-h, --help"), LangString("CLI", "HelpHelp", "Diese Hilfe zeigen und beenden.")},
            {QStringLiteral("-v, --version"), LangString("CLI", "VersionHelp", "Die Version zeigen und beenden.")},
        }));
        return ExitConverted;
    }
    if (parser.isSet(versionOption)) {
        Print(stdout, QStringLiteral("kalvinora-cli ") + QCoreApplication::applicationVersion());
        return ExitConverted;
    }

    if (parser.isSet(printersOption)) {
        QStringList printers;
        GetPrinterlist(printers);
        for (const QString& p : std::as_const(printers))
            Print(stdout, p);
        return ExitConverted;
    }

    CliSettingsHost host;
    if (parser.isSet(gsOption)) {
        for (int i = 0; i < host.State().GhostscriptPool->Count(); ++i)
            Print(stdout, host.State().GhostscriptPool->Item(i)->DisplayName());
        return ExitConverted;
    }

    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return UsageError(LangString("CLI", "NoFiles", "keine Dateien angegeben"));

    int format = -1;
    if (parser.isSet(formatOption)) {
        format = FormatNumber(parser.value(formatOption));
        if (format < 0)
            return UsageError(WithValue(LangString("CLI", "UnknownFormat", "unbekanntes Ausgabeformat '%s'"), parser.value(formatOption)));
    }
    QString outputDir;
    if (parser.isSet(outputOption)) {
        const QFileInfo dir(parser.value(outputOption));
        if (!dir.isDir())
            return UsageError(WithValue(LangString("CLI", "NotAFolder", "'%s' ist kein Ordner"), parser.value(outputOption)));
        outputDir = dir.absoluteFilePath();
    }

    // Values given with --set go into a private copy of the settings for
    // this run; the settings file itself is never written.
    QTemporaryDir scratch(GetDataFolder() + QStringLiteral("cli-XXXXXX"));
    if (!scratch.isValid())
        return UsageError(WithValue(LangString("CLI", "NoScratchFolder", "In %s lässt sich kein temporärer Ordner anlegen"), GetDataFolder()));
    const QString runSettings = scratch.filePath(QStringLiteral("settings.ini"));
    if (QFile::exists(settingsFile) && !QFile::copy(settingsFile, runSettings))
        return UsageError(WithValue(LangString("CLI", "CannotRead", "%s lässt sich nicht lesen"), settingsFile));
    {
        TMyIniFile ini(runSettings);
        for (const QString& assignment : parser.values(setOption)) {
            const qsizetype eq = assignment.indexOf('=');
            QString section, key;
            if (eq <= 0)
                return UsageError(WithValue(LangString("CLI", "SetForm", "--set erwartet KEY=VALUE, nicht '%s'"), assignment));
            if (!FindSettingsKey(assignment.left(eq).trimmed(), section, key))
                return UsageError(WithValue(LangString("CLI", "UnknownSetting", "unbekannte Einstellung '%s'"), assignment.left(eq)));
            QString value = assignment.mid(eq + 1);
            // Any other number would silently mean no encryption at all.
            if (key == QLatin1String("Bit") && value != QLatin1String("0") && value != QLatin1String("40")
                && value != QLatin1String("128"))
                return UsageError(WithValue(LangString("CLI", "BitValues", "Bit muss 0, 40 oder 128 sein, nicht '%s'"), value));
            if (key == QLatin1String("OpenP") || key == QLatin1String("ProtP"))
                value = PasswordCipher().EncodeToHex(value);
            ini.WriteString(section, key, value);
        }
        try {
            ini.UpdateFile();
        } catch (const std::exception& e) {
            return UsageError(QString::fromStdString(e.what()));
        }
    }
    SettingsFileName() = runSettings;
    LoadSettings(host);
    SettingsFileName() = settingsFile;

    ProgramState& state = host.State();
    if (format >= 0)
        state.OutputFormat = uint8_t(format);
    state.OutputDir = outputDir;
    state.CombineOutput = parser.isSet(combineOption);

    QStringList paths;
    int missing = 0;
    for (const QString& f : files) {
        const QFileInfo info(f);
        if (!info.exists()) {
            Print(stderr, QStringLiteral("kalvinora-cli: ") + WithValue(LangString("CLI", "NoSuchFile", "%s: Datei nicht gefunden"), f));
            ++missing;
            continue;
        }
        paths << info.absoluteFilePath();
    }
    if (paths.isEmpty())
        return ExitFailed;
    state.SelectedFilesHook = [&paths] { return paths; };
    state.SelectionOrder = paths;

    CliRunWindow window;
    dialogs.beforeOutput = [&window] { window.ClearLine(); };
    const ConversionReport report = ButtonStartClick(state, window);
    // The window program passes over these without a word; here the exit
    // status would otherwise claim them converted.
    for (const QString& dropped : report.Dropped)
        Print(stderr, QStringLiteral("kalvinora-cli: ")
                           + WithValue(LangString("CLI", "Dropped", "%s: nicht konvertiert: die Datei ist verschwunden, schreibgeschützt oder in Benutzung"), dropped));
    const bool allConverted = report.Started && missing == 0 && report.Refused == 0 && report.Failures.isEmpty()
                              && report.Dropped.isEmpty() && !report.SectionFailed && dialogs.Errors() == 0;
    return allConverted ? ExitConverted : ExitFailed;
}
