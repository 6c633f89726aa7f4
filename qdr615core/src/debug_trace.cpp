// The trace file: ${XDG_STATE_HOME:-~/.local/state}/qdr615/qdr615dbg.log.
// Runs on the reader thread for every echo, so it builds its paths and the
// line on the stack and allocates nothing.
#include "debug_trace.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The trace folder, or false when there is no usable home or it is too long.
bool trace_folder(char (&folder)[PATH_MAX]) {
    const char *xdg = std::getenv("XDG_STATE_HOME");
    int n = -1;
    if (xdg != nullptr && xdg[0] == '/') {
        n = std::snprintf(folder, sizeof folder, "%s/qdr615", xdg);
    } else {
        const char *home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0')
            return false;
        n = std::snprintf(folder, sizeof folder, "%s/.local/state/qdr615", home);
    }
    return n > 0 && static_cast<size_t>(n) < sizeof folder;
}

// mkdir -p with mode 0700 for every folder it makes.
void make_folders(char *path) {
    for (char *slash = std::strchr(path + 1, '/'); slash != nullptr;
         slash = std::strchr(slash + 1, '/')) {
        *slash = '\0';
        mkdir(path, 0700);
        *slash = '/';
    }
    mkdir(path, 0700);
}

int open_trace(char (&folder)[PATH_MAX]) {
    char file[PATH_MAX];
    const int n = std::snprintf(file, sizeof file, "%s/qdr615dbg.log", folder);
    if (n < 0 || static_cast<size_t>(n) >= sizeof file)
        return -1;
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    int fd = open(file, kFlags, 0600);
    if (fd < 0 && errno == ENOENT) {
        make_folders(folder);
        fd = open(file, kFlags, 0600);
    }
    return fd;
}

// The format with name in place of its %s; the length, cut to the buffer.
size_t format_line(char (&line)[256], const char *format, const char *name) {
    const char *at = std::strstr(format, "%s");
    const int n = at == nullptr
                      ? std::snprintf(line, sizeof line, "%s", format)
                      : std::snprintf(line, sizeof line, "%.*s%s%s", static_cast<int>(at - format),
                                      format, name != nullptr ? name : "", at + 2);
    if (n < 0)
        return 0;
    return static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1;
}

}  // namespace

void debug_trace(const char *format, const char *name) {
    char folder[PATH_MAX];
    if (!trace_folder(folder))
        return;
    const int fd = open_trace(folder);
    if (fd < 0)
        return;
    char line[256];
    const size_t length = format_line(line, format, name);
    // One write per line: O_APPEND keeps lines of two threads whole.
    ssize_t ignored = write(fd, line, length);
    (void)ignored;
    close(fd);
}
