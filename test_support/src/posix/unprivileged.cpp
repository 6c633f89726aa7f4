/*
 * When the process is root, runs the body in a forked child as user and group 65534 so that
 * permission checks apply; otherwise runs it in place.
 */
#include "test_support/unprivileged.h"

#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

int run_unprivileged(const std::function<int()> &body) {
    if (::geteuid() != 0)
        return body();
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is set before the user, because once root is dropped the group can no longer
        // change.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(254);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace test_support
