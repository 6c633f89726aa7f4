// The scope control module registered into the current per-user data folder, as the
// registration tool does it for a user.
#pragma once

#include <string>

namespace test_support {

// Runs the registration tool at `regsvr` on `module`; true when it succeeded.
bool register_control_module(const std::string &regsvr, const std::string &module);

}  // namespace test_support
