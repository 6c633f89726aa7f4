// Port listing over a made-up /dev, sysfs and COM link folder.
#include "serialport/port_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "serialport/port_name.h"
#include "test_support/temp_folder.h"

namespace serialport {
namespace {

namespace fs = std::filesystem;

// Parent folders are created first, so callers can name files deep in a made-up tree. A failed
// open records a fatal failure and returns from this helper only, not from the calling test.
void WriteText(const fs::path &path, const std::string &text) {
    fs::create_directories(path.parent_path());
    std::ofstream file(path);
    ASSERT_TRUE(file) << path;
    file << text << "\n";
}

// The error_code overload reports a failure with the link and the system's message instead of
// throwing. The target need not exist, so links to /dev/ttyS4 or to nothing are made as given.
void Link(const fs::path &target, const fs::path &link) {
    std::error_code error;
    fs::create_symlink(target, link, error);
    ASSERT_FALSE(error) << link << ": " << error.message();
}

// All three roots of port_roots point inside one temporary tree, so list_ports sees only made-up
// entries. The ports and dev folders are created here, but sys/class/tty is left to each test.
port_roots RootsUnder(const fs::path &root) {
    port_roots roots;
    roots.com_links = (root / "ports").string();
    roots.dev = (root / "dev").string();
    roots.sys_tty = (root / "sys/class/tty").string();
    fs::create_directories(roots.com_links);
    fs::create_directories(roots.dev);
    return roots;
}

// The expected order is COM names first, then the by-id name, then kernel device names. COM2 (lock
// free) and "notes" (not a COM name) must be left out.
TEST(PortList, ComLinksDevicesAndDescriptions) {
    const test_support::TempFolder root;
    ASSERT_FALSE(root.path().empty());
    const port_roots roots = RootsUnder(root.path());
    fs::create_directories(roots.dev + "/serial/by-id");

    // COM3: a running simulator (lock held); COM2: a simulator gone (lock
    // free); COM10: the user's own link without a lock file.
    const fs::path pts = root.path() / "pts7";
    // A plain file stands in for the terminal. COM3 and COM2 share the target and differ only in
    // whether their lock is held.
    WriteText(pts, "");
    Link(pts, roots.com_links + "/com3");
    WriteText(roots.com_links + "/com3.lock", "");
    Link(pts, roots.com_links + "/com2");
    WriteText(roots.com_links + "/com2.lock", "");
    Link("/dev/ttyS4", roots.com_links + "/com10");
    WriteText(roots.com_links + "/notes", "");
    // This process takes the exclusive flock itself, so the lock is held while list_ports runs. It
    // is released only by the close after listing.
    const int held = ::open((roots.com_links + "/com3.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    // A USB adapter with its product in sysfs, and an ACM device with only a driver.
    WriteText(roots.dev + "/ttyUSB0", "");
    WriteText(roots.dev + "/ttyACM1", "");
    // The stable by-id link is listed on its own, with the product description plus the kernel
    // name in parentheses.
    Link(roots.dev + "/ttyUSB0", roots.dev + "/serial/by-id/usb-Maker_Cable-if00");
    const fs::path usb = root.path() / "sys/devices/usb1/1-1";
    WriteText(usb / "product", "USB Serial Cable");
    WriteText(usb / "manufacturer", "Maker");
    fs::create_directories(usb / "1-1:1.0/ttyUSB0");
    fs::create_directories(roots.sys_tty + "/ttyUSB0");
    // The device link points at the interface folder 1-1:1.0, while product and manufacturer sit
    // one level up at 1-1. The expected "Maker USB Serial Cable" is only found by looking above
    // the interface.
    Link(usb / "1-1:1.0", roots.sys_tty + "/ttyUSB0/device");
    const fs::path acm = root.path() / "sys/devices/acm";
    fs::create_directories(acm / "dev");
    fs::create_directories(root.path() / "sys/bus/drivers/cdc_acm");
    // The ACM device has no product files, only a driver link. The driver's folder name cdc_acm is
    // what its description is expected to be.
    Link(root.path() / "sys/bus/drivers/cdc_acm", acm / "dev/driver");
    fs::create_directories(roots.sys_tty + "/ttyACM1");
    Link(acm / "dev", roots.sys_tty + "/ttyACM1/device");

    const std::vector<port_entry> ports = list_ports(roots);
    ::close(held);

    // Comparing a vector of pairs checks the order of entries as well as their names and
    // descriptions.
    std::vector<std::pair<std::string, std::string>> seen;
    for (const port_entry &p : ports)
        seen.emplace_back(p.name, p.description);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"COM3", "simulator"},
        {"COM10", "link to /dev/ttyS4"},
        {roots.dev + "/serial/by-id/usb-Maker_Cable-if00", "Maker USB Serial Cable (ttyUSB0)"},
        {roots.dev + "/ttyUSB0", "Maker USB Serial Cable"},
        {roots.dev + "/ttyACM1", "cdc_acm"},
    };
    EXPECT_EQ(seen, expected);
}

// com_links is empty here. The current folder is switched to the temporary root and a com1 link is
// placed there, so resolving an empty folder relative to the current folder would list COM1.
TEST(PortList, WithoutALinkFolderNoComNames) {
    const test_support::TempFolder root;
    ASSERT_FALSE(root.path().empty());
    // A COM-like entry in the current folder must not pass for a link.
    const fs::path old_cwd = fs::current_path();
    fs::current_path(root.path());
    Link("/dev/ttyS4", root.path() / "com1");
    port_roots roots;
    roots.com_links.clear();
    roots.dev = (root.path() / "dev").string();
    roots.sys_tty = (root.path() / "sys/class/tty").string();
    const std::vector<port_entry> ports = list_ports(roots);
    // The current folder is restored before the expectation, so a failure does not leave it
    // changed for later tests.
    fs::current_path(old_cwd);
    // gtest evaluates the text after << only when the expectation fails, that is when ports is
    // non-empty, so front() is never called on an empty vector.
    EXPECT_TRUE(ports.empty()) << ports.front().name;
}

// The list and the library (which resolves COM names when it opens a port) apply one rule to a
// simulator's lock file, and the list only reads the kernel's lock table: every case lists a
// link exactly when the library would open it.
TEST(PortList, TheListAndTheLibraryJudgeEveryLockFileAlike) {
    const test_support::TempFolder root;
    ASSERT_FALSE(root.path().empty());
    const std::string config = root.path().string();
    port_roots roots;
    // The links go under config + "/qdr615/ports", and the test relies on resolve_port_path, given
    // config, looking in that same folder.
    roots.com_links = config + "/qdr615/ports";
    roots.dev = (root.path() / "dev").string();
    roots.sys_tty = (root.path() / "sys/class/tty").string();
    fs::create_directories(roots.com_links);
    const fs::path held_file = root.path() / "held.lock";
    WriteText(held_file, "");
    // This open holds held.lock exclusively for the whole loop. Lock files made from it in the
    // cases share its inode, so they show as held.
    const int holder = ::open(held_file.c_str(), O_RDWR | O_CLOEXEC);  // as a simulator
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    const fs::path shared_file = root.path() / "shared.lock";
    WriteText(shared_file, "");
    // A read-only open is enough for a shared flock. It checks that a shared lock also counts as a
    // running simulator.
    const int sharer = ::open(shared_file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(sharer, 0);
    ASSERT_EQ(::flock(sharer, LOCK_SH | LOCK_NB), 0);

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
    // Each case adds a fresh COMn and earlier links stay, so the entry for this case is looked up
    // by name.
    int n = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = "COM" + std::to_string(n);
        const std::string link = roots.com_links + "/com" + std::to_string(n++);
        Link("/dev/ttyS4", link);
        const std::string lock_file = link + ".lock";
        switch (c.state) {
            case lock::none:
                break;
            case lock::free:
                WriteText(lock_file, "");
                break;
            // A hard link is the same inode as held_file, so the flock this process holds on it is
            // seen through the lock's own name.
            case lock::held:
                // the held file itself under the lock's name
                ASSERT_EQ(::link(held_file.c_str(), lock_file.c_str()), 0);
                break;
            case lock::link_to_held:
                // A symbolic link to the held file. Following it reaches the held inode, and it is
                // expected to count as held.
                Link(held_file, lock_file);
                break;
            case lock::held_shared:
                ASSERT_EQ(::link(shared_file.c_str(), lock_file.c_str()), 0);
                break;
            case lock::dangling:
                // The link points at a path never created. Like a free lock, it must be neither
                // listed nor opened.
                Link(root.path() / "gone", lock_file);
                break;
        }
        // Judging by the expectations, resolve_port_path gives the link path when it would open
        // the port, and "" otherwise.
        const std::string opened = resolve_port_path(name, config);
        const std::vector<port_entry> ports = list_ports(roots);
        const auto listed = std::find_if(ports.begin(), ports.end(),
                                         [&](const port_entry &p) { return p.name == name; });
        if (c.listed == nullptr) {
            EXPECT_TRUE(listed == ports.end()) << "listed, but the library would not open it";
            EXPECT_EQ(opened, "");
        } else {
            ASSERT_TRUE(listed != ports.end()) << "not listed, but the library would open it";
            EXPECT_EQ(listed->description, c.listed);
            EXPECT_EQ(opened, link);
        }
    }
    ::close(holder);
    ::close(sharer);
}

// Only names the device library resolves are listed, with their number as it is; a link's
// target is told as it is, byte for byte, relative ones from the link's folder.
TEST(PortList, ComNumbersInRangeAndNamesOnOneLine) {
    const test_support::TempFolder root;
    ASSERT_FALSE(root.path().empty());
    const port_roots roots = RootsUnder(root.path());
    // Only com4294967297 and com9999999999 are expected out of this set. 4294967297 is 2^32 + 1,
    // and it must stay as written rather than wrap. A leading zero, zero, signs, trailing letters,
    // the 20-digit number and the upper-case COM5 are all left out.
    for (const char *name : {"com4294967297", "com9999999999", "com99999999999", "com01", "com0",
                             "com18446744073709551617", "com-1", "com+2", "com2x", "COM5"}) {
        Link("/dev/ttyS4", roots.com_links + "/" + name);
    }
    // The target holds a newline, a tab, a backslash and a fake "COM9". The description keeps it
    // byte for byte, and no COM9 entry may appear.
    Link("/tmp/a\nCOM9\tfake\\", roots.com_links + "/com3");
    // The relative target is read from the ports folder: root/ports/../dev/./ttyUSB3 is expected
    // as root/dev/ttyUSB3, with no ".." or "." left.
    Link("../dev/./ttyUSB3", roots.com_links + "/com6");

    std::vector<std::pair<std::string, std::string>> seen;
    for (const port_entry &port : list_ports(roots))
        seen.emplace_back(port.name, port.description);
    // COM names come in numeric order: 3 < 6 < 4294967297 < 9999999999. As plain text,
    // "COM4294967297" would sort before "COM6".
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"COM3", "link to /tmp/a\nCOM9\tfake\\"},
        {"COM6", "link to " + (root.path() / "dev/ttyUSB3").string()},
        {"COM4294967297", "link to /dev/ttyS4"},
        {"COM9999999999", "link to /dev/ttyS4"},
    };
    EXPECT_EQ(seen, expected);
}

// Devices by kind, in name order; a folder of such a name is no device.
TEST(PortList, UsbThenAcmDevicesInNameOrder) {
    const test_support::TempFolder root;
    ASSERT_FALSE(root.path().empty());
    const port_roots roots = RootsUnder(root.path());
    // ttyS0, tty0 and null are regular files too, but only the ttyUSB and ttyACM names are
    // expected in the list.
    for (const char *name : {"ttyACM0", "ttyUSB10", "ttyUSB2", "ttyS0", "tty0", "null"})
        WriteText(roots.dev + "/" + name, "");
    fs::create_directories(roots.dev + "/ttyUSB9");

    std::vector<std::string> names;
    for (const port_entry &port : list_ports(roots))
        names.push_back(port.name);
    // Within a kind the order is plain text, so ttyUSB10 comes before ttyUSB2, unlike the numeric
    // COM order. The folder ttyUSB9 is absent.
    const std::vector<std::string> expected = {roots.dev + "/ttyUSB10", roots.dev + "/ttyUSB2",
                                               roots.dev + "/ttyACM0"};
    EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace serialport
