// The real pieces for end-to-end tests: a private home with the control module registered in
// it, and the simulator as a child process on a link in that home.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

extern char **environ;

namespace qdr615app::test {

// A fresh folder as XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_STATE_HOME of this process (and of
// the programs it starts) while it lives.
class PrivateHome {
public:
    PrivateHome() {
        char pattern[] = "/tmp/qdr615app-e2e-XXXXXX";
        root_ = ::mkdtemp(pattern) ? pattern : "";
        for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            ::setenv(var, (root_ + "/" + var).c_str(), 1);
        // No system-wide registration of this machine takes part.
        ::setenv("XDG_DATA_DIRS", (root_ + "/no-system").c_str(), 1);
    }
    ~PrivateHome() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    PrivateHome(const PrivateHome &) = delete;
    PrivateHome &operator=(const PrivateHome &) = delete;
    const std::string &root() const { return root_; }

private:
    std::string root_;
};

// `program` with `args`; a test that dies takes it along. SIGTERM and reaped on destruction.
class ChildProcess {
public:
    ChildProcess(const std::string &program, std::vector<std::string> args) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (auto &a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(127);
            ::dup2(out[1], STDOUT_FILENO);
            ::execve(program.c_str(), argv.data(), environ);
            ::_exit(127);
        }
        ::close(out[1]);
        char c;
        while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n')
            firstLine_ += c;
        // The rest of its output is not read: later lines would block it, so it goes nowhere.
        ::close(out[0]);
    }
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    const std::string &FirstLine() const { return firstLine_; }
    // Sends `signal` (SIGSTOP and SIGCONT pause and resume it).
    void Signal(int signal) {
        if (pid_ > 0)
            ::kill(pid_, signal);
    }
    // The exit status, once reaped; SIGKILL ends it without any clean-up of its own.
    int Stop(int signal = SIGTERM) {
        if (pid_ <= 0)
            return -1;
        ::kill(pid_, signal);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    std::string firstLine_;
};

// Registers the control module into the current XDG_DATA_HOME; true on success.
inline bool RegisterControlModule(const std::string &regsvr, const std::string &module) {
    const std::string command = "'" + regsvr + "' '" + module + "' >/dev/null";
    return std::system(command.c_str()) == 0;
}

inline std::string ReadFile(const std::string &path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs the event loop until `done` holds or `ms` pass; the result of `done`.
inline bool ProcessEventsUntil(const std::function<bool()> &done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        ::usleep(2000);
    }
    return true;
}

}  // namespace qdr615app::test
