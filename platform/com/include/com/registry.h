// The class registry: which module serves which class, programmatic id and type library.
//
// Files named qdr615/classes: the user's own under ${XDG_DATA_HOME:-~/.local/share}, then one
// under each absolute folder of ${XDG_DATA_DIRS:-/usr/local/share:/usr/share}, in that order
// (relative folders are ignored, a list of none counts as unset; missing or unreadable files
// count as empty, as does anything that is not a regular file). A lookup asks the files in order
// and the first file that names the id answers, so a user's own registration wins over a
// system-wide one. Within one file the last entry for an id wins: a later registration replaces an
// earlier one.
//
// Format: UTF-8, one entry per line, fields separated by a tab; lines starting with '#' and
// lines that do not parse are ignored by lookups:
//
//   class    {CLSID}  <module path>  <threading model>  <misc status>  <toolbox bitmap>  <name>
//   progid   <programmatic id>  {CLSID}
//   typelib  {LIBID}  <major>.<minor>  <module path>  <library name>
//
// Numbers are decimal. Module paths are absolute. No field may hold a tab or a line break.
// A change touches only the lines of the ids it registers or removes (their old lines go, the
// new ones are appended); every other line stays byte for byte. It is written under an
// exclusive lock to a temporary file beside the real file, flushed and renamed over it (through
// a symlink: the link's target is replaced, the link stays; see unwritable_reason), so readers see
// either the old or the new registry and a failed write changes nothing. A file larger than
// kMaxFileBytes is refused: lookups skip it, changes fail. Each file is parsed once per process and
// again only when it changed (another inode, size or time stamp).
//
// Registration (Registry::for_registration) writes the user's file unless the registration
// tool asked for another one through the environment of its own process:
//   QDR615_REGISTER_FILE  the registry file to write instead (a system folder's, for packaging);
//   QDR615_REGISTER_ROOT  a staging root (like DESTDIR): module paths below it are recorded as
//                         seen from inside it, where the package will put them.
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
    static constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

    // Reads and writes this one file only.
    explicit Registry(std::filesystem::path file) : file_(std::move(file)), lookup_{file_} {}
    // Writes the current user's file; looks up the user's file, then the system folders' (from
    // XDG_DATA_HOME, HOME and XDG_DATA_DIRS at the time of the call, see xdg/base_dirs.h).
    // A user without a home has no file of their own: changes then fail with E_FAIL.
    static Registry per_user();
    // The user's file; empty when the user has no home.
    static std::filesystem::path per_user_path();
    // The registry a module's self-registration writes (see the file comment).
    static Registry for_registration();
    // Why changes would refuse to write `file`, or empty. The file finally written (through any
    // links) must be absent or a regular file owned by the caller; anything else is refused
    // (E_FAIL, or E_ACCESSDENIED for another user's file) and nothing is replaced.
    static std::string unwritable_reason(const std::filesystem::path &file);

    // The file that changes write.
    const std::filesystem::path &file() const { return file_; }
    // The files lookups ask, first to last.
    const std::vector<std::filesystem::path> &lookup_files() const { return lookup_; }

    // Adds or replaces the class, and maps `progid` (if not empty) to it, in one write.
    // E_INVALIDARG for a relative module path (or one outside the staging root) or a field with
    // a tab or line break; E_ACCESSDENIED or E_FAIL when the file cannot be written or is too
    // large to be read whole (then nothing changed).
    HResult register_class(const ClassEntry &entry, std::string_view progid = {});
    // Removes the class and every programmatic id mapped to it. S_OK also when it was absent.
    HResult unregister_class(const Guid &clsid);
    HResult register_progid(std::string_view progid, const Guid &clsid);
    HResult register_type_library(const TypeLibraryEntry &entry);
    // TYPE_E_LIBNOTREGISTERED when that library and version is not registered.
    HResult unregister_type_library(const Guid &libid, std::uint16_t major, std::uint16_t minor);

    std::optional<ClassEntry> find_class(const Guid &clsid) const;
    std::optional<Guid> class_of_progid(std::string_view progid) const;
    // The programmatic ids mapped to `clsid` in the first file that maps any, in file order.
    std::vector<std::string> progids_of(const Guid &clsid) const;
    std::optional<TypeLibraryEntry> find_type_library(const Guid &libid, std::uint16_t major,
                                                      std::uint16_t minor) const;

private:
    Registry(std::filesystem::path file, std::vector<std::filesystem::path> lookup,
             std::string staging_root);
    // `path` as recorded: below the staging root it loses the root's prefix.
    std::optional<std::string> recorded(const std::string &path) const;

    std::filesystem::path file_;
    std::vector<std::filesystem::path> lookup_;
    std::string staging_root_;
};

}  // namespace com
