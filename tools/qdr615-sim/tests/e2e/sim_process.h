// The simulator as a child process in a private home, and a window that
// records the device library's notifications, for the end-to-end tests and
// the latency bench.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qdr615core.h"

extern char **environ;

namespace sim_e2e {

// A fresh folder as XDG_CONFIG_HOME and XDG_STATE_HOME of this process (and
// so of the simulators it starts) while it lives.
class PrivateHome {
public:
    PrivateHome() {
        char pattern[] = "/tmp/qdr615sim-e2e-XXXXXX";
        root_ = ::mkdtemp(pattern) ? pattern : "";
        for (const char *var : {"XDG_CONFIG_HOME", "XDG_STATE_HOME"})
            ::setenv(var, (root_ + "/" + var).c_str(), 1);
    }
    ~PrivateHome() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::string &root() const { return root_; }

private:
    std::string root_;
};

// qdr615-sim started with the given options; ready once it has printed its
// device path (the link exists from then on). SIGTERM and reaped on
// destruction unless already killed.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> all{QDR615_SIM_PATH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (auto &a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            // A test that dies must not leave its simulator running.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(127);
            ::dup2(out[1], STDOUT_FILENO);
            ::execve(QDR615_SIM_PATH, argv.data(), environ);
            ::_exit(127);
        }
        ::close(out[1]);
        char c;
        while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n')
            first_line_ += c;
        ::close(out[0]);
    }
    ~SimProcess() { stop(SIGTERM); }
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    bool ready() const { return pid_ > 0 && first_line_.find("/dev/") != std::string::npos; }
    const std::string &first_line() const { return first_line_; }

    // Sends the signal and reaps the process; its exit status.
    int stop(int sig) {
        if (pid_ <= 0)
            return -1;
        ::kill(pid_, sig);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    std::string first_line_;
};

// What one run of qdr615-sim that should end by itself left behind.
struct SimRun {
    bool ended = false;  // false: still running after the wait, then killed
    int status = -1;     // exit status when it ended
    std::string out, err;
};

// Runs qdr615-sim with args and waits up to `wait` for it to end.
inline SimRun run_sim(const std::vector<std::string> &args,
                      std::chrono::milliseconds wait = std::chrono::seconds(5)) {
    SimRun run;
    char out_name[] = "/tmp/qdr615sim-out-XXXXXX";
    char err_name[] = "/tmp/qdr615sim-err-XXXXXX";
    const int out = ::mkstemp(out_name);
    const int err = ::mkstemp(err_name);
    std::vector<std::string> all{QDR615_SIM_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execve(QDR615_SIM_PATH, argv.data(), environ);
        ::_exit(127);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (pid > 0 && !run.ended) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            run.ended = true;
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    auto slurp = [](int fd) {
        std::string text;
        char buf[4096];
        ssize_t n;
        ::lseek(fd, 0, SEEK_SET);
        while ((n = ::read(fd, buf, sizeof buf)) > 0)
            text.append(buf, static_cast<size_t>(n));
        ::close(fd);
        return text;
    };
    run.out = slurp(out);
    run.err = slurp(err);
    ::unlink(out_name);
    ::unlink(err_name);
    return run;
}

// One line of the simulator's --log: stamp, direction, the bytes shown (all
// of a short frame, the first 6 of a long one) and the frame's length.
struct LoggedFrame {
    double stamp = 0;
    std::string direction;  // start, recv, drop or sent
    std::vector<uint8_t> head;
    size_t length = 0;
};

inline std::vector<LoggedFrame> read_frame_log(const std::string &path) {
    std::vector<LoggedFrame> frames;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        LoggedFrame f;
        words >> f.stamp >> f.direction;
        std::string word;
        bool long_frame = false;
        while (words >> word) {
            if (word == "...") {
                long_frame = true;
            } else if (word.size() == 2 && std::isxdigit(static_cast<unsigned char>(word[0])) &&
                       std::isxdigit(static_cast<unsigned char>(word[1])) && !long_frame) {
                f.head.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
            } else {
                break;
            }
        }
        f.length = f.head.size();
        // A long frame ends with "<length> bytes".
        const size_t at = line.rfind(' ', line.size() - std::string(" bytes").size() - 1);
        if (long_frame && line.ends_with(" bytes") && at != std::string::npos)
            f.length = std::stoul(line.substr(at + 1));
        frames.push_back(std::move(f));
    }
    return frames;
}

// Copies the mirrored fields only: inside a notification the reader waits,
// so they hold one whole frame; port, reader_thread and connected belong to
// the caller's thread.
inline void copy_mirror(scope_device &to, const scope_device &from) {
    std::memcpy(to.channel, from.channel, sizeof from.channel);
    const size_t start = offsetof(scope_device, hold);
    std::memcpy(reinterpret_cast<char *>(&to) + start,
                reinterpret_cast<const char *>(&from) + start, sizeof(scope_device) - start);
}

// A msg_window that handles notifications on the reader thread itself: it
// counts them, stamps the last one, and keeps a copy of the record as the
// notified frame left it.
struct RecordingWindow {
    msg_window window{&RecordingWindow::send};
    std::mutex mutex;
    std::condition_variable changed;
    int settings = 0;
    int samples = 0;
    scope_device snapshot{};
    std::vector<std::chrono::steady_clock::time_point> sample_times;
    std::function<void()> on_samples;  // optional, runs on the reader thread

    static intptr_t send(msg_window *w, uint32_t msg, uintptr_t wparam, intptr_t) {
        auto *self = reinterpret_cast<RecordingWindow *>(w);
        const auto now = std::chrono::steady_clock::now();
        if (msg == WM_SCOPE_SAMPLES && self->on_samples)
            self->on_samples();
        std::lock_guard lock(self->mutex);
        copy_mirror(self->snapshot, *reinterpret_cast<const scope_device *>(wparam));
        if (msg == WM_SCOPE_SETTINGS)
            ++self->settings;
        if (msg == WM_SCOPE_SAMPLES) {
            ++self->samples;
            self->sample_times.push_back(now);
        }
        self->changed.notify_all();
        return 0;
    }

    // Waits until `done` holds (checked under the lock); false after the time-out.
    template <typename Pred>
    bool wait_for(Pred done, std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return done(*this); });
    }
};

inline size_t count_entries(const char *folder) {
    size_t n = 0;
    if (DIR *d = ::opendir(folder)) {
        while (::readdir(d))
            ++n;
        ::closedir(d);
    }
    return n;
}

inline size_t open_descriptors() {
    return count_entries("/proc/self/fd");
}
inline size_t threads() {
    return count_entries("/proc/self/task");
}

}  // namespace sim_e2e
