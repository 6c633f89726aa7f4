// The program's start-up sequence, with the scope control's creation passed in.
#pragma once

#include <QApplication>
#include <functional>
#include <memory>

#include "ScopeForm.h"

namespace qdr615app {

// Splash, two seconds, title, main window, message loop; returns the loop's exit code.
int RunProgram(QApplication &app, const ControlSetup &setupControl);

}  // namespace qdr615app
