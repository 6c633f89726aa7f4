/*
 * Turns a port name into the path to open and tells whether a simulator behind a COM link is still
 * running. resolve_port_path maps a COMn name to the entry comN in the user's ports folder when
 * that entry exists, else to /dev/ttyS(n-1); any other name passes through unchanged. A link with
 * a sibling ".lock" file counts only while some process holds a lock on that file. That process is
 * found by matching the file's device and inode against the kernel's /proc/locks list.
 * com_link_owner_of sorts links on this, and lock_file_is_held wraps lock_holder.
 */
#include "serialport/port_name.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "lock_list.h"
#include "xdg/base_dirs.h"

namespace {

// The n of a COMn name, or 0 when the name is not one.
uint64_t com_number(const std::string &name) {
    if (name.size() < 4 || name.size() > 13)
        return 0;  // keeps n well within 64 bits
    for (size_t i = 0; i < 3; ++i) {
        // Each letter is compared after toupper against "COM", so "com3" and "Com3" count as well.
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i])
            return 0;
    }
    // A leading zero is refused, so the digits always equal std::to_string(n), the spelling the
    // link name is built from.
    if (name[3] == '0')
        return 0;
    uint64_t n = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return 0;
        n = n * 10 + static_cast<uint64_t>(name[i] - '0');
    }
    return n;
}

}  // namespace

std::string resolve_port_path(const std::string &name, const std::string &config_home) {
    const uint64_t n = com_number(name);
    // An empty name is no COM name either, so it comes back empty.
    if (n == 0)
        return name;
    // Without a config home no link is looked up, and COMn goes straight to the serial device.
    if (!config_home.empty()) {
        const std::string link = config_home + "/qdr615/ports/com" + std::to_string(n);
        struct stat st;
        // The entry itself counts: a dangling link fails the open instead of
        // quietly falling back to a real serial port.
        if (lstat(link.c_str(), &st) == 0)
            return com_link_owner_of(link) != com_link_owner::gone_simulator ? link : std::string();
    }
    // n counts from 1 and ttyS from 0: COM4 gives /dev/ttyS3.
    return "/dev/ttyS" + std::to_string(n - 1);
}

namespace serialport {

long lock_holder(const std::string &path) {
    struct stat st;
    // stat follows links, so a lock path that is a link is matched by its target's device and
    // inode. A missing file gives 0, the same as a lock nobody holds.
    if (stat(path.c_str(), &st) != 0)
        return 0;
    std::ifstream locks("/proc/locks");
    if (!locks)
        return -1;
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"; waiters carry "->".
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string id, kind, mode, access, file;
        long pid = 0;
        fields >> id >> kind;
        if (kind == "->")
            continue;
        fields >> mode >> access >> pid >> file;
        unsigned major_id = 0, minor_id = 0;
        unsigned long long inode = 0;
        if (std::sscanf(file.c_str(), "%x:%x:%llu", &major_id, &minor_id, &inode) != 3)
            continue;
        if (inode == st.st_ino && major_id == major(st.st_dev) && minor_id == minor(st.st_dev))
            return pid > 0 ? pid : kUnnamedHolder;
    }
    return 0;
}

}  // namespace serialport

bool lock_file_is_held(const std::string &path) {
    // Every nonzero result counts as held, kUnreadable included, so when /proc/locks cannot be
    // read a simulator's link stays usable.
    return serialport::lock_holder(path) != 0;
}

com_link_owner com_link_owner_of(const std::string &link) {
    const std::string lock = link + ".lock";
    struct stat st;
    // Only ENOENT means there is no lock file. Any other lstat error makes the link count as a
    // gone simulator.
    if (lstat(lock.c_str(), &st) != 0)
        return errno == ENOENT ? com_link_owner::user : com_link_owner::gone_simulator;
    return lock_file_is_held(lock) ? com_link_owner::simulator : com_link_owner::gone_simulator;
}

std::string user_config_home() {
    return qdr615::xdg::user_dir(qdr615::xdg::base_dir::config);
}
