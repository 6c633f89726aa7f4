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
#include <mutex>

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

constexpr int kTraceFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

// The descriptor when what it opened is a regular file, else -1 (closed).
int regular_only(int fd, struct stat *st) {
    if (fd >= 0 && (fstat(fd, st) != 0 || !S_ISREG(st->st_mode))) {
        close(fd);
        return -1;
    }
    return fd;
}

// Past the limit the file becomes the previous one and a new file starts.
// Only one thread moves files, and only the file it measured.
int start_new_file(int fd, const char *file, const struct stat &measured, struct stat *st) {
    static std::mutex moving;
    {
        std::lock_guard guard(moving);
        struct stat now;
        if (lstat(file, &now) == 0 && now.st_dev == measured.st_dev &&
            now.st_ino == measured.st_ino) {
            char previous[PATH_MAX];
            const int n = std::snprintf(previous, sizeof previous, "%s.1", file);
            if (n > 0 && static_cast<size_t>(n) < sizeof previous)
                rename(file, previous);
        }
    }
    close(fd);
    return regular_only(open(file, kTraceFlags, 0600), st);
}

int open_trace(char (&folder)[PATH_MAX], uint64_t limit) {
    char file[PATH_MAX];
    const int n = std::snprintf(file, sizeof file, "%s/qdr615dbg.log", folder);
    if (n < 0 || static_cast<size_t>(n) >= sizeof file)
        return -1;
    int fd = open(file, kTraceFlags, 0600);
    if (fd < 0 && errno == ENOENT) {
        make_folders(folder);
        fd = open(file, kTraceFlags, 0600);
    }
    struct stat st;
    fd = regular_only(fd, &st);
    if (fd >= 0 && static_cast<uint64_t>(st.st_size) >= limit)
        fd = start_new_file(fd, file, st, &st);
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
    debug_trace_limited(format, name, kTraceLimitBytes);
}

void debug_trace_limited(const char *format, const char *name, uint64_t limit_bytes) {
    char folder[PATH_MAX];
    if (!trace_folder(folder))
        return;
    const int fd = open_trace(folder, limit_bytes);
    if (fd < 0)
        return;
    char line[256];
    const size_t length = format_line(line, format, name);
    // One write per line: O_APPEND keeps lines of two threads whole.
    ssize_t ignored = write(fd, line, length);
    (void)ignored;
    close(fd);
}
