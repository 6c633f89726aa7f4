#include "port_name.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <cstdint>
#include <cstdlib>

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
    const int fd = open((link + ".lock").c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT;
    // Only a shared try: it fails exactly when an owner holds its lock.
    const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);  // releases the try lock if it was granted
    return held;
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

std::string user_config_home() {
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return xdg;
    const char *home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return std::string(home) + "/.config";
    return {};
}
