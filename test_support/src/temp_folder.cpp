#include "test_support/temp_folder.h"

#include <random>
#include <string>

namespace test_support {

TempFolder::TempFolder() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const std::filesystem::path candidate = base / ("qdr615-test-" + std::to_string(random()));
        std::error_code ec;
        // Made here and now, so it is ours alone.
        if (std::filesystem::create_directory(candidate, ec))
            path_ = candidate;
    }
    if (!path_.empty())
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
}

TempFolder::~TempFolder() {
    if (path_.empty())
        return;
    // Tests take rights away inside; give them back so that everything can go.
    std::error_code ec;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(path_, ec))
        if (!entry.is_symlink())
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

}  // namespace test_support
