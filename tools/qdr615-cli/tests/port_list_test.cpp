// Port listing over a made-up /dev, sysfs and COM link folder.
#include "port_list.h"

#include "cli_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <string>

#include "serialport/port_name.h"

namespace qdr615cli {
namespace {

// Makes any missing parent folders first, so a deep sysfs-like path can be written in one call;
// the expected descriptions show that the trailing newline never reaches them.
void WriteText(const QString &path, const QByteArray &text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed ASSERT here returns only from this helper, so the calling test keeps running after
    // it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text + "\n");
}

TEST(PortList, ComLinksDevicesAndDescriptions) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // All three lookup folders point into the temporary tree, so the machine's own /dev, sysfs and
    // COM links never enter the result.
    PortRoots roots;
    roots.com_links = root.filePath("ports");
    roots.dev = root.filePath("dev");
    roots.sys_tty = root.filePath("sys/class/tty");
    QDir().mkpath(roots.com_links);
    QDir().mkpath(roots.dev + "/serial/by-id");

    // COM3: a running simulator (lock held); COM2: a simulator gone (lock
    // free); COM10: the user's own link without a lock file.
    const QString pts = root.filePath("pts7");
    WriteText(pts, "");
    // com3 and com2 link to the same plain file and both have a lock file; only whether that lock
    // is held tells them apart.
    ASSERT_TRUE(QFile::link(pts, roots.com_links + "/com3"));
    WriteText(roots.com_links + "/com3.lock", "");
    ASSERT_TRUE(QFile::link(pts, roots.com_links + "/com2"));
    WriteText(roots.com_links + "/com2.lock", "");
    // com10 has no lock file and points outside the tree; its description quotes the target as
    // written.
    ASSERT_TRUE(QFile::link("/dev/ttyS4", roots.com_links + "/com10"));
    // "notes" is not a COM name and must not appear in the list.
    WriteText(roots.com_links + "/notes", "");
    // The exclusive flock on its own descriptor marks com3.lock as held while ListPorts runs, and
    // it is closed only after the listing. LOCK_NB makes the assert fail at once instead of
    // blocking if anything else holds the lock.
    const int held =
        ::open(QFile::encodeName(roots.com_links + "/com3.lock").constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    // A USB adapter with its product in sysfs, and an ACM device with only a driver.
    WriteText(roots.dev + "/ttyUSB0", "");
    WriteText(roots.dev + "/ttyACM1", "");
    // The by-id link is listed as an entry of its own, described with the product and the device
    // name it resolves to.
    ASSERT_TRUE(
        QFile::link(roots.dev + "/ttyUSB0", roots.dev + "/serial/by-id/usb-Maker_Cable-if00"));
    // product and manufacturer sit in 1-1, one folder above the interface folder 1-1:1.0 that
    // ttyUSB0's device link points to, so the listing must find them there.
    const QString usb = root.filePath("sys/devices/usb1/1-1");
    WriteText(usb + "/product", "USB Serial Cable");
    WriteText(usb + "/manufacturer", "Maker");
    QDir().mkpath(usb + "/1-1:1.0/ttyUSB0");
    QDir().mkpath(roots.sys_tty + "/ttyUSB0");
    ASSERT_TRUE(QFile::link(usb + "/1-1:1.0", roots.sys_tty + "/ttyUSB0/device"));
    // The ACM device folder has only a driver link, so its description falls back to the name of
    // the driver link's target, cdc_acm.
    const QString acm = root.filePath("sys/devices/acm");
    QDir().mkpath(acm + "/dev");
    QDir().mkpath(root.filePath("sys/bus/drivers/cdc_acm"));
    ASSERT_TRUE(QFile::link(root.filePath("sys/bus/drivers/cdc_acm"), acm + "/dev/driver"));
    QDir().mkpath(roots.sys_tty + "/ttyACM1");
    ASSERT_TRUE(QFile::link(acm + "/dev", roots.sys_tty + "/ttyACM1/device"));

    const std::vector<PortEntry> ports = ListPorts(roots);
    ::close(held);

    std::vector<std::pair<QString, QString>> seen;
    for (const PortEntry &p : ports) {
        seen.emplace_back(p.name, p.description);
    }
    // COM names come first in numeric order: COM3 comes before COM10, although "com10" sorts first
    // as text. COM2 is missing because its lock file exists but nobody holds it. After them come
    // the by-id link and then the /dev nodes.
    const std::vector<std::pair<QString, QString>> expected = {
        {"COM3", "simulator"},
        {"COM10", "link to /dev/ttyS4"},
        {roots.dev + "/serial/by-id/usb-Maker_Cable-if00", "Maker USB Serial Cable (ttyUSB0)"},
        {roots.dev + "/ttyUSB0", "Maker USB Serial Cable"},
        {roots.dev + "/ttyACM1", "cdc_acm"},
    };
    // Comparing name and description pairs checks the order and every description in one
    // expectation.
    EXPECT_EQ(seen, expected);
}

TEST(PortList, WithoutALinkFolderNoComNames) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // A COM-like entry in the current folder must not pass for a link.
    const QString old_cwd = QDir::currentPath();
    // With the current folder set to the tree, a lookup of an empty folder path resolved against
    // the current folder would land on the planted com1 link.
    ASSERT_TRUE(QDir::setCurrent(root.path()));
    ASSERT_TRUE(QFile::link("/dev/ttyS4", root.filePath("com1")));
    PortRoots roots;
    // An empty com_links means there is no COM link folder at all, not the current folder.
    roots.com_links.clear();
    roots.dev = root.filePath("dev");
    roots.sys_tty = root.filePath("sys/class/tty");
    const std::vector<PortEntry> ports = ListPorts(roots);
    // The old current folder is restored before any expectation, so a failure cannot leave later
    // tests in the temporary folder.
    QDir::setCurrent(old_cwd);
    // The message names the first entry that should not be there; it is built only when the
    // expectation fails, which means the list is not empty.
    EXPECT_TRUE(ports.empty()) << ports.front().name.toStdString();
}

// The list and the library (which resolves COM names when it opens a port) apply one rule to a
// simulator's lock file, and the list only reads the kernel's lock table: every case lists a
// link exactly when the library would open it.
TEST(PortList, TheListAndTheLibraryJudgeEveryLockFileAlike) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The library gets config, and com_links is set to config/qdr615/ports, so the library and the
    // listing read the same links.
    const QString config = root.path();
    PortRoots roots;
    roots.com_links = config + "/qdr615/ports";
    roots.dev = root.filePath("dev");
    roots.sys_tty = root.filePath("sys/class/tty");
    QDir().mkpath(roots.com_links);
    // held_file stays locked exclusively by holder for the whole test; the cases reach it through
    // a hard link or a symlink.
    const QString held_file = root.filePath("held.lock");
    WriteText(held_file, "");
    const int holder =
        ::open(QFile::encodeName(held_file).constData(), O_RDWR | O_CLOEXEC);  // as a simulator
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    // A shared lock taken through a read-only descriptor, for the case in which a lock held shared
    // still counts as held.
    const QString shared_file = root.filePath("shared.lock");
    WriteText(shared_file, "");
    const int sharer = ::open(QFile::encodeName(shared_file).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(sharer, 0);
    ASSERT_EQ(::flock(sharer, LOCK_SH | LOCK_NB), 0);

    // none: no lock file; free: a lock file that nobody holds; held: the held file under the
    // lock's name; link_to_held: a symlink to the held file; held_shared: the file locked shared;
    // dangling: a symlink to a file that does not exist.
    enum class lock { none, free, held, link_to_held, held_shared, dangling };
    const struct {
        const char *label;
        lock state;
        const char *listed;  // the description, or nullptr when not listed
    } cases[] = {
        {"no lock file: the user's own link", lock::none, "link to /dev/ttyS4"},
        {"a lock nobody holds: the simulator has gone", lock::free, nullptr},
        {"a held lock: a running simulator", lock::held, "simulator"},
        {"a lock file linked to a held one", lock::link_to_held, "simulator"},
        {"a lock held shared", lock::held_shared, "simulator"},
        {"a lock file linked to nothing", lock::dangling, nullptr},
    };
    // n gives each case its own COMn and link. Links from earlier cases stay in the folder, but
    // each case looks its entry up by name.
    int n = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QString name = QStringLiteral("COM%1").arg(n);
        const QString link = roots.com_links + QStringLiteral("/com%1").arg(n++);
        // Every link points to /dev/ttyS4, so only the lock state differs from case to case.
        ASSERT_TRUE(QFile::link("/dev/ttyS4", link));
        const QString lock_file = link + ".lock";
        switch (c.state) {
            case lock::none:
                break;
            case lock::free:
                WriteText(lock_file, "");
                break;
            case lock::held:
                // A hard link shares the inode, so the flock taken through holder shows under the
                // lock's name as well.
                ASSERT_EQ(::link(QFile::encodeName(held_file).constData(),
                                 QFile::encodeName(lock_file).constData()),
                          0);  // the held file itself under the lock's name
                break;
            case lock::link_to_held:
                // A symlink to the held file is listed as a simulator, so the lock check follows
                // symlinks.
                ASSERT_TRUE(QFile::link(held_file, lock_file));
                break;
            case lock::held_shared:
                ASSERT_EQ(::link(QFile::encodeName(shared_file).constData(),
                                 QFile::encodeName(lock_file).constData()),
                          0);
                break;
            case lock::dangling:
                // A symlink to a missing file makes the entry neither listed nor opened.
                ASSERT_TRUE(QFile::link(root.filePath("gone"), lock_file));
                break;
        }
        // resolve_port_path returns an empty string when it would not open the name, and otherwise
        // the link's path, encoded as the file system expects.
        const std::string opened =
            resolve_port_path(name.toStdString(), QFile::encodeName(config).toStdString());
        const std::vector<PortEntry> ports = ListPorts(roots);
        const auto listed = std::find_if(ports.begin(), ports.end(),
                                         [&](const PortEntry &p) { return p.name == name; });
        // A case with no description must be missing from both results; any other case must be in
        // both, with the expected description.
        if (c.listed == nullptr) {
            EXPECT_TRUE(listed == ports.end()) << "listed, but the library would not open it";
            EXPECT_EQ(opened, "");
        } else {
            ASSERT_TRUE(listed != ports.end()) << "not listed, but the library would open it";
            EXPECT_EQ(listed->description, QString(c.listed));
            EXPECT_EQ(opened, QFile::encodeName(link).toStdString());
        }
    }
    ::close(holder);
    ::close(sharer);
}

