#pragma once

#include <QString>
#include <QStringList>

// The output folders the main window offers: conversions go to local
// folders only, and the last ten chosen are remembered.

// True for an absolute local path; false for a network location ("//host",
// "\\host", a URL) or a relative path, which a conversion may not write to.
bool IsLocalOutputFolder(const QString& folder);

// Puts folder first in history, drops later entries that name the same
// folder (ignoring case) and keeps at most ProgramState::kOutputDirHistoryMax
// entries.
void RememberOutputFolder(QStringList& history, const QString& folder);
