#include "app/Application.h"

#include "app/TFormMainPDF.h"
#include "core/DialogHost.h"
#include "core/LanguageFile.h"
#include "core/MessageDlg.h"
#include "core/Protocol.h"
#include "core/UniCodeException.h"
#include "dialogs/QtDialogHost.h"
#include "engine/ProgramStart.h"
#include "platform/office/LibreOfficeApplication.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QUrl>
#include <QtGlobal>

namespace {

// True while the error dialog of one failure is open: a handler that fails
// again in the dialog's own event loop is logged, but does not stack up
// dialogs.
bool g_reporting = false;

}  // namespace

KalvinoraApplication::KalvinoraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KalvinoraApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportUncaughtFailure(&e);
    } catch (...) {
        ReportUncaughtFailure(nullptr);
    }
    return false;
}

void ReportUncaughtFailure(const std::exception* failure)
{
    QString message;
    try {
        message = failure ? ExceptionText(*failure)
                          : LangString("Main", "UnknownError", "Es ist ein unbekannter Fehler aufgetreten.");
    } catch (...) {
        message = QStringLiteral("?");
    }
    qWarning("Kalvinora: %s", qPrintable(message));
    try {
        WriteProtocol(QStringLiteral("Fehler: ") + message);
    } catch (...) {
        // The log may be the very thing that failed; the dialog still tells.
    }
    if (g_reporting)
        return;
    g_reporting = true;
    try {
        MessageDlg(QString(), message, mtError, MsgButtons({mbOK}));
    } catch (...) {}
    g_reporting = false;
}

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

void ShowMainWindow(TFormMainPDF& window, const QStringList& arguments)
{
    window.show();
    window.OpenGivenFiles(GivenFiles(arguments));
}

int RunKalvinora(int argc, char* argv[])
{
    KalvinoraApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalvinora"));
    // The desktop matches the window with its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kalvinora.Kalvinora"));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("kalvinora"), QIcon(QStringLiteral(":/icons/kalvinora.png"))));
    QtDialogHost dialogs;
    ScopedDialogHost dialogHost(&dialogs);
    StartProgram({&LibreOfficeApplication::Connect});
    TFormMainPDF window;
    dialogs.SetMainWindow(&window);
    ShowMainWindow(window, QApplication::arguments());
    return app.exec();
}
