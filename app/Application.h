#pragma once

#include <QApplication>
#include <QStringList>

#include <exception>

// The window program's application object. A failure that escapes an event
// handler (a click, a menu entry, a timer, a handler run while a conversion
// keeps the window alive) ends here instead of ending the program: it is
// logged, shown in an error dialog, and the program goes on.
class KalvinoraApplication : public QApplication {
    Q_OBJECT
public:
    KalvinoraApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// What the event loop does with a failure no handler caught: one line in the
// protocol log and the message in an error dialog. Also used where the
// program calls its handlers before the event loop runs. Never raises.
void ReportUncaughtFailure(const std::exception* failure);

// The files among the program's arguments (the first is the program), as
// absolute paths; file addresses are taken as their paths.
QStringList GivenFiles(const QStringList& arguments);

class TFormMainPDF;

// Shows the main window as the program starts it: with the files among the
// program's arguments (what a file manager's "Open with" passes) selected
// in their folder, ready for the start button.
void ShowMainWindow(TFormMainPDF& window, const QStringList& arguments);

// Starts the program: the start-up step, then the main window, then the
// event loop until the window closes. Returns the exit status.
int RunKalvinora(int argc, char* argv[]);
