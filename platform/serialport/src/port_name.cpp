#include "serialport/port_name.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "xdg/base_dirs.h"

namespace {

// The n of a COMn name, or 0 when the name is not one.
uint64_t com_number(const std::string &name) {
    if (name.size() < 4 || name.size() > 13)
        return 0;  // keeps n well within 64 bits
    for (size_t i = 0; i < 3; ++i) {
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i])
            return 0;
    }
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

// A link with a lock file beside it belongs to a simulator and counts only
// while that simulator runs, that is while it holds the lock (flock). A link
// without one is the user's own port map.
bool link_usable(const std::string &link) {
    const std::string lock = link + ".lock";
    struct stat st;
    if (lstat(lock.c_str(), &st) != 0)
        return errno == ENOENT;
    return lock_file_is_held(lock);
}

}  // namespace

std::string resolve_port_path(const std::string &name, const std::string &config_home) {
    const uint64_t n = com_number(name);
    if (n == 0)
        return name;
    if (!config_home.empty()) {
        const std::string link = config_home + "/qdr615/ports/com" + std::to_string(n);
        struct stat st;
        // The entry itself counts: a dangling link fails the open instead of
        // quietly falling back to a real serial port.
        if (lstat(link.c_str(), &st) == 0)
            return link_usable(link) ? link : std::string();
    }
    return "/dev/ttyS" + std::to_string(n - 1);
}

bool lock_file_is_held(const std::string &path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    std::ifstream locks("/proc/locks");
    if (!locks)
        return true;
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"; waiters carry "->".
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string id, kind, mode, access, pid, file;
        fields >> id >> kind;
        if (kind == "->")
            continue;
        fields >> mode >> access >> pid >> file;
        unsigned major_id = 0, minor_id = 0;
        unsigned long long inode = 0;
        if (std::sscanf(file.c_str(), "%x:%x:%llu", &major_id, &minor_id, &inode) != 3)
            continue;
        if (inode == st.st_ino && major_id == major(st.st_dev) && minor_id == minor(st.st_dev))
            return true;
    }
    return false;
}

std::string user_config_home() {
    return qdr615::xdg::user_dir(qdr615::xdg::base_dir::config);
}
