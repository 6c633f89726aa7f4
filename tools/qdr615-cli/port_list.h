// The serial ports a user may give to --port: COM names registered by running
// simulators (and the user's own COM links), /dev/serial/by-id, ttyUSB and
// ttyACM devices, each with what the system tells about it.
#pragma once

#include <QString>
#include <vector>

namespace qdr615cli {

struct PortEntry {
    QString name;         // what --port takes
    QString description;  // may be empty
};

struct PortRoots {
    QString com_links;  // ${XDG_CONFIG_HOME:-~/.config}/qdr615/ports; empty: none
    QString dev = QStringLiteral("/dev");
    QString sys_tty = QStringLiteral("/sys/class/tty");
};

// The roots of this machine and user.
PortRoots SystemPortRoots();

std::vector<PortEntry> ListPorts(const PortRoots &roots);

}  // namespace qdr615cli
