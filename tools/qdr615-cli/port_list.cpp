#include "port_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <string>

#include "serialport/port_name.h"

namespace qdr615cli {
namespace {

QString ReadLine(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readLine()).trimmed();
}

// What sysfs tells about a tty: the USB interface, else product and maker,
// looked up from the device upwards; the driver's name as the last resort.
QString SysfsDescription(const QString &sys_tty, const QString &tty) {
    const QString device = QFileInfo(sys_tty + "/" + tty + "/device").canonicalFilePath();
    if (device.isEmpty()) {
        return {};
    }
    QString interface_name;
    QString product;
    QString maker;
    QDir dir(device);
    for (int depth = 0; depth < 4 && product.isEmpty(); ++depth) {
        if (interface_name.isEmpty()) {
            interface_name = ReadLine(dir.filePath("interface"));
        }
        product = ReadLine(dir.filePath("product"));
        maker = ReadLine(dir.filePath("manufacturer"));
        if (!dir.cdUp()) {
            break;
        }
    }
    QStringList parts;
    for (const QString &part : {maker, product, interface_name}) {
        if (!part.isEmpty() && !parts.contains(part)) {
            parts << part;
        }
    }
    if (parts.isEmpty()) {
        const QString driver = QFileInfo(device + "/driver").canonicalFilePath();
        if (!driver.isEmpty()) {
            parts << QFileInfo(driver).fileName();
        }
    }
    return parts.join(' ');
}

void AddDevices(std::vector<PortEntry> &ports, const PortRoots &roots, const QString &pattern) {
    QDir dev(roots.dev);
    const QStringList names =
        dev.entryList({pattern}, QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        ports.push_back({dev.filePath(name), SysfsDescription(roots.sys_tty, name)});
    }
}

}  // namespace

PortRoots SystemPortRoots() {
    PortRoots roots;
    const std::string config = user_config_home();
    if (!config.empty()) {
        roots.com_links = QString::fromStdString(config) + "/qdr615/ports";
    }
    return roots;
}

std::vector<PortEntry> ListPorts(const PortRoots &roots) {
    std::vector<PortEntry> ports;

    // COMn links: a simulator's counts only while its lock is held; one
    // without a lock file is the user's own map and always counts.
    // The names the device library resolves: n >= 1 without leading zeros, at
    // most ten digits; anything longer is no COM name there, so none here.
    static const QRegularExpression com_link(QStringLiteral("^com([1-9][0-9]{0,9})$"));
    // Without a folder there are none (an empty path would be the current folder).
    const QFileInfoList links =
        roots.com_links.isEmpty()
            ? QFileInfoList()
            : QDir(roots.com_links)
                  .entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    std::vector<std::pair<qulonglong, PortEntry>> coms;
    for (const QFileInfo &entry : links) {
        const QRegularExpressionMatch match = com_link.match(entry.fileName());
        if (!match.hasMatch()) {
            continue;
        }
        QString description;
        switch (com_link_owner_of(QFile::encodeName(entry.filePath()).toStdString())) {
            case com_link_owner::gone_simulator:
                continue;
            case com_link_owner::simulator:
                description = QStringLiteral("simulator");
                break;
            case com_link_owner::user:
                description = QStringLiteral("link to ") + entry.symLinkTarget();
                break;
        }
        bool ok = false;
        const qulonglong n = match.captured(1).toULongLong(&ok);
        if (!ok) {
            continue;
        }
        coms.push_back({n, {QStringLiteral("COM%1").arg(n), description}});
    }
    std::sort(coms.begin(), coms.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &[n, entry] : coms) {
        ports.push_back(std::move(entry));
    }

    // Stable names of USB adapters: the name is the description.
    QDir by_id(roots.dev + "/serial/by-id");
    for (const QFileInfo &entry :
         by_id.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString tty = QFileInfo(entry.symLinkTarget()).fileName();
        QString description = SysfsDescription(roots.sys_tty, tty);
        if (!tty.isEmpty()) {
            description = description.isEmpty() ? tty : description + " (" + tty + ")";
        }
        ports.push_back({entry.filePath(), description});
    }
    AddDevices(ports, roots, QStringLiteral("ttyUSB*"));
    AddDevices(ports, roots, QStringLiteral("ttyACM*"));
    return ports;
}

}  // namespace qdr615cli
