/*
 * Builds the port box's choices in two steps: the port list's entries become FoundPort records,
 * which OrderPortChoices puts in the box's order, and then each name and description is converted
 * from UTF-8 to the window's text type.
 */
#include "SerialPortList.h"

namespace qdr615app {

std::vector<PortChoice> PortChoices(const std::vector<FoundPort> &found) {
    std::vector<PortChoice> choices;
    for (const FoundPort &port : OrderPortChoices(found))
        choices.push_back({vcl::FromUtf8(port.name), vcl::FromUtf8(port.description)});
    return choices;
}

std::vector<PortChoice> SerialPortChoices(const serialport::port_roots &roots) {
    std::vector<FoundPort> found;
    for (const serialport::port_entry &port : serialport::list_ports(roots))
        found.push_back({port.name, port.description});
    return PortChoices(found);
}

std::vector<PortChoice> SerialPortChoices() {
    return SerialPortChoices(serialport::system_port_roots());
}

}  // namespace qdr615app
