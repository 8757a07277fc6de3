#pragma once

#include "cli/CliDialogHost.h"
#include "cli/CliSettingsHost.h"
#include "engine/ConversionRun.h"

#include <QCommandLineParser>
#include <QStringList>

#include <memory>
#include <optional>

class QTemporaryDir;

// The exit statuses of kalvinora-cli; a run ended by a signal leaves with
// 128 + the signal's number.
enum CliExitStatus { ExitConverted = 0, ExitFailed = 1, ExitUsage = 2 };

// How a conversion of kalvinora-cli ended.
struct CliOutcome {
    ConversionReport report;
    // The signal that ended the run; 0 when none did.
    int signal = 0;
    // Files named that do not exist.
    int missing = 0;
    // Error messages shown during the run.
    int errors = 0;
};

// The exit status for an outcome: converted only when every file named was
// converted and no error was shown.
int ExitStatus(const CliOutcome& outcome);

// One run of kalvinora-cli as an object: Prepare reads the arguments, starts
// the program (settings file read only, language, office backend) and loads
// the settings with the values given by --set; Convert runs the conversion.
// SIGINT and SIGTERM, from its construction on, end the run as cancel does.
class CliJob {
public:
    CliJob();
    ~CliJob();
    CliJob(const CliJob&) = delete;
    CliJob& operator=(const CliJob&) = delete;

    // Empty when the job is ready to convert; otherwise the exit status of a
    // job that ends here: help, version, a list, a usage error, or no file
    // that exists.
    std::optional<int> Prepare(const QStringList& arguments);
    CliOutcome Convert();

private:
    CliDialogHost m_dialogs;
    ScopedDialogHost m_dialogHost;
    QCommandLineParser m_parser;
    std::unique_ptr<CliSettingsHost> m_host;
    // The private copy of the settings with the values of --set.
    std::unique_ptr<QTemporaryDir> m_scratch;
    QStringList m_paths;
    int m_missing = 0;
};
