/*
 * Gives a test its own home. The constructor saves six environment variables and points HOME, the
 * XDG folders and LOCALAPPDATA at folders under root(). The destructor puts each saved value back,
 * or removes any variable that was unset. trace_text and trace_lines read trace_file() under that
 * home.
 */
#include "test_support/private_home.h"

#include <cstdlib>

#include "test_support/file_text.h"

namespace test_support {
namespace {

void set_variable(const char *name, const char *value) {
#ifdef _WIN32
    ::_putenv_s(name, value);
#else
    ::setenv(name, value, 1);
#endif
}

void unset_variable(const char *name) {
#ifdef _WIN32
    ::_putenv_s(name, "");
#else
    ::unsetenv(name);
#endif
}

constexpr const char *kVariables[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                      "XDG_STATE_HOME", "XDG_DATA_DIRS",   "LOCALAPPDATA"};

}  // namespace

PrivateHome::PrivateHome() {
    // Values are saved before the ok() check, so the destructor has the originals to restore even
    // when no home was made.
    for (const char *name : kVariables) {
        const char *value = std::getenv(name);
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    if (!ok())
        return;
    namespace fs = std::filesystem;
    // Sets the root to 0755: full access for the owner, read and search for group and others.
    fs::permissions(root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    // The folders exist, as in a user's home, and reachable for tests that run code unprivileged.
    std::error_code ec;
    for (const fs::path &folder : {config(), data(), state()})
        fs::create_directory(folder, ec);
    set_variable("HOME", root().string().c_str());
    set_variable("XDG_CONFIG_HOME", config().string().c_str());
    set_variable("XDG_DATA_HOME", data().string().c_str());
    set_variable("XDG_STATE_HOME", state().string().c_str());
    // Points at a path this code does not create, so no system data folder is found.
    set_variable("XDG_DATA_DIRS", (root() / "no-system").string().c_str());
    // Windows keeps the trace under LOCALAPPDATA: the same file as state()'s.
    set_variable("LOCALAPPDATA", state().string().c_str());
}

PrivateHome::~PrivateHome() {
    for (const auto &[name, value] : saved_) {
        if (value)
            set_variable(name.c_str(), value->c_str());
        else
            unset_variable(name.c_str());
    }
}

std::string PrivateHome::trace_text() const {
    // On Windows each CR LF becomes LF. After erasing the CR, the search resumes at the LF that
    // took its place, so "a\r\nb\r\n" becomes "a\nb\n".
    std::string text = read_text(trace_file());
#ifdef _WIN32
    // Lines end in CR LF there; tests compare them in "\n".
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
#endif
    return text;
}

std::vector<std::string> PrivateHome::trace_lines() const {
    // read_lines reads in text mode, so on Windows the CR of each line ending is already gone.
    return read_lines(trace_file());
}

}  // namespace test_support
