// The scope's side of a pseudo-terminal for the control's tests, the frames
// it sends, and a private home for the files the device library writes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace scope_test {

using Frame = std::vector<uint8_t>;

// A settings frame; byte 10 carries probe, channel-on and hold flags.
inline Frame SettingsFrame(uint8_t flags = 0x0C, uint8_t timebase = 0) {
    Frame f(29, 0);
    f[0] = 0x0F;
    f[1] = 0x2F;
    f[9] = timebase;
    f[10] = flags;
    f[28] = 0x04;
    return f;
}

// The echo of a command; code 0x18 confirms hold on.
inline Frame EchoFrame(uint8_t code = 0x18, uint8_t value = 0) {
    return {0x0F, code, value, 0x00, 0x00, 0x04};
}

// A sample frame with both channels on and every sample of a channel equal.
inline Frame SampleFrame(uint8_t channel1, uint8_t channel2) {
    Frame f = {0x0F, 0x31, 0x0C, 0x00, 0x00};
    for (int i = 0; i < 256; ++i) {
        f.insert(f.end(), {channel1, channel1, channel1, channel2, channel2, channel2});
    }
    f.insert(f.end(), {0x00, 0x04});
    return f;
}

// The master side of a pseudo-terminal; the control opens the slave by path.
class ScopePeer {
public:
    ScopePeer() {
        int slave = -1;
        if (openpty(&master_, &slave, nullptr, nullptr, nullptr) == 0) {
            path_ = ttyname(slave);
            close(slave);  // only the control holds the slave from now on
            fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        }
    }
    ~ScopePeer() {
        if (master_ >= 0) {
            close(master_);
        }
    }
    ScopePeer(const ScopePeer &) = delete;
    ScopePeer &operator=(const ScopePeer &) = delete;

    bool ok() const { return master_ >= 0 && !path_.empty(); }
    const std::string &path() const { return path_; }

    // Writes every byte, waiting while the line is full; gives up when stop
    // is set or the line fails.
    bool Write(const Frame &frame, const std::atomic<bool> &stop) {
        size_t done = 0;
        while (done < frame.size()) {
            if (stop) {
                return false;
            }
            const ssize_t n = write(master_, frame.data() + done, frame.size() - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return false;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return true;
    }
    bool Write(const Frame &frame) {
        const std::atomic<bool> never{false};
        return Write(frame, never);
    }

    // Bytes the control wrote to the scope, waiting up to `patience` for at
    // least `at_least` of them.
    Frame Received(size_t at_least, std::chrono::milliseconds patience) {
        return ReadFrom(master_, at_least, patience);
    }

    // Another descriptor of the terminal the control opens (blocking off), so
    // the line stays up whatever the control does with its own.
    int OpenSlave() const {
        return open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }

    // Descriptors of this process open on the control's terminal.
    int OpenCount() const {
        int count = 0;
        std::error_code ec;
        for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            std::error_code link_ec;
            if (std::filesystem::read_symlink(entry.path(), link_ec) == path_) {
                ++count;
            }
        }
        return count;
    }

    static Frame ReadFrom(int fd, size_t at_least, std::chrono::milliseconds patience) {
        Frame bytes;
        const auto give_up = std::chrono::steady_clock::now() + patience;
        for (;;) {
            uint8_t chunk[512];
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n > 0) {
                bytes.insert(bytes.end(), chunk, chunk + n);
                continue;
            }
            if (bytes.size() >= at_least || std::chrono::steady_clock::now() > give_up) {
                return bytes;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // True once no one holds the slave open any more.
    bool HungUp() const {
        pollfd p{master_, POLLIN, 0};
        return poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
    }

private:
    int master_ = -1;
    std::string path_;
};

// XDG_CONFIG_HOME, XDG_STATE_HOME and XDG_DATA_HOME in a fresh folder for
// the test program's whole run.
class PrivateHome {
public:
    PrivateHome() {
        char pattern[] = "/tmp/qdr615control-test-XXXXXX";
        if (const char *made = mkdtemp(pattern)) {
            root_ = made;
        }
        for (const char *var : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"}) {
            setenv(var, (root_ + "/" + var).c_str(), 1);
        }
        // No system-wide registration of this machine takes part.
        setenv("XDG_DATA_DIRS", (root_ + "/no-system").c_str(), 1);
    }
    ~PrivateHome() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    PrivateHome(const PrivateHome &) = delete;
    PrivateHome &operator=(const PrivateHome &) = delete;

private:
    std::string root_;
};

}  // namespace scope_test
