// Whole files as text, for comparing what a program wrote.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// The file's bytes; empty when it cannot be read.
std::string read_text(const std::filesystem::path &path);
// Its lines without their line ends; none when it cannot be read.
std::vector<std::string> read_lines(const std::filesystem::path &path);
// The names in a folder, in the order the folder lists them.
std::vector<std::string> folder_entries(const std::filesystem::path &folder);

}  // namespace test_support
