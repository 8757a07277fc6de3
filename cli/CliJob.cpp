/*
 * Runs the command-line converter in two steps. Prepare parses the arguments and answers help,
 * version and the two listings at once. It checks the option values, copies the window program's
 * settings into a private temporary folder, writes the --set values into that copy, loads it, and
 * sets the run's files. Prepare returns an exit status when the program ends there, and nothing
 * when Convert may follow. Convert depends on the settings host, the file list and the temporary
 * folder that Prepare left in the members. It runs the conversion with a terminal run window,
 * reports refused and dropped files, and hands ExitStatus the counts it needs.
 */
#include "cli/CliJob.h"

#include "cli/CliRunWindow.h"
#include "core/LanguageFile.h"
#include "core/LocaleLanguage.h"
#include "core/Protocol.h"
#include "core/Settings.h"
#include "core/SettingsTable.h"
#include "core/TMyIniFile.h"
#include "core/Tools.h"
#include "core/UniCodeException.h"
#include "engine/ProgramStart.h"
#include "ghostscript/UGhostscript.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "platform/StopSignals.h"
#include "platform/SystemPaths.h"
#include "platform/office/LibreOfficeApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// The whole number given with option: kNoNumber when the option is absent,
// kBadNumber when its value is no number from low to high (low >= 0).
constexpr int kNoNumber = -1;
constexpr int kBadNumber = -2;
// Because low is never negative, the two markers cannot be valid values. For example, with --jobs
// the bounds are 1 to kMaxJobs: "--jobs 0" and "--jobs abc" both give kBadNumber, and no --jobs
// gives kNoNumber.
int OptionNumber(const QCommandLineParser& parser, const QCommandLineOption& option, int low, int high)
{
    if (!parser.isSet(option))
        return kNoNumber;
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    return ok && value >= low && value <= high ? value : kBadNumber;
}

void Print(FILE* channel, const QString& text)
{
    // A newline is added and the text is converted to the local 8-bit encoding; nothing is flushed
    // here.
    const QByteArray bytes = (text + '\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), channel);
}

int UsageError(const QString& message)
{
    // Returns ExitUsage, so Prepare can return the call's result directly as its exit status.
    Print(stderr, QStringLiteral("kalvinora-cli: ") + message);
    Print(stderr, LangString("CLI", "TryHelp", "Mehr dazu mit 'kalvinora-cli --help'."));
    return ExitUsage;
}

// The help text, in the language of the run: Qt's own help would speak
// English whatever the user reads.
QString HelpText(const QList<std::pair<QString, QString>>& options)
{
    // The width of the longest option column, used to align the texts. For example, "--timeout
    // <seconds>" has 19 characters, so each text starts after two spaces plus 21 padded columns.
    qsizetype width = 0;
    for (const auto& option : options)
        width = qMax(width, option.first.size());
    QStringList lines;
    lines << LangString("CLI", "Usage", "Aufruf:") + QStringLiteral(" kalvinora-cli [")
                 + LangString("CLI", "OptionsWord", "Optionen") + QStringLiteral("] ")
                 + LangString("CLI", "FileWord", "DATEI") + QStringLiteral("...");
    lines << LangString(
        "CLI", "Description",
        "Wandelt Word-Dokumente, Bilder und PostScript-Dateien in PDF, BMP, JPEG, PCX oder TIFF um, mit den Einstellungen des Fensterprogramms Kalvinora (die Einstellungsdatei wird nur gelesen).");
    lines << QString() << LangString("CLI", "OptionsHeading", "Optionen:");
    for (const auto& [names, text] : options)
        lines << QStringLiteral("  ") + names.leftJustified(width + 2) + text;
    lines << QString() << LangString("CLI", "ArgumentsHeading", "Argumente:");
    lines << QStringLiteral("  ")
                 + (LangString("CLI", "FileWord", "DATEI") + QStringLiteral("...")).leftJustified(width + 2)
                 + LangString("CLI", "FilesHelp",
                              "Die zu konvertierenden Dateien, in der Reihenfolge des zusammengefassten Dokuments.");
    return lines.join('\n');
}

int FormatNumber(const QString& name)
{
    // The position in this list is the format number stored in OutputFormat: pdf is 0 and tiff is
    // 4. Case is ignored, and jpg and tif are accepted for jpeg and tiff, so "JPG" gives 2. Any
    // other name gives -1.
    const QStringList names{"pdf", "bmp", "jpeg", "pcx", "tiff"};
    QString n = name.toLower();
    if (n == QLatin1String("jpg"))
        n = QStringLiteral("jpeg");
    if (n == QLatin1String("tif"))
        n = QStringLiteral("tiff");
    return int(names.indexOf(n));
}

}  // namespace

