#pragma once

#include "engine/ProgramStart.h"

// The program state of one command-line run: the settings as the window
// program stores them, with the installed Ghostscript programs.
class CliSettingsHost : public ProgramSettingsHost {
public:
    ProgramState& State() override { return m_state; }

private:
    ProgramState m_state;
};
