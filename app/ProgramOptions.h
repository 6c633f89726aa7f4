// The program's command line: --help and --version answer without opening a window.
#pragma once

#include <cstdio>
#include <optional>

namespace qdr615app {

// Handles the arguments before any window exists: --help and --version print to `out` and give
// exit code 0; any other argument prints a usage line to `err` and gives 2. No argument: nullopt,
// the program starts.
std::optional<int> HandleProgramArguments(int argc, const char *const argv[], std::FILE *out,
                                          std::FILE *err);

}  // namespace qdr615app