int ExitStatus(const CliOutcome& outcome)
{
    // A stop signal decides the status alone, e.g. SIGINT (2) gives 130.
    if (outcome.signal != 0)
        return 128 + outcome.signal;
    const ConversionReport& report = outcome.report;
    // Any missing input, refused or dropped file, failure, failed section or shown error message
    // makes the whole run ExitFailed, even if the other files were converted.
    const bool allConverted = report.Started && outcome.missing == 0 && report.Refused == 0 && report.Failures.isEmpty()
                              && report.Dropped.isEmpty() && !report.SectionFailed && outcome.errors == 0;
    return allConverted ? ExitConverted : ExitFailed;
}

CliJob::CliJob() : m_dialogHost(&m_dialogs)
{
    // SIGINT and SIGTERM end the run the way cancel does: the running job is
    // ended, its half-written output and the run's own files are removed, and
    // the program leaves with 128 + the signal's number. A second one ends
    // everything at once.
    platform::CatchStopSignals();
    QCoreApplication::setApplicationName(QStringLiteral("kalvinora-cli"));
}

CliJob::~CliJob() = default;

std::optional<int> CliJob::Prepare(const QStringList& arguments)
{
    // The options' texts are written into the help text below, once the
    // language of the run is known.
    QCommandLineParser& parser = m_parser;
    const QCommandLineOption formatOption(QStringLiteral("format"), QString(), QStringLiteral("format"));
    const QCommandLineOption outputOption(QStringLiteral("output-dir"), QString(), QStringLiteral("dir"));
    const QCommandLineOption combineOption(QStringLiteral("combine"), QString());
    const QCommandLineOption setOption(QStringLiteral("set"), QString(), QStringLiteral("key=value"));
    const QCommandLineOption langOption(QStringLiteral("lang"), QString(), QStringLiteral("de|en"));
    const QCommandLineOption timeoutOption(QStringLiteral("timeout"), QString(), QStringLiteral("seconds"));
    const QCommandLineOption jobsOption(QStringLiteral("jobs"), QString(), QStringLiteral("n"));
    const QCommandLineOption printersOption(QStringLiteral("list-printers"), QString());
    const QCommandLineOption gsOption(QStringLiteral("list-ghostscript"), QString());
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                                        QString());
    const QCommandLineOption versionOption(QStringList{QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOptions({formatOption, outputOption, combineOption, setOption, langOption, timeoutOption, jobsOption,
                       printersOption, gsOption, helpOption, versionOption});
    // The version printed by --version comes from the program file's version, in four dotted
    // parts.
    QCoreApplication::setApplicationVersion(GetFileVersionText(QStringLiteral("%d.%d.%d.%d")));
    // Parse errors are not reported yet: the language file for --lang must be opened first, so
    // that the error speaks the run's language.
    const bool parsed = parser.parse(arguments);

    // The window program's settings, read only. The language is the one
    // chosen in the window, else the locale's; --lang overrides both for
    // this run.
    StartProgram({&LibreOfficeApplication::Connect, false});
    // The program start above runs before any option is acted on, so every text below is already
    // in the chosen language.
    const QString settingsFile = SettingsFileName();
    QString chosenLgFile;
    if (parser.isSet(langOption)) {
        chosenLgFile = LanguageFileForCode(parser.value(langOption));
        // An unknown language code is reported in the language that was in force before, as no new
        // file was opened.
        if (chosenLgFile.isEmpty())
            return UsageError(
                FillPlaceholders(LangString("CLI", "UnknownLanguage", "unbekannte Sprache '%s' (de oder en)"),
                                 {parser.value(langOption)}));
        OpenLanguageFile(platform::ProgramDataFolder() + chosenLgFile);
    }

    // An unknown option is named by itself; any other parse error, such as a missing value, uses
    // the parser's own text.
    if (!parsed) {
        if (!parser.unknownOptionNames().isEmpty())
            return UsageError(FillPlaceholders(LangString("CLI", "UnknownOption", "unbekannte Option '%s'"),
                                               {parser.unknownOptionNames().first()}));
        return UsageError(parser.errorText());
    }
    // Help, version and the two listings are checked in this order. Each one ends the program with
    // ExitConverted before the files are looked at, so "--help a.doc" converts nothing.
    if (parser.isSet(helpOption)) {
        Print(
            stdout,
            HelpText({
                {QStringLiteral("--format <format>"),
                 LangString("CLI", "FormatHelp", "Ausgabeformat: pdf, bmp, jpeg, pcx oder tiff.")},
                {QStringLiteral("--output-dir <dir>"),
                 LangString("CLI", "OutputDirHelp",
                            "Die Ausgaben in diesen Ordner schreiben (sonst neben jede Eingabe).")},
                {QStringLiteral("--combine"),
                 LangString("CLI", "CombineHelp",
                            "Alle Eingaben in der angegebenen Reihenfolge zu einem Ausgabedokument zusammenfassen.")},
                {QStringLiteral("--set <key=value>"),
                 LangString(
                     "CLI", "SetHelp",
                     "Diesen Wert eines Einstellungsschlüssels nur in diesem Lauf verwenden (z. B. Bit=256, ProtP=geheim).")},
                {QStringLiteral("--timeout <seconds>"),
                 LangString("CLI", "TimeoutHelp",
                            "Jede Umwandlung nach so vielen Sekunden beenden (Standard 300, 0 = keine Grenze).")},
                {QStringLiteral("--jobs <n>"),
                 LangString(
                     "CLI", "JobsHelp",
                     "So viele Dateien gleichzeitig umwandeln (Standard: so viele wie der Rechner Kerne hat; 1 = eine nach der anderen).")},
                {QStringLiteral("--lang <de|en>"),
                 LangString("CLI", "LangHelp", "Die Sprache dieses Laufs: de (Deutsch) oder en (Englisch).")},
                {QStringLiteral("--list-printers"),
                 LangString("CLI", "ListPrintersHelp", "Die Drucker auflisten und beenden.")},
                {QStringLiteral("--list-ghostscript"),
                 LangString("CLI", "ListGhostscriptHelp",
                            "Die gefundenen Ghostscript-Installationen auflisten und beenden.")},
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

    if (parser.isSet(gsOption)) {
        const TGhostscriptPool installed;
        for (int i = 0; i < installed.Count(); ++i)
            Print(stdout, installed.Item(i)->DisplayName());
        return ExitConverted;
    }

    const QStringList files = parser.positionalArguments();
    // At least one file must be named, unless one of the answering options above was given.
    if (files.isEmpty())
        return UsageError(LangString("CLI", "NoFiles", "keine Dateien angegeben"));

    int format = -1;
    if (parser.isSet(formatOption)) {
        // A format of -1 keeps the output format from the loaded settings.
        format = FormatNumber(parser.value(formatOption));
        if (format < 0)
            return UsageError(FillPlaceholders(LangString("CLI", "UnknownFormat", "unbekanntes Ausgabeformat '%s'"),
                                               {parser.value(formatOption)}));
    }
    // A timeout of 0 is allowed; --jobs needs at least 1. An option that was not given stays
    // kNoNumber and leaves the loaded setting as it is (see the checks after loading).
    const int timeout = OptionNumber(parser, timeoutOption, 0, ProgramState::kMaxJobTimeout);
    if (timeout == kBadNumber)
        return UsageError(FillPlaceholders(
            LangString("CLI", "TimeoutValues", "die Zeitgrenze muss zwischen 0 und 604800 Sekunden liegen, nicht '%s'"),
            {parser.value(timeoutOption)}));
    const int jobs = OptionNumber(parser, jobsOption, 1, ProgramState::kMaxJobs);
    if (jobs == kBadNumber)
        return UsageError(FillPlaceholders(
            LangString("CLI", "JobsOptionValues", "--jobs erwartet eine Zahl von 1 bis 64, nicht '%s'"),
            {parser.value(jobsOption)}));
    QString outputDir;
    if (parser.isSet(outputOption)) {
        const QFileInfo dir(parser.value(outputOption));
        // The output folder must already exist. It is made absolute, so the run does not depend on
        // the working folder.
        if (!dir.isDir())
            return UsageError(FillPlaceholders(LangString("CLI", "NotAFolder", "'%s' ist kein Ordner"),
                                               {parser.value(outputOption)}));
        outputDir = dir.absoluteFilePath();
    }

    // The copy below holds the stored passwords: the data folder is the
    // user's alone first.
    try {
        // A refusal here ends the program with ExitFailed rather than a usage error, since the
        // arguments were fine.
        SecureDataFolder();
    } catch (const platform::Failure& refusal) {
        Print(stderr, QStringLiteral("kalvinora-cli: ") + FailureText(refusal));
        return ExitFailed;
    }
    // Values given with --set go into a private copy of the settings for
    // this run; the settings file itself is never written.
    m_scratch = std::make_unique<QTemporaryDir>(
        GetDataFolder() + platform::ProcessNamePrefix(QLatin1String(kCliFolderKind)) + QStringLiteral("XXXXXX"));
    // The temporary folder is held in a member, so it and its settings copy last through Convert
    // and go away with the job.
    QTemporaryDir& scratch = *m_scratch;
    if (!scratch.isValid())
        return UsageError(
            FillPlaceholders(LangString("CLI", "NoScratchFolder", "In %s lässt sich kein temporärer Ordner anlegen"),
                             {GetDataFolder()}));
    const QString runSettings = scratch.filePath(QStringLiteral("settings.ini"));
    {
        // A settings file that is no regular file or far too large is not
        // read: the run goes on with the defaults.
        TMyIniFile stored(settingsFile);
        // When the stored file is refused, nothing is copied, so the run's file holds only the
        // --set values. A settings file that does not exist is no error either.
        if (!stored.Refusal().isEmpty())
            Print(stderr, QStringLiteral("kalvinora-cli: ") + stored.Refusal() + ' '
                              + LangString("Tools", "SettingsRefused",
                                           "Es gelten die Standardeinstellungen; die Datei wird nicht überschrieben."));
        else if (QFile::exists(settingsFile) && !QFile::copy(settingsFile, runSettings))
            return UsageError(
                FillPlaceholders(LangString("CLI", "CannotRead", "%s lässt sich nicht lesen"), {settingsFile}));
    }
    {
        TMyIniFile ini(runSettings);
        for (const QString& assignment : parser.values(setOption)) {
            const qsizetype eq = assignment.indexOf('=');
            // A value of eq at or below 0 means there is no '=' or the key is empty. So "=5" is
            // refused, while "Bit=" passes here with an empty value and is then checked against
            // the key's rules.
            if (eq <= 0)
                return UsageError(FillPlaceholders(LangString("CLI", "SetForm", "--set erwartet KEY=VALUE, nicht '%s'"),
                                                   {assignment}));
            // Only the key is trimmed; the value after '=' is kept exactly as typed, spaces
            // included.
            const SettingsKey* key = FindSetting(assignment.left(eq).trimmed());
            if (!key)
                return UsageError(FillPlaceholders(LangString("CLI", "UnknownSetting", "unbekannte Einstellung '%s'"),
                                                   {assignment.left(eq)}));
            QString value = assignment.mid(eq + 1);
            // A non-empty refusal text ends Prepare with a usage error that shows that text.
            const QString refusal = SettingValueRefusal(*key, value);
            if (!refusal.isEmpty())
                return UsageError(refusal);
            ini.WriteString(QLatin1String(key->section), QLatin1String(key->name), StoredSettingText(*key, value));
        }
        try {
            // The copy is written only once all --set values are in, and a write error becomes a
            // usage error.
            ini.UpdateFile();
        } catch (const std::exception& e) {
            return UsageError(ExceptionText(e));
        }
    }
    m_host = std::make_unique<CliSettingsHost>();
    // The settings are loaded from the copy, so the --set values take effect for this run while
    // the real settings file stays untouched.
    LoadProgramSettings(*m_host, runSettings);

    ProgramState& state = m_host->State();
    // The command-line options are applied after loading, so they override the stored settings.
    // The output folder and combine are always taken from the command line: without --output-dir
    // the outputs go beside their inputs, and without --combine nothing is combined, whatever was
    // stored.
    if (format >= 0)
        state.OutputFormat = uint8_t(format);
    state.OutputDir = outputDir;
    state.CombineOutput = parser.isSet(combineOption);
    if (timeout >= 0)
        state.JobTimeout = timeout;
    if (jobs > 0)
        state.Jobs = jobs;

    QStringList& paths = m_paths;
    int& missing = m_missing;
    // A file that does not exist is reported and counted, and the others are still converted; the
    // count later makes the exit status ExitFailed.
    for (const QString& f : files) {
        const QFileInfo info(f);
        if (!info.exists()) {
            Print(stderr, QStringLiteral("kalvinora-cli: ")
                              + FillPlaceholders(LangString("CLI", "NoSuchFile", "%s: Datei nicht gefunden"), {f}));
            ++missing;
            continue;
        }
        paths << info.absoluteFilePath();
    }
    // When no named file exists, nothing is converted and the program ends with ExitFailed.
    if (paths.isEmpty())
        return ExitFailed;
    // The run takes its files from this hook instead of a browser selection; SelectionOrder keeps
    // the order given, which is the combined document's order.
    state.SelectedFilesHook = [this] { return m_paths; };
    state.SelectionOrder = paths;
    return std::nullopt;
}

CliOutcome CliJob::Convert()
{
    ProgramState& state = m_host->State();
    CliRunWindow window;
    // Messages from the run first clear the terminal's progress line, so that the two do not mix.
    m_dialogs.beforeOutput = [&window] { window.ClearLine(); };
    // A signal is taken up at the next event the run handles: the running
    // job is ended as by cancel, and the run ends after it.
    const platform::StopSignalWatch signalWatch([&state] { state.CancelRequested = true; });
    CliOutcome outcome;
    // A signal caught before the run starts means no run at all; the report stays empty.
    outcome.report = platform::StopSignalCaught() != 0 ? ConversionReport{} : ButtonStartClick(state, window);
    outcome.signal = platform::StopSignalCaught();
    // After a signal no per-file notes are printed; the status becomes 128 plus the signal's
    // number.
    if (outcome.signal != 0)
        return outcome;
    const ConversionReport& report = outcome.report;
    // The window program passes over these without a word; here the exit
    // status would otherwise claim them converted.
    // A folder, FIFO or device is refused by name: reading it could wait
    // for ever.
    for (const QString& refused : report.RefusedFiles) {
        const QFileInfo info(refused);
        // Only refused paths that still exist and are not regular files are named here. Other
        // refused files print nothing, but they still count in report.Refused for the exit status.
        if (info.exists() && !info.isFile())
            Print(stderr,
                  QStringLiteral("kalvinora-cli: ")
                      + FillPlaceholders(
                          LangString(
                              "CLI", "NotRegular",
                              "%s: nicht konvertiert: keine gewöhnliche Datei (ein Ordner, eine FIFO oder ein Gerät)"),
                          {refused}));
    }
    for (const QString& dropped : report.Dropped)
        Print(
            stderr,
            QStringLiteral("kalvinora-cli: ")
                + FillPlaceholders(
                    LangString("CLI", "Dropped",
                               "%s: nicht konvertiert: die Datei ist verschwunden, schreibgeschützt oder in Benutzung"),
                    {dropped}));
    // The missing files from Prepare and the error messages shown during the run go into the
    // outcome, and ExitStatus treats either one as a failed run.
    outcome.missing = m_missing;
    outcome.errors = m_dialogs.Errors();
    return outcome;
}
