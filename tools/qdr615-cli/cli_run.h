// What qdr615-cli does with a parsed command line, against the scope control
// created by programmatic id through the registry, as any host creates it.
#pragma once

#include <cstdio>

#include <string>

#include "cli_options.h"
#include "serialport/port_list.h"

namespace qdr615cli {

// One line of --list-ports, without its end: name, tab, description. Control
// characters and backslashes are shown as \xNN, so a name is always one line.
std::string PortLine(const serialport::port_entry &port);

// Exit status: 0 done, 1 failed (the reason written to `err`); a write to
// `out` that fails is a failure.
int ListPortsTo(std::FILE *out, std::FILE *err);
// Needs a running QApplication (the control has a window).
int RunScope(const CliOptions &options, std::FILE *out, std::FILE *err);

}  // namespace qdr615cli
