/*
 * Draws a text progress bar on standard error and erases it before other output is printed. It
 * draws only when the constructor found the error channel to be a terminal and a positive maximum
 * is set.
 */
#include "cli/CliRunWindow.h"

#include "platform/Terminal.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

CliRunWindow::CliRunWindow() : m_terminal(platform::IsTerminal(platform::Channel::Error)) {}

void CliRunWindow::SetRunning(bool running)
{
    // The bar's line is finished before the run's messages are printed.
    if (!running)
        ClearLine();
}

void CliRunWindow::ClearLine()
{
    if (m_drawn) {
        // A carriage return moves the cursor to the line's start, and the escape sequence erases
        // the line from there, so no stale bar remains.
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        m_drawn = false;
    }
}

void CliRunWindow::SetProgressPosition(int position)
{
    m_position = std::clamp(position, 0, std::max(m_maximum, 0));
    Draw();
}

void CliRunWindow::ProcessPendingEvents() { QCoreApplication::processEvents(); }

void CliRunWindow::Draw()
{
    if (!m_terminal || m_maximum <= 0)
        return;
    constexpr int width = 30;
    // Example: a maximum of 200 at position 50 fills 50 * 30 / 200 = 7 of the 30 cells and prints
    // 25%. Clamping in SetProgressPosition keeps filled within 0 to 30, the length of the run of
    // #.
    const int filled = m_position * width / m_maximum;
    std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "##############################", width - filled, "",
                 m_position * 100 / m_maximum);
    std::fflush(stderr);
    m_drawn = true;
}
