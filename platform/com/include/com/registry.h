// The per-user class registry: which module serves which class, programmatic id and type
// library.
//
// One text file, ${XDG_DATA_HOME:-~/.local/share}/qdr615/classes, UTF-8, one entry per line,
// fields separated by a tab; lines starting with '#' and lines that do not parse are ignored
// (and dropped on the next write):
//
//   class   {CLSID}  <module path>  <threading model>  <misc status>  <toolbox bitmap>  <user type
//   name> progid  <programmatic id>  {CLSID} typelib {LIBID}  <major>.<minor>  <module path>
//   <library name>
//
// Numbers are decimal. Module paths are absolute. No field may hold a tab or a line break.
// Every change rewrites the whole file under an exclusive lock: written to a temporary file
// in the same folder, flushed, then renamed over the old one, so readers see either the old
// or the new registry and a failed write changes nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/guid.h"
#include "com/hresult.h"

namespace com {

struct ClassEntry {
    Guid clsid;
    std::string module_path;
    std::string threading_model;  // "Apartment", ...; may be empty
    std::uint32_t misc_status = 0;
    std::uint32_t toolbox_bitmap = 0;
    std::string user_type_name;
};

struct TypeLibraryEntry {
    Guid libid;
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::string module_path;
    std::string name;
};

class Registry {
public:
    explicit Registry(std::filesystem::path file) : file_(std::move(file)) {}
    // The current user's registry file, from XDG_DATA_HOME (or HOME) at the time of the call.
    static Registry per_user();
    static std::filesystem::path per_user_path();

    const std::filesystem::path &file() const { return file_; }

    // Adds or replaces the class, and maps `progid` (if not empty) to it, in one write.
    // E_INVALIDARG for a relative module path or a field with a tab or line break;
    // E_ACCESSDENIED or E_FAIL when the file cannot be written (then nothing changed).
    HResult register_class(const ClassEntry &entry, std::string_view progid = {});
    // Removes the class and every programmatic id mapped to it. S_OK also when it was absent.
    HResult unregister_class(const Guid &clsid);
    HResult register_progid(std::string_view progid, const Guid &clsid);
    HResult register_type_library(const TypeLibraryEntry &entry);
    // TYPE_E_LIBNOTREGISTERED when that library and version is not registered.
    HResult unregister_type_library(const Guid &libid, std::uint16_t major, std::uint16_t minor);

    std::optional<ClassEntry> find_class(const Guid &clsid) const;
    std::optional<Guid> class_of_progid(std::string_view progid) const;
    // The programmatic ids mapped to `clsid`, in file order.
    std::vector<std::string> progids_of(const Guid &clsid) const;
    std::optional<TypeLibraryEntry> find_type_library(const Guid &libid, std::uint16_t major,
                                                      std::uint16_t minor) const;

private:
    std::filesystem::path file_;
};

}  // namespace com
