// The reason a connect failed, in words for the second part of the "Unable to connect" box.
#pragma once

#include <string>

#include "serialport/port_identity.h"
#include "vcl/text.h"

namespace qdr615app {

// Probes the port as the device library opens it (without linking the library); empty when the
// port opens now and the reason is not known.
vcl::String ConnectFailureReason(const vcl::String &port);

// Who answers behind a port name now, as the device library would open it: a waiting window
// reconnects only when the name still leads to the very scope it lost.
serialport::port_identity PortIdentity(const std::string &port);

}  // namespace qdr615app
