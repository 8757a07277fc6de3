#include "app/Application.h"

#include "app/TFormMainPDF.h"
#include "core/DialogHost.h"
#include "core/StartupStep.h"
#include "dialogs/QtDialogHost.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QUrl>

QStringList GivenFiles(const QStringList& arguments)
{
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.isEmpty())
            continue;
        // A file manager may hand over file addresses instead of paths.
        const QUrl url(argument);
        files << QFileInfo(url.isLocalFile() ? url.toLocalFile() : argument).absoluteFilePath();
    }
    return files;
}

int RunKalvinora(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalvinora"));
    // The desktop matches the window with its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kalvinora.Kalvinora"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("kalvinora"), QIcon(QStringLiteral(":/icons/kalvinora.png"))));
    QtDialogHost dialogs;
    ScopedDialogHost dialogHost(&dialogs);
    ToolsStartup();
    TFormMainPDF window;
    dialogs.SetMainWindow(&window);
    window.show();
    // "Open with" of a file manager hands over files: their folder opens
    // with them selected, ready for the start button.
    window.OpenGivenFiles(GivenFiles(QApplication::arguments()));
    return app.exec();
}
