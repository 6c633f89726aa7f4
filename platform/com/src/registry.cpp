/*
 * Stores COM class, programmatic id and type library registrations for the current user in one
 * text file, and looks them up. Every change goes through update: it creates the folder, takes an
 * exclusive flock on it, reads and parses the file, applies a lambda to the parsed content, and
 * writes the whole file back through replace_file's temporary file and rename. Lookups take no
 * lock. They load and parse the file again on each call and treat a missing or unreadable file as
 * empty. Field validation runs before update, so rejected input never reaches the file.
 */
#include "com/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "names.h"
#include "registry_text.h"

namespace com {
namespace {

// Permission errors and read-only file system errors become E_ACCESSDENIED, and ENOMEM becomes
// E_OUTOFMEMORY; every other errno becomes E_FAIL.
HResult from_errno(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return E_ACCESSDENIED;
        case ENOMEM:
            return E_OUTOFMEMORY;
        default:
            return E_FAIL;
    }
}

// Owns one descriptor and closes it on destruction unless it is negative. release hands the
// descriptor out and leaves -1, so the destructor then does nothing.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Reads the whole file; a missing file is an empty registry.
HResult read_text(const std::filesystem::path &file, std::string &text) {
    text.clear();
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return errno == ENOENT ? S_OK : from_errno(errno);
    char buffer[4096];
    for (;;) {
        // Reads in 4096-byte chunks until read returns 0; an EINTR interruption is retried rather
        // than reported.
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0)
            return S_OK;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return from_errno(errno);
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// Any read failure yields empty content, so lookups report not found rather than an error.
RegistryContent load(const std::filesystem::path &file) {
    std::string text;
    if (failed(read_text(file, text)))
        return {};
    return parse_registry(text);
}

// Creates each prefix of folder in turn; for /a/b the iteration visits "/", "/a" and "/a/b", and
// an existing prefix is accepted. Since EEXIST is accepted even for a non-directory, the final
// stat confirms that folder itself is a directory. New folders are created with mode 0700.
HResult make_folders(const std::filesystem::path &folder) {
    std::string partial;
    for (const auto &part : folder) {
        partial = (std::filesystem::path(partial) / part).string();
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return from_errno(errno);
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return from_errno(errno);
    return S_ISDIR(st.st_mode) ? S_OK : E_FAIL;
}

// Loops because write may transfer fewer bytes than asked; after EINTR the same remainder is tried
// again.
HResult write_all(int fd, const std::string &text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return from_errno(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    return S_OK;
}

// Writes `text` beside `file` and renames it into place: all or nothing.
HResult replace_file(const std::filesystem::path &file, const std::string &text) {
    // mkostemp replaces the six X's in place with a unique suffix, so temp holds the real name
    // afterwards. Creating it beside file keeps the rename within one file system.
    std::string temp = file.string() + ".XXXXXX";
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return from_errno(errno);
    // The registry is no secret; other tools of the same user read it.
    HResult hr = ::fchmod(fd.get(), 0644) == 0 ? S_OK : from_errno(errno);
    if (succeeded(hr))
        hr = write_all(fd.get(), text);
    // The data is flushed with fsync before the rename, so the file that takes the name already
    // has its contents on disk.
    if (succeeded(hr) && ::fsync(fd.get()) != 0)
        hr = from_errno(errno);
    // release hands the descriptor to close here so the Fd destructor does not close it a second
    // time. A close error counts only if nothing failed earlier.
    if (::close(fd.release()) != 0 && succeeded(hr))
        hr = from_errno(errno);
    // rename replaces file in one step, so readers see either the old content or the new content,
    // whole.
    if (succeeded(hr) && ::rename(temp.c_str(), file.c_str()) != 0)
        hr = from_errno(errno);
    // On any failure the temporary file is removed and file is left as it was.
    if (failed(hr))
        ::unlink(temp.c_str());
    return hr;
}

// Read, change and write back under an exclusive lock on the folder, so that two
// registrations running at once do not lose each other's entries.
HResult update(const std::filesystem::path &file,
               const std::function<HResult(RegistryContent &)> &change) {
    // The lock is taken on the folder rather than on the file. replace_file swaps in a new file on
    // each write, and a lock on the old file would not cover the new one.
    const std::filesystem::path folder = file.parent_path();
    HResult hr = make_folders(folder);
    if (failed(hr))
        return hr;
    Fd lock(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (lock.get() < 0)
        return from_errno(errno);
    // Blocks until the lock is free. The lock is released when lock's descriptor is closed on
    // return.
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return from_errno(errno);
    }
    std::string text;
    // The file is read only once the lock is held, so entries written by a process that finished
    // just before are included.
    hr = read_text(file, text);
    if (failed(hr))
        return hr;
    RegistryContent content = parse_registry(text);
    // A failing change returns without writing, leaving the file untouched.
    hr = change(content);
    if (failed(hr))
        return hr;
    // format_registry writes back only the parsed entries, so comments and unparseable lines in
    // the old file are not kept.
    return replace_file(file, format_registry(content));
}

// The module path must be absolute. The threading model and user type name may be empty but must
// not contain a tab, line break or NUL.
bool valid_class(const ClassEntry &entry) {
    return entry.module_path.starts_with('/') && valid_field(entry.module_path) &&
           valid_field(entry.threading_model) && valid_field(entry.user_type_name);
}

// Uses same_name, the comparison class_of_progid also uses, so registering a name in different
// case replaces the old entry.
void erase_progid(RegistryContent &content, std::string_view progid) {
    std::erase_if(content.progids,
                  [&](const ProgIdEntry &p) { return same_name(p.progid, progid); });
}

}  // namespace

// XDG_DATA_HOME is used only when absolute. Otherwise the base is HOME/.local/share when HOME is
// absolute, else the password database's home directory, else "/". For example, HOME=/home/u with
// no XDG_DATA_HOME gives /home/u/.local/share/qdr615/classes.
std::filesystem::path Registry::per_user_path() {
    std::filesystem::path base;
    const char *data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && data_home[0] == '/') {
        base = data_home;
    } else {
        const char *home = std::getenv("HOME");
        if (!home || home[0] != '/') {
            const passwd *pw = ::getpwuid(::getuid());
            home = pw ? pw->pw_dir : "/";
        }
        base = std::filesystem::path(home) / ".local" / "share";
    }
    // classes is the file itself; update creates and locks its parent folder.
    return base / "qdr615" / "classes";
}

Registry Registry::per_user() {
    return Registry(per_user_path());
}

// Drops any entry with the same clsid and appends the new one. A non-empty progid is moved to this
// class; an empty one leaves the progids as they are.
HResult Registry::register_class(const ClassEntry &entry, std::string_view progid) {
    if (!valid_class(entry) || !valid_field(progid))
        return E_INVALIDARG;
    return update(file_, [&](RegistryContent &content) {
        std::erase_if(content.classes, [&](const ClassEntry &c) { return c.clsid == entry.clsid; });
        content.classes.push_back(entry);
        if (!progid.empty()) {
            erase_progid(content, progid);
            content.progids.push_back({std::string(progid), entry.clsid});
        }
        return S_OK;
    });
}

// Also removes every progid that points at clsid. Succeeds even when nothing was registered.
HResult Registry::unregister_class(const Guid &clsid) {
    return update(file_, [&](RegistryContent &content) {
        std::erase_if(content.classes, [&](const ClassEntry &c) { return c.clsid == clsid; });
        std::erase_if(content.progids, [&](const ProgIdEntry &p) { return p.clsid == clsid; });
        return S_OK;
    });
}

// Unlike register_class, this rejects an empty progid. clsid is not checked against the registered
// classes.
HResult Registry::register_progid(std::string_view progid, const Guid &clsid) {
    if (progid.empty() || !valid_field(progid))
        return E_INVALIDARG;
    return update(file_, [&](RegistryContent &content) {
        erase_progid(content, progid);
        content.progids.push_back({std::string(progid), clsid});
        return S_OK;
    });
}

// An entry is identified by libid, major and minor together, so other versions of the same libid
// stay registered.
HResult Registry::register_type_library(const TypeLibraryEntry &entry) {
    if (!entry.module_path.starts_with('/') || !valid_field(entry.module_path) ||
        !valid_field(entry.name))
        return E_INVALIDARG;
    return update(file_, [&](RegistryContent &content) {
        std::erase_if(content.type_libraries, [&](const TypeLibraryEntry &t) {
            return t.libid == entry.libid && t.major == entry.major && t.minor == entry.minor;
        });
        content.type_libraries.push_back(entry);
        return S_OK;
    });
}

HResult Registry::unregister_type_library(const Guid &libid, std::uint16_t major,
                                          std::uint16_t minor) {
    return update(file_, [&](RegistryContent &content) {
        const std::size_t removed = std::erase_if(content.type_libraries, [&](const auto &t) {
            return t.libid == libid && t.major == major && t.minor == minor;
        });
        // Returning TYPE_E_LIBNOTREGISTERED when nothing matched makes update skip the write.
        return removed ? S_OK : TYPE_E_LIBNOTREGISTERED;
    });
}

// Returns the first entry with clsid in file order. The loaded content is a temporary, so the
// match is moved out rather than copied.
std::optional<ClassEntry> Registry::find_class(const Guid &clsid) const {
    for (ClassEntry &c : load(file_).classes) {
        if (c.clsid == clsid)
            return std::move(c);
    }
    return std::nullopt;
}

std::optional<Guid> Registry::class_of_progid(std::string_view progid) const {
    for (const ProgIdEntry &p : load(file_).progids) {
        if (same_name(p.progid, progid))  // programmatic ids ignore case, like member names
            return p.clsid;
    }
    return std::nullopt;
}

// Collects every name mapped to clsid, in file order; the result is empty when there are none.
std::vector<std::string> Registry::progids_of(const Guid &clsid) const {
    std::vector<std::string> out;
    for (ProgIdEntry &p : load(file_).progids) {
        if (p.clsid == clsid)
            out.push_back(std::move(p.progid));
    }
    return out;
}

// Requires an exact major and minor match; no other version is considered.
std::optional<TypeLibraryEntry> Registry::find_type_library(const Guid &libid, std::uint16_t major,
                                                            std::uint16_t minor) const {
    for (TypeLibraryEntry &t : load(file_).type_libraries) {
        if (t.libid == libid && t.major == major && t.minor == minor)
            return std::move(t);
    }
    return std::nullopt;
}

}  // namespace com
