#include "ConnectFailure.h"

#include "serialport/open_failure.h"

namespace qdr615app {

QString ConnectFailureReason(const QString &port) {
    return QString::fromStdString(serialport::describe_open_failure(port.toStdString()));
}

}  // namespace qdr615app
