/*
 * Plays the scope's end of a pseudo-terminal. The code under test opens the terminal's path as its
 * serial port, and the peer writes and reads the other end. The peer's end is raw and
 * non-blocking, so bytes pass unchanged, and send and receive wait with poll instead of blocking.
 * The peer either keeps its own descriptor on the port end or releases it. unplug closes the
 * scope's end, which the destructor also does.
 */
#include "test_support/pty_scope_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace test_support {

PtyScopePeer::PtyScopePeer(PortEnd port_end) {
    if (::openpty(&scope_, &port_, nullptr, nullptr, nullptr) != 0)
        return;
    path_ = ::ttyname(port_);
    termios tio;
    ::tcgetattr(scope_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(scope_, TCSANOW, &tio);
    ::fcntl(scope_, F_SETFD, FD_CLOEXEC);
    ::fcntl(scope_, F_SETFL, ::fcntl(scope_, F_GETFL) | O_NONBLOCK);
    ::fcntl(port_, F_SETFD, FD_CLOEXEC);
    // When released, the peer holds no descriptor on the port, so only the code under test keeps
    // it open.
    if (port_end == PortEnd::released) {
        ::close(port_);
        port_ = -1;
    }
}

PtyScopePeer::~PtyScopePeer() {
    unplug();
    if (port_ >= 0)
        ::close(port_);
}

bool PtyScopePeer::send(const Bytes &bytes, const std::atomic<bool> *stop) const {
    size_t done = 0;
    while (done < bytes.size()) {
        if (stop && *stop)
            return false;
        // Writes may be partial, so the loop resumes from done. When the terminal is full, it
        // waits up to 10 ms for room and then checks stop again.
        const ssize_t n = ::write(scope_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{scope_, POLLOUT, 0};
            ::poll(&p, 1, 10);
        } else {
            return false;
        }
    }
    return true;
}

Bytes receive_from(int fd, size_t count, std::chrono::milliseconds silence) {
    Bytes got;
    for (;;) {
        uint8_t chunk[4096];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            got.insert(got.end(), chunk, chunk + n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Keeps reading while bytes are ready, even past count. It returns once count is reached
        // and nothing more is ready, at end-of-file or a real error, or when silence passes with
        // no new byte.
        if (got.size() >= count || n == 0 || (n < 0 && errno != EAGAIN))
            return got;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(silence.count())) != 1 || (p.revents & POLLIN) == 0)
            return got;
    }
}

Bytes PtyScopePeer::receive(size_t count, std::chrono::milliseconds silence) const {
    return receive_from(scope_, count, silence);
}

Bytes PtyScopePeer::drain() const {
    // A count of 0 and no silence returns only the bytes that are ready right now.
    return receive_from(scope_, 0, std::chrono::milliseconds(0));
}

bool PtyScopePeer::hung_up() const {
    pollfd p{scope_, POLLIN, 0};
    // POLLHUP on the scope's end shows that every descriptor on the port end has been closed.
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
}

void PtyScopePeer::unplug() {
    if (scope_ >= 0)
        ::close(scope_);
    scope_ = -1;
}

int PtyScopePeer::open_port() const {
    // Opens a further descriptor on the port, non-blocking and not taken as the controlling
    // terminal; the caller must close it.
    return ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

int PtyScopePeer::open_count() const {
    int count = 0;
    std::error_code ec;
    // Counts this process's descriptors whose /proc link names the port path, including the peer's
    // own when it kept one. If /proc cannot be listed, the count is 0.
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code link_ec;
        if (std::filesystem::read_symlink(entry.path(), link_ec) == path_)
            ++count;
    }
    return count;
}

}  // namespace test_support
