// The port list in Qt's strings, for the program's port box until it takes
// serialport/port_list.h itself; the list is serialport's.
#pragma once

#include <QFile>
#include <QString>
#include <vector>

#include "serialport/port_list.h"

namespace qdr615cli {

struct PortEntry {
    QString name;
    QString description;  // may be empty
};

struct PortRoots {
    QString com_links;  // empty: none
    QString dev = QStringLiteral("/dev");
    QString sys_tty = QStringLiteral("/sys/class/tty");
};

inline PortRoots SystemPortRoots() {
    const serialport::port_roots roots = serialport::system_port_roots();
    return {QFile::decodeName(roots.com_links.c_str()), QFile::decodeName(roots.dev.c_str()),
            QFile::decodeName(roots.sys_tty.c_str())};
}

inline std::vector<PortEntry> ListPorts(const PortRoots &roots) {
    serialport::port_roots native;
    native.com_links = QFile::encodeName(roots.com_links).toStdString();
    native.dev = QFile::encodeName(roots.dev).toStdString();
    native.sys_tty = QFile::encodeName(roots.sys_tty).toStdString();
    std::vector<PortEntry> ports;
    for (const serialport::port_entry &port : serialport::list_ports(native))
        ports.push_back(
            {QFile::decodeName(port.name.c_str()), QString::fromUtf8(port.description.c_str())});
    return ports;
}

}  // namespace qdr615cli
