// kalvinora-cli: the conversion of the window program without windows.

#include "cli/CliJob.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    CliJob job;
    if (const std::optional<int> ended = job.Prepare(QCoreApplication::arguments()))
        return *ended;
    return ExitStatus(job.Convert());
}
