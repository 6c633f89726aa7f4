#include "serialport/port_identity.h"

#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "lock_list.h"
#include "serialport/port_name.h"

namespace serialport {
namespace {

// The process's start time in clock ticks after boot, so that a process id handed out again
// names another process; empty when the process is gone.
std::string start_time(long pid) {
    std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat_file, text))
        return {};
    // "pid (name) state ppid ...": the name may hold anything, so count after its last ')'.
    const size_t end = text.rfind(')');
    if (end == std::string::npos)
        return {};
    std::istringstream fields(text.substr(end + 1));
    std::string field;
    for (int n = 3; n <= 22 && (fields >> field); ++n) {
        if (n == 22)
            return field;
    }
    return {};
}

// The simulator that holds the link's lock: its process id and start time.
port_identity simulator_identity(const std::string &link) {
    const long pid = lock_holder(link + ".lock");
    if (pid <= 0)
        return {};
    const std::string started = start_time(pid);
    if (started.empty())
        return {};
    return {port_identity::kind::simulator, std::to_string(pid) + " " + started};
}

// The folder part of a path ("." for a bare name).
std::string folder_of(const std::string &path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A stable name: a link in a serial/by-id folder names one adapter (maker, product, serial
// number), whichever device node it points at today.
bool stable_name(const std::string &path) {
    return folder_of(path).ends_with("/serial/by-id");
}

// The first stable name on the chain of links from path, or empty.
std::string stable_name_on_chain(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        if (stable_name(path))
            return path;
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n <= 0)
            return {};
        target[n] = '\0';
        path = target[0] == '/' ? std::string(target) : folder_of(path) + "/" + target;
    }
    return {};
}

std::string first_line(const std::string &path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// Pseudo-terminal ends that programs open: Unix 98 (136-143) and the old BSD ones (3).
bool pseudo_terminal(unsigned major_id) {
    return (major_id >= 136 && major_id <= 143) || major_id == 3;
}

// A serial device by its number and its place in sysfs (the bus path of a USB adapter), with
// the serial number of the nearest device above it that has one.
port_identity device_identity(dev_t device, const std::string &sys_root) {
    const std::string number = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::string key = number;
    char *place = realpath((sys_root + "/dev/char/" + number).c_str(), nullptr);
    if (place != nullptr) {
        std::string folder = place;
        std::free(place);
        key += " " + folder;
        for (int up = 0; up < 8 && folder.size() > sys_root.size(); ++up) {
            const std::string serial = first_line(folder + "/serial");
            if (!serial.empty()) {
                key += " " + serial;
                break;
            }
            folder = folder_of(folder);
        }
    }
    return {port_identity::kind::device, key};
}

}  // namespace

port_identity identify_port(const std::string &name, const std::string &config_home,
                            const std::string &sys_root) {
    const std::string path = resolve_port_path(name, config_home);
    if (path.empty())
        return {};
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
        com_link_owner_of(path) == com_link_owner::simulator && path != name) {
        return simulator_identity(path);
    }
    const std::string stable = stable_name_on_chain(path);
    if (!stable.empty())
        return {port_identity::kind::device, stable};
    if (stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode) || pseudo_terminal(major(st.st_rdev)))
        return {};
    return device_identity(st.st_rdev, sys_root);
}

}  // namespace serialport
