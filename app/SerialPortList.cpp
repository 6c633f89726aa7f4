#include "SerialPortList.h"

namespace qdr615app {

std::vector<PortChoice> PortChoices(const std::vector<FoundPort> &found) {
    std::vector<PortChoice> choices;
    for (const FoundPort &port : OrderPortChoices(found))
        choices.push_back({vcl::FromUtf8(port.name), vcl::FromUtf8(port.description)});
    return choices;
}

}  // namespace qdr615app
