#include "app/Application.h"

#include "app/TFormMainPDF.h"
#include "core/DialogHost.h"
#include "core/LanguageFile.h"
#include "core/MessageDlg.h"
#include "core/Protocol.h"
#include "core/StartupStep.h"
#include "core/UniCodeException.h"
#include "dialogs/QtDialogHost.h"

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
    } catch (...) {
    }
    g_reporting = false;
}

int RunKalvinora(int argc, char* argv[])
{
    KalvinoraApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalvinora"));
    QtDialogHost dialogs;
    ScopedDialogHost dialogHost(&dialogs);
    ToolsStartup();
    TFormMainPDF window;
    dialogs.SetMainWindow(&window);
    window.show();
    return app.exec();
}
