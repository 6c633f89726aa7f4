// A new empty folder under the system's temporary folder, removed with everything in it (even
// what a test made unwritable) on destruction.
#pragma once

#include <filesystem>

namespace test_support {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    // Empty when no folder could be made.
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace test_support
