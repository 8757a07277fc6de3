#pragma once

#include "core/ProgramState.h"

#include <span>

class QObject;

// A control of a dialog that shows one settings key as it is: a check box,
// a spin box, a slider, a line edit, or a button group whose button ids are
// the key's values.
struct SettingControl {
    const char* key;
    QObject* control;
};

// Shows each key's value from s in its control.
void ShowSettings(const ProgramState& s, std::span<const SettingControl> controls);
// Takes each control's value into s; a button group without a checked
// button leaves its key as it is.
void TakeSettings(ProgramState& s, std::span<const SettingControl> controls);
