// Resolution of the port name handed to qdr615_connect into a device path.
#pragma once

#include <string>

// COMn (any case, n >= 1 written without leading zeros) names the link
// <config_home>/qdr615/ports/comN if that entry exists, else /dev/ttyS{n-1}.
// A link with comN.lock beside it counts only while a running simulator
// holds that lock; a stale one resolves to "" (nothing opens).
// Any other name is a device path and comes back unchanged. config_home is
// ${XDG_CONFIG_HOME:-~/.config}; empty means there is none.
std::string resolve_port_path(const std::string &name, const std::string &config_home);

// ${XDG_CONFIG_HOME:-$HOME/.config}, or empty when neither is set.
std::string user_config_home();
