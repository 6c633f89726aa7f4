// The registry file's content as data, and its line format (pure: no I/O).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "com/registry.h"

namespace com {

struct ProgIdEntry {
    std::string progid;
    Guid clsid;
};

struct RegistryContent {
    std::vector<ClassEntry> classes;
    std::vector<ProgIdEntry> progids;
    std::vector<TypeLibraryEntry> type_libraries;
};

RegistryContent parse_registry(std::string_view text);
std::string format_registry(const RegistryContent &content);

// True when `field` can be written as one field: no tab, line break or NUL.
bool valid_field(std::string_view field);

}  // namespace com
