#pragma once

#include <QString>
#include <QStringList>

// Stand-ins for the desktop's programs, first on PATH: xdg-open and
// xdg-email write the arguments they were started with, one a line, into
// "<name>.args" beside them; xdg-mime says every file is text that an editor
// opens. The program starts them as it would start the real ones.
namespace DesktopStandIns {

// Writes the stand-ins into the scratch home and puts their folder first on
// PATH (once per test program).
void Install();

// Whether program (xdg-open, xdg-email) was started since it was last
// forgotten.
bool Started(const QString& program);
// The arguments it was last started with; empty when it was not.
QStringList Recorded(const QString& program);
// Forgets that program was started.
void Forget(const QString& program);

}  // namespace DesktopStandIns
