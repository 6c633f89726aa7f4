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
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "qdr615-home-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return;
    root_ = pattern;
    namespace fs = std::filesystem;
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    ::setenv("HOME", root_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config().c_str(), 1);
    ::setenv("XDG_DATA_HOME", data().c_str(), 1);
    ::setenv("XDG_STATE_HOME", state().c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (root_ / "no-system").c_str(), 1);
}

PrivateHome::~PrivateHome() {
    for (const auto &[name, value] : saved_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    if (root_.empty())
        return;
    // Tests take rights away inside; give them back so that everything can go.
    std::error_code ec;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root_, ec))
        if (!entry.is_symlink())
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(root_, ec);
}

std::string PrivateHome::trace_text() const {
    return read_text(trace_file());
}

std::vector<std::string> PrivateHome::trace_lines() const {
    return read_lines(trace_file());
}

}  // namespace test_support
