// A fresh XDG_DATA_HOME (and no system-wide registry) for one test, removed afterwards; and running
// code as an unprivileged user, since root ignores the folder permissions the registry tests rely
// on.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace com_test {

class TempHome {
public:
    TempHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "com-test-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        // Reachable by the unprivileged user of run_unprivileged.
        std::filesystem::permissions(
            root_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                       std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                       std::filesystem::perms::others_exec);
        ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
        // No system-wide registration of this machine takes part.
        ::setenv("XDG_DATA_DIRS", (root_ / "no-system").c_str(), 1);
    }
    ~TempHome() {
        std::error_code ec;
        for (auto &entry : std::filesystem::recursive_directory_iterator(root_, ec))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(root_, ec);
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_DATA_DIRS");
    }
    const std::filesystem::path &root() const { return root_; }
    std::filesystem::path folder() const { return root_ / "qdr615"; }
    std::filesystem::path registry_file() const { return folder() / "classes"; }

private:
    std::filesystem::path root_;
};

inline std::string read_file(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::string> folder_entries(const std::filesystem::path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Runs `body` (returning an exit code 0..255) as user/group 65534 in a child when this process
// is root, directly otherwise. Returns the code, or -1 when the child did not exit normally.
inline int run_unprivileged(const std::function<int()> &body) {
    if (::geteuid() != 0)
        return body();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(254);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace com_test
