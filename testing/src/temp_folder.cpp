#include "testing/temp_folder.h"

#include <stdlib.h>

#include <string>

namespace test_support {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qdr615-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr)
        path_ = pattern;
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
