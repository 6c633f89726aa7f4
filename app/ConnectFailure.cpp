/*
 * Gives the serial-port library's reason a port will not open, and a port name's device path under
 * the user's configuration home.
 */
#include "ConnectFailure.h"

#include "serialport/open_failure.h"
#include "serialport/port_name.h"

namespace qdr615app {

vcl::String ConnectFailureReason(const vcl::String &port) {
    return QString::fromStdString(serialport::describe_open_failure(port.toStdString()));
}

std::string PortDevicePath(const std::string &port) {
    return resolve_port_path(port, user_config_home());
}

}  // namespace qdr615app
