// The registry file's content as data, and its line format (pure: no I/O).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "com/registry.h"

namespace com {

struct ProgIdEntry {
    std::string progid;
    Guid clsid;
};

// The entries that parse, in file order (a later entry for an id overrides an earlier one).
struct RegistryContent {
    std::vector<ClassEntry> classes;
    std::vector<ProgIdEntry> progids;
    std::vector<TypeLibraryEntry> type_libraries;
};

RegistryContent parse_registry(std::string_view text);

// One entry as a whole line, line end included.
std::string class_line(const ClassEntry &entry);
std::string progid_line(std::string_view progid, const Guid &clsid);
std::string type_library_line(const TypeLibraryEntry &entry);

// The file's lines, for edits that leave every line they do not name exactly as it was.
class RegistryLines {
public:
    using Fields = std::vector<std::string_view>;

    explicit RegistryLines(std::string_view text);
    // Removes each line whose tab-separated fields (line end excluded) `match`; returns how many.
    std::size_t remove_if(const std::function<bool(const Fields &)> &match);
    // Adds `line` (with its line end) at the end.
    void append(std::string line);
    std::string text() const;

private:
    std::vector<std::string> lines_;  // each with its own line end, the last one maybe without
};

// True when `field` can be written as one field: no tab, line break or NUL.
bool valid_field(std::string_view field);

}  // namespace com
