// A program run as a child process of the test, in the test's environment.
#pragma once

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

namespace test_support {

// `program` with `args`, started at once; the first line of its standard output is read before
// the constructor returns (the rest goes nowhere). A test that dies takes it along; SIGTERM and
// reaped on destruction unless stopped before.
class ChildProcess {
public:
    ChildProcess(const std::string &program, const std::vector<std::string> &args);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    bool started() const { return pid_ > 0; }
    const std::string &first_line() const { return first_line_; }
    // Sends `signal` (SIGSTOP and SIGCONT pause and resume it).
    void signal(int signal) const;
    // Sends `signal` and reaps it: its wait status, -1 when it was not running. SIGKILL ends it
    // without any clean-up of its own.
    int stop(int signal = SIGTERM);

private:
    int pid_ = -1;
    std::string first_line_;
};

// What a program that should end by itself left behind.
struct FinishedRun {
    bool ended = false;  // false: still running after the wait, then killed
    int exit_code = -1;  // when it exited normally
    std::string out, err;
};

// Runs `program` with `args` and waits up to `wait` for it to end.
FinishedRun run_to_end(const std::string &program, const std::vector<std::string> &args,
                       std::chrono::milliseconds wait = std::chrono::seconds(5));

}  // namespace test_support
