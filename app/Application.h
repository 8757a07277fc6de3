#pragma once

#include <QStringList>

// The files among the program's arguments (the first is the program), as
// absolute paths; file addresses are taken as their paths.
QStringList GivenFiles(const QStringList& arguments);

// Starts the program: the start-up step, then the main window, then the
// event loop until the window closes. Returns the exit status.
int RunKalvinora(int argc, char* argv[]);
