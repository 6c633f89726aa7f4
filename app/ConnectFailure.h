// The reason a connect failed, in words for the second part of the "Unable to connect" box.
#pragma once

#include <QString>

namespace qdr615app {

// Probes the port as the device library opens it (without linking the library); empty when the
// port opens now and the reason is not known.
QString ConnectFailureReason(const QString &port);

}  // namespace qdr615app
