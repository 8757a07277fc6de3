/*
 * Reports whether each standard channel is a terminal, and reads one line with echo switched off,
 * putting the saved terminal settings back before the closing line break goes to standard error.
 */
#include "platform/Terminal.h"

#include <cstdio>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace platform {

bool IsTerminal(Channel channel)
{
    switch (channel) {
    case Channel::Input: return ::isatty(STDIN_FILENO) != 0;
    case Channel::Output: return ::isatty(STDOUT_FILENO) != 0;
    case Channel::Error: return ::isatty(STDERR_FILENO) != 0;
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

bool ReadLineHidden(const QString& prompt, QString& line)
{
    termios saved{};
    ::tcgetattr(STDIN_FILENO, &saved);
    termios hidden = saved;
    // Only echo is cleared; canonical line input stays, so getline still ends at Enter.
    hidden.c_lflag &= ~tcflag_t(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    const QByteArray p = prompt.toLocal8Bit();
    std::fwrite(p.constData(), 1, size_t(p.size()), stderr);
    std::fflush(stderr);
    std::string typed;
    const bool ok = bool(std::getline(std::cin, typed));
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::fputc('\n', stderr);
    if (!ok)
        return false;
    line = QString::fromLocal8Bit(typed.c_str());
    return true;
}

}  // namespace platform
