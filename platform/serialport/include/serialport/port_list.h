// The serial ports a user may name: on Linux the COM names of running simulators (and the
// user's own COM links), /dev/serial/by-id, ttyUSB and ttyACM devices, each with what sysfs
// tells about it; on Windows the ports the system knows, with their friendly names.
#pragma once

#include <string>
#include <vector>

namespace serialport {

struct port_entry {
    std::string name;         // what a connect takes
    std::string description;  // may be empty
};

// Where the list is read on Linux; tests point it at folders of their own. Windows keeps its
// ports in the system, where the roots play no part.
struct port_roots {
    std::string com_links;  // ${XDG_CONFIG_HOME:-~/.config}/qdr615/ports; empty: none
    std::string dev = "/dev";
    std::string sys_tty = "/sys/class/tty";
};

// The roots of this machine and user.
port_roots system_port_roots();

// In the order found: COM names by number, then the stable names, then the devices. On Windows
// a port the system names in several places comes once for each (a port box merges them).
std::vector<port_entry> list_ports(const port_roots &roots);

inline std::vector<port_entry> list_ports() {
    return list_ports(system_port_roots());
}

}  // namespace serialport
