/*
 * Starts programs as children of the test in two ways. ChildProcess forks and execs a long-running
 * program, waits for the first line of its standard output, and keeps the process until stop() or
 * destruction signals and reaps it. run_to_end runs a program to completion, captures its standard
 * output and error in temporary files, and kills it if it overruns its wait. Both build the
 * argument vector before forking, and both children get a parent-death signal so they do not
 * outlive the test.
 */
#include "test_support/child_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

extern char **environ;

namespace test_support {
namespace {

// The argument vector of an exec call; valid while `all` lives.
std::vector<char *> argv_of(std::vector<std::string> &all) {
    std::vector<char *> argv;
    for (auto &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Seeks back to the start first, because the child's writes through the shared descriptor leave
// the offset at the end.
std::string read_all(int fd) {
    std::string text;
    char buf[4096];
    ssize_t n;
    ::lseek(fd, 0, SEEK_SET);
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    return text;
}

}  // namespace

ChildProcess::ChildProcess(const std::string &program, const std::vector<std::string> &args) {
    int out[2];
    // The pipe is close-on-exec, so only the copy duplicated onto the child's stdout survives
    // exec. That lets the read below reach end-of-file once the child exits.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    const std::vector<char *> argv = argv_of(all);
    // Taken before fork so the child can tell whether its parent died before the death signal was
    // armed.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // A test that dies must not leave its child running.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent exited before prctl took effect, the signal will never come, so the child
        // leaves with 127, the same code as a failed exec.
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(out[1], STDOUT_FILENO);
        ::execve(program.c_str(), argv.data(), environ);
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent's write end is closed just above, so this loop ends when the child prints a
    // newline, closes its output or exits, including when exec fails.
    char c;
    while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n')
        first_line_ += c;
    // Later lines are not read: they would fill the pipe and block the child.
    ::close(out[0]);
}

ChildProcess::~ChildProcess() {
    stop();
}

void ChildProcess::signal(int signal) const {
    if (pid_ > 0)
        ::kill(pid_, signal);
}

// Signals the child and then waits, so the child is reaped. Clearing pid_ makes any later call,
// such as the destructor's, return -1 without sending a signal.
int ChildProcess::stop(int signal) {
    if (pid_ <= 0)
        return -1;
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}

FinishedRun run_to_end(const std::string &program, const std::vector<std::string> &args,
                       std::chrono::milliseconds wait) {
    FinishedRun run;
    // Temporary files are used rather than pipes, so a child that writes a lot never blocks on a
    // full pipe while this side only polls for its exit.
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    if (!out || !err) {
        if (out)
            std::fclose(out);
        if (err)
            std::fclose(err);
        return run;
    }
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    const std::vector<char *> argv = argv_of(all);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(::fileno(out), STDOUT_FILENO);
        ::dup2(::fileno(err), STDERR_FILENO);
        ::execve(program.c_str(), argv.data(), environ);
        ::_exit(127);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Polls every 5 ms. If the deadline passes, the child is killed and reaped, and ended is not
    // set.
    while (pid > 0 && !run.ended) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            run.ended = true;
            // A child ended by a signal reports -1.
            run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    run.out = read_all(::fileno(out));
    run.err = read_all(::fileno(err));
    std::fclose(out);
    std::fclose(err);
    return run;
}

}  // namespace test_support
