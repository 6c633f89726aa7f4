#include "SerialPortList.h"

#include <QDir>

namespace qdr615app {

namespace {

QStringList Entries(const QString &folder, const QStringList &patterns) {
    QDir dir(folder);
    // System entries: device nodes are neither files nor folders to QDir.
    const QStringList names =
        dir.entryList(patterns, QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QStringList paths;
    for (const QString &name : names)
        paths << dir.filePath(name);
    return paths;
}

}  // namespace

QStringList SerialPortChoices(const QString &devRoot) {
    QStringList choices{"COM1", "COM2", "COM3", "COM4"};
    choices << Entries(devRoot + "/serial/by-id", {"*"});
    choices << Entries(devRoot, {"ttyUSB*"});
    choices << Entries(devRoot, {"ttyACM*"});
    return choices;
}

}  // namespace qdr615app
