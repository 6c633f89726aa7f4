/*
 * Reads files and folder listings that tests compare against: a file's whole text, its lines, or
 * the entry names in a folder.
 */
#include "test_support/file_text.h"

#include <fstream>
#include <iterator>

namespace test_support {

std::string read_text(const std::filesystem::path &path) {
    // Binary mode keeps the bytes as stored, with no line-ending translation. A file that cannot
    // be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> read_lines(const std::filesystem::path &path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> folder_entries(const std::filesystem::path &folder) {
    std::vector<std::string> names;
    // Only the names are kept, in the order the directory yields them; a missing folder throws.
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace test_support
