#include "SerialPortList.h"

#include <algorithm>

namespace qdr615app {

std::vector<PortChoice> SerialPortChoices(const qdr615cli::PortRoots &roots) {
    std::vector<PortChoice> choices{{"COM1", {}}, {"COM2", {}}, {"COM3", {}}, {"COM4", {}}};
    for (const qdr615cli::PortEntry &port : qdr615cli::ListPorts(roots)) {
        const auto fixed = std::find_if(choices.begin(), choices.begin() + 4,
                                        [&](const PortChoice &c) { return c.name == port.name; });
        if (fixed != choices.begin() + 4)
            fixed->description = port.description;
        else
            choices.push_back({port.name, port.description});
    }
    return choices;
}

std::vector<PortChoice> SerialPortChoices() {
    return SerialPortChoices(qdr615cli::SystemPortRoots());
}

}  // namespace qdr615app
