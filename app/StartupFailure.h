// A start-up that cannot go on: the cause in words and what to do, shown to the user.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace qdr615app {

// The scope control cannot be created: what() is the cause, remedy() what the user can do.
class ControlUnavailable : public std::runtime_error {
public:
    ControlUnavailable(const std::string &cause, std::string remedy)
        : std::runtime_error(cause), remedy_(std::move(remedy)) {}
    const std::string &remedy() const { return remedy_; }

private:
    std::string remedy_;
};

// Shows the failure in a message box (through the program's message-box hook) and writes it to
// standard error; returns the program's exit code for it (non-zero).
int ReportStartupFailure(const std::exception &error);

// Empty when a window can be shown; else the one line to print instead of starting: no display
// named at all, or an X display (DISPLAY) that cannot be reached. QT_QPA_PLATFORM naming another
// platform than xcb, or WAYLAND_DISPLAY without xcb chosen, are left to the toolkit.
std::string DisplayProblemLine();

}  // namespace qdr615app
