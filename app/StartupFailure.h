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

// Null when a window can be shown; else the one line to print instead of starting. Only the
// environment is looked at: QT_QPA_PLATFORM (the caller chose a platform), DISPLAY and
// WAYLAND_DISPLAY.
const char *MissingDisplayLine();

}  // namespace qdr615app
