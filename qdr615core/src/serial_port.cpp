/*
 * Opens a serial terminal device, configures it and writes to it with POSIX calls.
 * serial_port_open resolves the name to a path, opens it non-blocking, rejects anything that is
 * not a terminal, takes an flock and the TIOCEXCL flag, then applies raw line settings and modem
 * lines. Each failure closes through fail_and_close and keeps the errno of the failing step.
 * serial_port_set_baud maps an integer rate to a termios speed, and serial_port_write loops over
 * partial writes, polling for room until one deadline.
 */
#include "serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "serialport/port_name.h"

namespace {

struct rate {
    int32_t baud;
    speed_t speed;
};

// Only these exact rates are accepted; any other value, such as 250000, makes serial_port_set_baud
// return false without touching the terminal.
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

bool apply_line_settings(int fd) {
    termios tio;
    if (tcgetattr(fd, &tio) != 0)
        return false;
    // cfmakeraw leaves stop bits, hardware flow control, hang-up on close, IXOFF and IXANY as they
    // were, so the next two lines clear them explicitly.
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
int fail_and_close(int fd, bool exclusive) {
    // close and the ioctl may overwrite errno, so the cause from the failed step is restored for
    // the caller.
    const int saved = errno;
    if (exclusive)
        ioctl(fd, TIOCNXCL);
    close(fd);
    errno = saved;
    return -1;
}

}  // namespace

int serial_port_open(const char *name) {
    if (name == nullptr) {
        errno = ENOENT;
        return -1;
    }
    const std::string path = resolve_port_path(name, user_config_home());
    // Non-blocking so that opening never waits for carrier, and kept so.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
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
    // From here TIOCEXCL is set, so a failure must clear it again before closing.
    if (!apply_line_settings(fd) || !apply_modem_lines(fd))
        return fail_and_close(fd, true);
    return fd;
}

int serial_port_close(int fd) {
    // The exclusive flag outlives this descriptor while any other is open.
    ioctl(fd, TIOCNXCL);
    return close(fd);
}

bool serial_port_set_baud(int fd, int32_t baud) {
    speed_t speed;
    if (!speed_for(baud, &speed))
        return false;
    termios tio;
    if (tcgetattr(fd, &tio) != 0)
        return false;
    if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0)
        return false;
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

bool serial_port_write(int fd, const uint8_t *bytes, size_t count, int timeout_ms) {
    using clock = std::chrono::steady_clock;
    // One deadline covers every partial write: with 300 ms, a write that stalls after 100 ms
    // leaves 200 ms for the rest, and a timeout of 0 fails with ETIMEDOUT at the first full
    // buffer.
    const clock::time_point deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = write(fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns zero bytes falls through like EAGAIN and waits for room.
        if (n < 0 && errno != EAGAIN)
            return false;
        // Full: wait for room, but never longer than the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() <= 0) {
            errno = ETIMEDOUT;
            return false;
        }
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            return false;
    }
    return true;
}
