// Running code as an unprivileged user, since root ignores the file permissions some tests
// rely on.
#pragma once

#include <functional>

namespace test_support {

// Runs `body` (returning an exit code 0..255) as user and group 65534 in a child process when
// this process is root, directly otherwise. The code, or -1 when the child did not exit normally.
int run_unprivileged(const std::function<int()> &body);

}  // namespace test_support
