/*
 * Gives a test its own home. The constructor saves HOME and the four XDG variables, makes root()
 * readable and searchable by everyone, creates the config, data and state folders, and points the
 * variables at them, with XDG_DATA_DIRS set to a no-system path under root(). The destructor puts
 * each saved variable back. trace_text and trace_lines read trace_file() through the file_text
 * helpers.
 */
#include "testing/private_home.h"

#include <stdlib.h>

#include "testing/file_text.h"

namespace test_support {
namespace {

constexpr const char *kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                      "XDG_STATE_HOME", "XDG_DATA_DIRS"};

}  // namespace

PrivateHome::PrivateHome() {
    for (const char *name : kVariables) {
        const char *value = ::getenv(name);
        // An unset variable is kept as nullopt, so the destructor unsets it rather than setting it
        // empty.
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    if (!ok())
        return;
    namespace fs = std::filesystem;
    fs::permissions(root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    // The folders exist, as in a user's home, and reachable for tests that run code unprivileged.
    std::error_code ec;
    for (const fs::path &folder : {config(), data(), state()})
        fs::create_directory(folder, ec);
    ::setenv("HOME", root().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config().c_str(), 1);
    ::setenv("XDG_DATA_HOME", data().c_str(), 1);
    ::setenv("XDG_STATE_HOME", state().c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (root() / "no-system").c_str(), 1);
}

PrivateHome::~PrivateHome() {
    for (const auto &[name, value] : saved_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

std::string PrivateHome::trace_text() const {
    return read_text(trace_file());
}

std::vector<std::string> PrivateHome::trace_lines() const {
    return read_lines(trace_file());
}

}  // namespace test_support
