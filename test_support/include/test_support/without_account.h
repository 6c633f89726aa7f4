// Running code as a user whom the passwd database does not know, who therefore has no home but
// the one the environment gives.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace test_support {

// Only root can become another user.
bool can_run_without_account();

// What `body` returns, run in a child process as such a user (its group the same number, no
// supplementary groups); nullopt when the child could not become that user or did not finish.
std::optional<std::string> run_without_account(const std::function<std::string()> &body);

}  // namespace test_support