// Only names the device library resolves are listed, with their number as it is;
// what a link's target holds cannot add a line.
TEST(PortList, ComNumbersInRangeAndNamesOnOneLine) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    PortRoots roots;
    roots.com_links = root.filePath("ports");
    roots.dev = root.filePath("dev");
    roots.sys_tty = root.filePath("sys/class/tty");
    QDir().mkpath(roots.com_links);
    // From this set only COM4294967297 and COM9999999999 are listed, with their digits as written.
    // The 11-digit and 20-digit names, the leading zero, zero, the signs and the trailing letter
    // are all dropped.
    for (const char *name : {"com4294967297", "com9999999999", "com99999999999", "com01", "com0",
                             "com18446744073709551617", "com-1", "com+2", "com2x"}) {
        ASSERT_TRUE(QFile::link("/dev/ttyS4", roots.com_links + "/" + name)) << name;
    }
    // The link target holds a newline, a tab and a backslash.
    ASSERT_TRUE(QFile::link("/tmp/a\nCOM9\tfake\\", roots.com_links + "/com3"));

    std::vector<std::string> lines;
    for (const PortEntry &port : ListPorts(roots)) {
        // PortLine gives the name, a tab, then the description.
        lines.push_back(PortLine(port));
    }
    // The newline, the tab and the backslash in the target become \xHH escapes, so the target
    // stays on its one line and cannot add a COM9 line of its own.
    const std::vector<std::string> expected = {
        "COM3\tlink to /tmp/a\\x0ACOM9\\x09fake\\x5C",
        "COM4294967297\tlink to /dev/ttyS4",
        "COM9999999999\tlink to /dev/ttyS4",
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace qdr615cli
