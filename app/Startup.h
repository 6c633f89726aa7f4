// The program's start-up sequence, with the scope control's creation passed in.
#pragma once

#include <QApplication>
#include <functional>
#include <memory>

#include "ControlDispatch.h"

namespace qdr615app {

using ControlFactory = std::function<std::shared_ptr<ControlDispatch>()>;

// Splash, two seconds, title, main window, message loop; returns the loop's exit code.
int RunProgram(QApplication &app, const ControlFactory &createControl);

}  // namespace qdr615app
