/*
 * Runs a body in a forked child as a user id that the passwd database does not know, and hands the
 * body's string back through a pipe. The parent reads until end-of-file, then reaps the child. It
 * returns the answer only when the child exited with 0.
 */
#include "test_support/without_account.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {
namespace {

uid_t uid_without_account() {
    // Searches upward from 47000 for the first id that has no passwd entry.
    uid_t uid = 47000;
    while (::getpwuid(uid) != nullptr)
        ++uid;
    return uid;
}

}  // namespace

bool can_run_without_account() {
    return ::geteuid() == 0;
}

std::optional<std::string> run_without_account(const std::function<std::string()> &body) {
    const uid_t uid = uid_without_account();
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_ends[0]);
        // Supplementary groups are dropped first and the user id is set last, while the child
        // still has root's right to change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
            ::_exit(1);
        const std::string answer = body();
        const bool whole = ::write(pipe_ends[1], answer.data(), answer.size()) ==
                           static_cast<ssize_t>(answer.size());
        ::_exit(whole ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    std::string answer;
    char chunk[256];
    for (ssize_t n; pid > 0 && (n = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
        answer.append(chunk, static_cast<size_t>(n));
    ::close(pipe_ends[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    return answer;
}

}  // namespace test_support
