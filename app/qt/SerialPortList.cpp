/*
 * Turns the port list's entries into the form's port choices: names and descriptions become
 * std::string, and PortChoices orders them.
 */
#include "SerialPortList.h"

#include "qt/PortListRoots.h"

namespace qdr615app {

std::vector<PortChoice> SerialPortChoices(const qdr615cli::PortRoots &roots) {
    std::vector<FoundPort> found;
    for (const qdr615cli::PortEntry &port : qdr615cli::ListPorts(roots))
        found.push_back({port.name.toStdString(), port.description.toStdString()});
    return PortChoices(found);
}

// Without roots, the system's own roots are used.
std::vector<PortChoice> SerialPortChoices() {
    return SerialPortChoices(qdr615cli::SystemPortRoots());
}

}  // namespace qdr615app
