/*
 * Maps a port name to a readable reason its opening failed, and to its identity as the serial port
 * library reports it.
 */
#include "ConnectFailure.h"

#include "serialport/open_failure.h"
#include "serialport/port_name.h"

namespace qdr615app {

vcl::String ConnectFailureReason(const vcl::String &port) {
    return QString::fromStdString(serialport::describe_open_failure(port.toStdString()));
}

serialport::port_identity PortIdentity(const std::string &port) {
    return serialport::identify_port(port, user_config_home());
}

}  // namespace qdr615app
