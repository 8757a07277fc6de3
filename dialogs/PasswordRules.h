#pragma once

#include <QString>

// When a password typed into the settings dialog is taken.

// A new password counts only once the user has typed it twice: when typed
// differs from stored and is not empty, the user is asked (through the
// current dialog host) to repeat it under prompt. False when the user gave
// up; otherwise stored and typed hold the confirmed text. A confirmed
// password is taken at once, whatever happens to any other one afterwards.
bool ConfirmChangedPassword(QString& typed, QString& stored, const QString& prompt);
