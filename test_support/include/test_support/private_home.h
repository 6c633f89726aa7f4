// A fresh home for the user's files while it lives: HOME a new temporary folder, XDG_CONFIG_HOME,
// XDG_DATA_HOME and XDG_STATE_HOME existing folders in it, and no system-wide data folder, so that
// no registration of this machine takes part. Programs started meanwhile inherit it. The previous
// values of these variables and of HOME come back, and the folder goes, on destruction.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "test_support/temp_folder.h"

namespace test_support {

class PrivateHome {
public:
    PrivateHome();
    ~PrivateHome();
    PrivateHome(const PrivateHome &) = delete;
    PrivateHome &operator=(const PrivateHome &) = delete;

    bool ok() const { return !root().empty(); }
    // Reachable (not writable) by every user, for tests that run code unprivileged.
    const std::filesystem::path &root() const { return folder_.path(); }
    std::filesystem::path config() const { return root() / "config"; }
    std::filesystem::path data() const { return root() / "data"; }
    std::filesystem::path state() const { return root() / "state"; }

    // Where the programs keep their files in this home.
    std::filesystem::path ports_folder() const { return config() / "qdr615" / "ports"; }
    std::filesystem::path registry_folder() const { return data() / "qdr615"; }
    std::filesystem::path registry_file() const { return registry_folder() / "classes"; }
    std::filesystem::path trace_file() const { return state() / "qdr615" / "qdr615dbg.log"; }

    // The device library's debug trace so far (empty when there is none), whole or by line,
    // each line ending in "\n" on every platform.
    std::string trace_text() const;
    std::vector<std::string> trace_lines() const;

private:
    TempFolder folder_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace test_support
