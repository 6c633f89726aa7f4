// The device library's operating-system calls on Linux and other POSIX
// systems: a terminal descriptor per port, an eventfd per stop event.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "os.h"
#include "serialport/port_name.h"
#include "xdg/base_dirs.h"

namespace qdr615::os {

namespace {

int fd_of(native object) {
    return static_cast<int>(object);
}

// --- Port line settings ----------------------------------------------------

struct rate {
    int32_t baud;
    speed_t speed;
};

constexpr rate kRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

bool speed_for(int32_t baud, speed_t *speed) {
    for (const rate &r : kRates) {
        if (r.baud == baud) {
            *speed = r.speed;
            return true;
        }
    }
    return false;
}

// Raw 8N1 at 57600 baud, VMIN 1 VTIME 0, receiver on, modem status ignored,
// no flow control, no hang-up on close.
bool apply_line_settings(int fd) {
    termios tio;
    if (tcgetattr(fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, B57600) != 0 || cfsetospeed(&tio, B57600) != 0)
        return false;
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// DTR off, RTS on. A device without modem lines (a pseudo-terminal) answers
// ENOTTY; that skips only this step.
bool apply_modem_lines(int fd) {
    int dtr = TIOCM_DTR;
    if (ioctl(fd, TIOCMBIC, &dtr) != 0)
        return errno == ENOTTY;
    int rts = TIOCM_RTS;
    if (ioctl(fd, TIOCMBIS, &rts) != 0)
        return errno == ENOTTY;
    return true;
}

// Closes a descriptor that failed half way, keeping the first errno.
native fail_and_close(int fd, bool exclusive) {
    const int saved = errno;
    if (exclusive)
        ioctl(fd, TIOCNXCL);
    close(fd);
    errno = saved;
    return kNone;
}

}  // namespace

// --- Port --------------------------------------------------------------------

native port_open(const char *name) {
    if (name == nullptr) {
        errno = ENOENT;
        return kNone;
    }
    const std::string path = resolve_port_path(name, user_config_home());
    // Non-blocking so that opening never waits for carrier, and kept so: a
    // read that finds nothing never waits where a stop cannot reach it.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return kNone;
    if (!isatty(fd)) {
        errno = ENOTTY;
        return fail_and_close(fd, false);
    }
    // The lock refuses a second record or program; TIOCEXCL refuses plain
    // opens by anyone but root.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail_and_close(fd, false);
    if (ioctl(fd, TIOCEXCL) != 0)
        return fail_and_close(fd, false);
    if (!apply_line_settings(fd) || !apply_modem_lines(fd))
        return fail_and_close(fd, true);
    return fd;
}

bool port_close(native port) {
    // The exclusive flag outlives this descriptor while any other is open.
    ioctl(fd_of(port), TIOCNXCL);
    return close(fd_of(port)) == 0;
}

native port_duplicate(native port) {
    const int fd = fcntl(fd_of(port), F_DUPFD_CLOEXEC, 0);
    return fd >= 0 ? fd : kNone;
}

void port_release_duplicate(native duplicate) {
    close(fd_of(duplicate));
}

bool port_set_baud(native port, int32_t baud) {
    speed_t speed;
    if (!speed_for(baud, &speed))
        return false;
    termios tio;
    if (tcgetattr(fd_of(port), &tio) != 0)
        return false;
    if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0)
        return false;
    return tcsetattr(fd_of(port), TCSANOW, &tio) == 0;
}

write_result port_write(native port, const uint8_t *bytes, size_t count, int timeout_ms,
                        size_t *written) {
    using clock = std::chrono::steady_clock;
    const int fd = fd_of(port);
    const clock::time_point deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    size_t &done = *written;
    done = 0;
    while (done < count) {
        const ssize_t n = write(fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return write_result::failed;
        // Full: wait for room, but never longer than the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() <= 0) {
            errno = ETIMEDOUT;
            return write_result::timed_out;
        }
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            return write_result::failed;
    }
    return write_result::written;
}

// --- Stop event --------------------------------------------------------------

native event_create() {
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd >= 0 ? fd : kNone;
}

bool event_signal(native event) {
    const uint64_t one = 1;
    // EAGAIN only when the counter is saturated, which is still signalled.
    return write(fd_of(event), &one, sizeof one) == sizeof one || errno == EAGAIN;
}

bool event_reset(native event) {
    uint64_t count = 0;
    // Reading zeroes the counter; EAGAIN means it was not signalled.
    return read(fd_of(event), &count, sizeof count) == sizeof count || errno == EAGAIN;
}

bool event_close(native event) {
    return close(fd_of(event)) == 0;
}

// --- Reader ------------------------------------------------------------------

struct port_reader {
    int port;
    int stop;
    // The link went away while a chunk was being read: the chunk is handed
    // on first, the loss on the next call.
    bool lost = false;
};

port_reader *reader_open(native port, native stop_event) {
    if (port == kNone || stop_event == kNone)
        return nullptr;
    return new (std::nothrow) port_reader{fd_of(port), fd_of(stop_event)};
}

void reader_close(port_reader *reader) {
    delete reader;
}

namespace {

enum class read_some_result { data, nothing, lost };

read_some_result read_some(int fd, uint8_t *into, size_t room, size_t *got) {
    const ssize_t n = read(fd, into, room);
    if (n > 0) {
        *got += static_cast<size_t>(n);
        return read_some_result::data;
    }
    // The port is non-blocking: another reader of the same terminal may have
    // taken what poll announced, which is "no data yet", not a lost link.
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return read_some_result::nothing;
    return read_some_result::lost;  // end of file, EIO or any other failure
}

// Reads one chunk: what is there now, then whatever follows within the gap,
// up to room bytes. Sets *lost when the link went away meanwhile.
size_t read_chunk(int fd, uint8_t *chunk, size_t room, bool *lost) {
    size_t got = 0;
    if (read_some(fd, chunk, room, &got) == read_some_result::lost) {
        *lost = true;
        return got;
    }
    while (got > 0 && got < room) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kReaderGapMs) != 1 || (p.revents & POLLIN) == 0)
            break;
        const read_some_result r = read_some(fd, chunk + got, room - got, &got);
        if (r == read_some_result::lost) {
            *lost = true;
            break;
        }
        if (r == read_some_result::nothing)
            break;
    }
    return got;
}

}  // namespace

