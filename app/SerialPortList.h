// The names the port box offers: "COM1" to "COM4", then the serial devices present.
#pragma once

#include <QString>
#include <QStringList>

namespace qdr615app {

// Devices are looked up under `devRoot` (normally "/dev"): serial/by-id/*, ttyUSB*, ttyACM*,
// each group in name order.
QStringList SerialPortChoices(const QString &devRoot = QStringLiteral("/dev"));

}  // namespace qdr615app
