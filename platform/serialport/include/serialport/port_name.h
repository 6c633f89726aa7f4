// Resolution of a port name ("COM1", or a device path) into the device path
// that is opened. Shared by the device library and by tools that explain a
// failed connect, so both always open the same file for the same name.
#pragma once

#include <string>

// COMn (any case, n >= 1 written without leading zeros) names the link
// <config_home>/qdr615/ports/comN if that entry exists, else /dev/ttyS{n-1}.
// A link with a lock file beside it (comN.lock) belongs to a simulator and
// counts only while some process holds that lock (a stale one resolves to "":
// nothing opens); a link without one is the user's own port map and is always
// followed.
// Any other name is a device path and comes back unchanged. config_home is
// ${XDG_CONFIG_HOME:-~/.config}; empty means there is none.
std::string resolve_port_path(const std::string &name, const std::string &config_home);

// The user's configuration folder (see xdg/base_dirs.h), or empty when there
// is none.
std::string user_config_home();

// Whether some process holds a lock on the file at path (read from the
// kernel's lock list, without taking the lock: taking it, even briefly, could
// refuse its owner). True when the list cannot be read.
bool lock_file_is_held(const std::string &path);

// Whose a COMn entry of the port folder is: the user's own map (no lock file
// beside it), a running simulator's (its lock file comN.lock is held) or a
// simulator's that has gone (the lock file is there, nobody holds it). The one
// rule for every program that resolves or lists COM names.
enum class com_link_owner { user, simulator, gone_simulator };
com_link_owner com_link_owner_of(const std::string &link);
