// The trace file: ${XDG_STATE_HOME:-~/.local/state}/qdr615/qdr615dbg.log.
#include "debug_trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

std::string state_home() {
    const char *xdg = std::getenv("XDG_STATE_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return xdg;
    const char *home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return std::string(home) + "/.local/state";
    return {};
}

// mkdir -p with mode 0700 for every folder it makes.
void make_folders(const std::string &path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
    }
    mkdir(path.c_str(), 0700);
}

int open_trace(const std::string &folder) {
    const std::string file = folder + "/qdr615dbg.log";
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    int fd = open(file.c_str(), kFlags, 0600);
    if (fd < 0 && errno == ENOENT) {
        make_folders(folder);
        fd = open(file.c_str(), kFlags, 0600);
    }
    return fd;
}

// The format with name in place of its %s.
std::string format_line(const char *format, const char *name) {
    std::string line(format);
    const size_t at = line.find("%s");
    if (at != std::string::npos)
        line.replace(at, 2, name != nullptr ? name : "");
    return line;
}

}  // namespace

void debug_trace(const char *format, const char *name) {
    const std::string home = state_home();
    if (home.empty())
        return;
    const int fd = open_trace(home + "/qdr615");
    if (fd < 0)
        return;
    const std::string line = format_line(format, name);
    // One write per line: O_APPEND keeps lines of two threads whole.
    ssize_t ignored = write(fd, line.data(), line.size());
    (void)ignored;
    close(fd);
}
