/*
 * Resolves the XDG user folders. A folder's own variable is used when it starts with '/'.
 * Otherwise the folder is the home plus a fixed suffix, where the home is $HOME when absolute,
 * else the passwd entry's directory. Every path is written with snprintf into a buffer the caller
 * gives. The span form of user_dir therefore allocates nothing itself, and the string forms wrap
 * it with a PATH_MAX stack buffer.
 */
#include "xdg/base_dirs.h"

#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qdr615::xdg {
namespace {

// An empty value fails because its first character is NUL, and a relative value fails because it
// does not start with '/'.
bool usable(const char *value) {
    return value != nullptr && value[0] == '/';
}

struct base_dir_rule {
    const char *variable;
    const char *below_home;
};

base_dir_rule rule_of(base_dir which) {
    static constexpr base_dir_rule rules[] = {
        {"XDG_CONFIG_HOME", "/.config"},      // base_dir::config
        {"XDG_DATA_HOME", "/.local/share"},   // base_dir::data
        {"XDG_STATE_HOME", "/.local/state"},  // base_dir::state
    };
    // The rule is indexed by the enum's value, so the rows must stay in base_dir's declaration
    // order.
    return rules[static_cast<size_t>(which)];
}

// `folder` followed by `below` ("/..." or nothing) in `out`, without a doubled slash.
bool write_path(std::span<char> out, std::string_view folder, const char *below) {
    // Slashes are dropped only when a suffix follows. "/given/home/" with "/.config" gives
    // "/given/home/.config", while with "" it stays "/given/home/".
    while (below[0] != '\0' && folder.ends_with('/'))
        folder.remove_suffix(1);
    const int n = std::snprintf(out.data(), out.size(), "%.*s%s", static_cast<int>(folder.size()),
                                folder.data(), below);
    // snprintf returns the length it wanted. A result equal to out.size() means the NUL did not
    // fit, so "/abc" needs 5 chars.
    return n >= 0 && static_cast<size_t>(n) < out.size();
}

// The home followed by `below` in `out`.
bool below_home(std::span<char> out, const char *below) {
    if (const char *home = std::getenv("HOME"); usable(home))
        return write_path(out, home, below);
    // An entry whose strings exceed 4096 bytes makes getpwuid_r fail, and that counts as no home.
    char buffer[4096];
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr ||
        !usable(found->pw_dir))
        return false;
    return write_path(out, found->pw_dir, below);
}

}  // namespace

std::string home_dir() {
    char path[PATH_MAX];
    return below_home(path, "") ? path : std::string();
}

bool user_dir(base_dir which, std::span<char> out) {
    const base_dir_rule rule = rule_of(which);
    if (const char *value = std::getenv(rule.variable); usable(value))
        return write_path(out, value, "");
    return below_home(out, rule.below_home);
}

std::string user_dir(base_dir which) {
    char path[PATH_MAX];
    return user_dir(which, path) ? path : std::string();
}

std::vector<std::string> data_dirs() {
    std::vector<std::string> dirs;
    const char *value = std::getenv("XDG_DATA_DIRS");
    const std::string_view list = value != nullptr ? value : "";
    for (size_t start = 0; start < list.size();) {
        // find returns npos for the last piece, and min clamps it to the end. Empty pieces from
        // "::" or a trailing ':' do not start with '/', so they are skipped.
        const size_t end = std::min(list.find(':', start), list.size());
        const std::string_view folder = list.substr(start, end - start);
        if (folder.starts_with('/'))
            dirs.emplace_back(folder);
        // Once end is the list's size, start moves past it and the loop stops.
        start = end + 1;
    }
    if (dirs.empty())
        dirs = {"/usr/local/share", "/usr/share"};
    return dirs;
}

}  // namespace qdr615::xdg
