#pragma once

#include <QString>

// The terminal a command-line run talks to: whether its channels are one,
// and reading a line without showing it.
namespace platform {

enum class Channel { Input, Output, Error };

// Whether channel (standard input, output or error) is a terminal.
bool IsTerminal(Channel channel);

// Reads one line from standard input with the terminal's echo off, after
// writing prompt to standard error. Echo goes off before the prompt shows,
// so that what is typed once the prompt is there is neither shown nor
// flushed away with the earlier input; it comes back before the line break
// that ends the answer is written to standard error. False (and line
// unchanged) when the input has ended.
bool ReadLineHidden(const QString& prompt, QString& line);

}  // namespace platform
