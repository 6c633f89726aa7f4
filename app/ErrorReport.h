// The program's default error report for a failure no handler deals with itself.
#pragma once

#include <exception>

namespace qdr615app {

// Writes the failure to standard error and returns; the program goes on.
void ReportError(const std::exception &error);

}  // namespace qdr615app
