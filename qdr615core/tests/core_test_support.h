// Helpers for the device link library's tests: a pseudo-terminal playing the
// scope, an isolated home for the user's files, and process counters.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "handle_table.h"
#include "qdr615core.h"

namespace core_test {

using bytes = std::vector<uint8_t>;

// A fresh folder used as XDG_CONFIG_HOME, XDG_STATE_HOME and XDG_DATA_HOME
// for as long as it lives.
class isolated_home {
public:
    isolated_home() {
        char pattern[] = "/tmp/qdr615core-test-XXXXXX";
        const char *made = mkdtemp(pattern);
        root_ = made != nullptr ? made : "";
        for (const char *var : kSaved) {
            const char *value = std::getenv(var);
            saved_.emplace_back(value != nullptr, value != nullptr ? value : "");
        }
        for (const char *var : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"}) {
            setenv(var, (root_ + "/" + var).c_str(), 1);
        }
    }
    ~isolated_home() {
        for (size_t i = 0; i < std::size(kSaved); ++i) {
            if (saved_[i].first) {
                setenv(kSaved[i], saved_[i].second.c_str(), 1);
            } else {
                unsetenv(kSaved[i]);
            }
        }
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    isolated_home(const isolated_home &) = delete;
    isolated_home &operator=(const isolated_home &) = delete;

    const std::string &root() const { return root_; }
    std::string config() const { return root_ + "/XDG_CONFIG_HOME"; }
    std::string state() const { return root_ + "/XDG_STATE_HOME"; }
    std::string trace_file() const { return state() + "/qdr615/qdr615dbg.log"; }

    std::vector<std::string> trace_lines() const {
        std::vector<std::string> lines;
        std::ifstream in(trace_file());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    static constexpr const char *kSaved[] = {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                                             "XDG_DATA_HOME"};
    std::string root_;
    std::vector<std::pair<bool, std::string>> saved_;
};

// The scope's side of a pseudo-terminal: the test holds the master and a
// second descriptor of the slave for reading its settings back.
class pty_scope {
public:
    pty_scope() {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
            return;
        path_ = ttyname(slave_);
        termios tio;
        tcgetattr(master_, &tio);
        cfmakeraw(&tio);
        tcsetattr(master_, TCSANOW, &tio);
        fcntl(master_, F_SETFD, FD_CLOEXEC);
        fcntl(slave_, F_SETFD, FD_CLOEXEC);
    }
    ~pty_scope() {
        close_master();
        if (slave_ >= 0)
            close(slave_);
    }
    pty_scope(const pty_scope &) = delete;
    pty_scope &operator=(const pty_scope &) = delete;

    bool ok() const { return master_ >= 0 && !path_.empty(); }
    const std::string &path() const { return path_; }
    int slave() const { return slave_; }

    // Takes whatever the port has written so far, without waiting.
    size_t drain() const {
        size_t total = 0;
        uint8_t buf[4096];
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 0) != 1 || (p.revents & POLLIN) == 0)
                return total;
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0)
                return total;
            total += static_cast<size_t>(n);
        }
    }

    void close_master() {
        if (master_ >= 0)
            close(master_);
        master_ = -1;
    }

    bool send(const bytes &data) const {
        size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = write(master_, data.data() + done, data.size() - done);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    // Reads until count bytes arrived or the line stayed silent for 2 s.
    bytes receive(size_t count) const {
        bytes got(count);
        size_t done = 0;
        while (done < count) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 2000) != 1)
                break;
            const ssize_t n = read(master_, got.data() + done, count - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        got.resize(done);
        return got;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

inline size_t count_entries(const char *folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

inline size_t open_descriptors() {
    return count_entries("/proc/self/fd");
}
inline size_t running_threads() {
    return count_entries("/proc/self/task");
}

// Runs call on a thread of its own. True when it returned within limit; if it
// did not, unblock runs every 10 ms until it does (so the test can go on and
// end cleanly) and the result is false: the call hung.
template <typename Call, typename Unblock>
bool returns_within(std::chrono::milliseconds limit, Call call, Unblock unblock) {
    std::mutex lock;
    std::condition_variable done_changed;
    bool done = false;
    std::thread runner([&] {
        call();
        std::lock_guard guard(lock);
        done = true;
        done_changed.notify_all();
    });
    std::unique_lock guard(lock);
    const bool in_time = done_changed.wait_for(guard, limit, [&] { return done; });
    while (!done) {
        guard.unlock();
        unblock();
        guard.lock();
        done_changed.wait_for(guard, std::chrono::milliseconds(10), [&] { return done; });
    }
    guard.unlock();
    runner.join();
    return in_time;
}

// Polls cond every millisecond for up to 5 s; true once it held.
template <typename Cond>
bool eventually(Cond cond) {
    for (int i = 0; i < 5000; ++i) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return cond();
}

// Holds every free slot of the handle table, so that the next registration
// fails, until released (at the latest when it goes).
class full_handle_table {
public:
    full_handle_table() {
        for (;;) {
            const qdr615_handle h = handle_insert(handle_kind::port, -1);
            if (h == QDR615_INVALID_HANDLE)
                break;
            taken_.push_back(h);
        }
    }
    ~full_handle_table() { release(); }
    full_handle_table(const full_handle_table &) = delete;
    full_handle_table &operator=(const full_handle_table &) = delete;

    // False if the table had no free slot to take.
    bool took_any() const { return !taken_.empty(); }

    // Frees one slot: the next registration gets it, the one after none.
    bool free_one() {
        intptr_t ignored;
        if (taken_.empty() || !handle_remove(taken_.back(), handle_kind::port, &ignored))
            return false;
        taken_.pop_back();
        return true;
    }

    void release() {
        while (free_one()) {
        }
    }

private:
    std::vector<qdr615_handle> taken_;
};

// A record inited beside a pseudo-terminal that plays the scope, in a private
// home, with a window of type Window to connect it to; disconnected and shut
// down after each test.
template <typename Window>
class port_record_test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scope.ok());
        ASSERT_NE(qdr615_init(&device), 0);
        // Sanitizer runtimes start a helper thread with the first thread
        // made; start it now so thread counts in tests see only the reader.
        std::thread([] {}).join();
    }
    void TearDown() override {
        qdr615_disconnect(&device);
        qdr615_shutdown(&device);
    }

    isolated_home home;
    pty_scope scope;
    scope_device device{};
    Window window;
};

}  // namespace core_test
