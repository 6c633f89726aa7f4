#include "SerialPortList.h"

#include "PortChoiceOrder.h"

namespace qdr615app {

std::vector<PortChoice> SerialPortChoices(const qdr615cli::PortRoots &roots) {
    std::vector<FoundPort> found;
    for (const qdr615cli::PortEntry &port : qdr615cli::ListPorts(roots))
        found.push_back({port.name.toStdString(), port.description.toStdString()});
    std::vector<PortChoice> choices;
    for (const FoundPort &port : OrderPortChoices(found))
        choices.push_back(
            {QString::fromStdString(port.name), QString::fromStdString(port.description)});
    return choices;
}

std::vector<PortChoice> SerialPortChoices() {
    return SerialPortChoices(qdr615cli::SystemPortRoots());
}

}  // namespace qdr615app