read_result reader_next(port_reader *reader, uint8_t *chunk, size_t room, size_t *got) {
    *got = 0;
    for (;;) {
        if (reader->lost)
            return read_result::lost;
        pollfd fds[2] = {{reader->stop, POLLIN, 0}, {reader->port, POLLIN, 0}};
        const int ready = poll(fds, 2, kReaderIdleWaitMs);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return read_result::lost;
        }
        if (ready == 0)
            continue;
        // Stop first: once disconnect asked, nothing more is handed on.
        if (fds[0].revents != 0)
            return read_result::stopped;
        if ((fds[1].revents & POLLIN) == 0)
            return read_result::lost;  // hang-up, error or closed
        *got = read_chunk(reader->port, chunk, room, &reader->lost);
        if (*got > 0)
            return read_result::data;
    }
}

// --- Stream page -------------------------------------------------------------

void *page_alloc(uint32_t *size) {
    const long page = sysconf(_SC_PAGESIZE);
    // The size is known even when the memory is not (see qdr615_shutdown).
    *size = page > 0 ? static_cast<uint32_t>(page) : 0;
    if (page <= 0)
        return nullptr;
    void *memory = mmap(nullptr, static_cast<size_t>(page), PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

void page_free(void *page, uint32_t size) {
    munmap(page, size);
}

// --- Trace file --------------------------------------------------------------
// ${XDG_STATE_HOME:-~/.local/state}/qdr615/qdr615dbg.log. Runs on the reader
// thread for every echo, so the paths are built on the stack and nothing is
// allocated.

namespace {

// The trace folder, or false when the user has no state folder or it is too long.
bool trace_folder(char (&folder)[PATH_MAX]) {
    char state[PATH_MAX];
    if (!qdr615::xdg::user_dir(qdr615::xdg::base_dir::state, state))
        return false;
    const int n = std::snprintf(folder, sizeof folder, "%s/qdr615", state);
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

// Only a regular file is written, and opening never blocks (a FIFO in its
// place is left alone).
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
// Only one thread moves files, and only the file it measured. When it cannot
// be moved (a folder named like the previous file, say), it starts again
// empty: the trace never grows past its limit.
int start_new_file(int fd, const char *file, const struct stat &measured, struct stat *st) {
    static std::mutex moving;
    {
        std::lock_guard guard(moving);
        struct stat now;
        if (lstat(file, &now) == 0 && now.st_dev == measured.st_dev &&
            now.st_ino == measured.st_ino) {
            char previous[PATH_MAX];
            const int n = std::snprintf(previous, sizeof previous, "%s.1", file);
            if (n <= 0 || static_cast<size_t>(n) >= sizeof previous ||
                rename(file, previous) != 0) {
                if (ftruncate(fd, 0) != 0) {
                    close(fd);
                    return -1;
                }
                return regular_only(fd, st);
            }
        }
    }
    close(fd);
    return regular_only(open(file, kTraceFlags, 0600), st);
}

int open_trace(char (&folder)[PATH_MAX], uint64_t limit, struct stat &st) {
    char file[PATH_MAX];
    const int n = std::snprintf(file, sizeof file, "%s/qdr615dbg.log", folder);
    if (n < 0 || static_cast<size_t>(n) >= sizeof file)
        return -1;
    int fd = open(file, kTraceFlags, 0600);
    if (fd < 0 && errno == ENOENT) {
        make_folders(folder);
        fd = open(file, kTraceFlags, 0600);
    }
    fd = regular_only(fd, &st);
    if (fd >= 0 && static_cast<uint64_t>(st.st_size) >= limit)
        fd = start_new_file(fd, file, st, &st);
    if (fd >= 0 && static_cast<uint64_t>(st.st_size) >= limit) {
        close(fd);  // still full: no line rather than a file past the limit
        return -1;
    }
    return fd;
}

}  // namespace

void trace_append(const char *line, size_t length, uint64_t limit_bytes) {
    char folder[PATH_MAX];
    if (!trace_folder(folder))
        return;
    struct stat st;
    const int fd = open_trace(folder, limit_bytes, st);
    if (fd < 0)
        return;
    // A file-size limit of the process: the line is left out rather than cut,
    // and the signal the limit raises (which would end the host) is held and
    // taken back should another writer have made the file grow meanwhile.
    rlimit size_limit{};
    if (getrlimit(RLIMIT_FSIZE, &size_limit) == 0 && size_limit.rlim_cur != RLIM_INFINITY &&
        static_cast<uint64_t>(st.st_size) + length > size_limit.rlim_cur) {
        close(fd);
        return;
    }
    sigset_t held, before;
    sigemptyset(&held);
    sigaddset(&held, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &held, &before);
    // One write per line: O_APPEND keeps lines of two threads whole.
    [[maybe_unused]] const ssize_t written = write(fd, line, length);
    close(fd);
    sigset_t pending;
    if (!sigismember(&before, SIGXFSZ) && sigpending(&pending) == 0 &&
        sigismember(&pending, SIGXFSZ)) {
        const timespec now{};
        sigtimedwait(&held, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// --- Threads -----------------------------------------------------------------

void thread_join(std::thread &thread) {
    if (thread.joinable())
        thread.join();
}

}  // namespace qdr615::os
