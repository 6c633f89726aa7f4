/*
 * Keeps classes, programmatic ids and type libraries in text registry files. Reads go through
 * load, which caches parsed content per path and parses again once the file's stat stamp changes.
 * A lookup walks lookup_ in order, and the first file naming the id answers. Writes go through
 * update: it locks the folder, checks the target, reads it, applies a change to RegistryLines, and
 * replaces the file whole with a temporary file and rename. per_user reads the user's own file
 * before the XDG data folders; for_registration writes one file chosen by environment and can
 * strip a staging root from module paths.
 */
#include "com/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "names.h"
#include "registry_text.h"
#include "xdg/base_dirs.h"

namespace com {
namespace {

HResult from_errno(int error) {
    // Permission errors become E_ACCESSDENIED, ENOMEM becomes E_OUTOFMEMORY, and every other errno
    // becomes E_FAIL.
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

// Owns a file descriptor and closes it on destruction unless released; a negative value holds
// nothing.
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
    // Handing the descriptor over lets the caller close it and check close's result, as
    // replace_file does.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Reads the whole file; a missing file is an empty registry, one above the size limit fails.
HResult read_text(const std::filesystem::path &file, std::string &text, struct stat *stamp) {
    text.clear();
    // Opening never waits (a FIFO in the file's place), and only a regular file is read.
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        return errno == ENOENT ? S_OK : from_errno(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return from_errno(errno);
    if (!S_ISREG(st.st_mode))
        return E_FAIL;
    // Checked before reading so an oversized file is never loaded into memory.
    if (static_cast<std::uintmax_t>(st.st_size) > Registry::kMaxFileBytes)
        return E_FAIL;
    // The stamp comes from the same open descriptor the text is read from.
    if (stamp)
        *stamp = st;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0)
            return S_OK;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return from_errno(errno);
        }
        text.append(buffer, static_cast<std::size_t>(n));
        // The file can grow past its fstat size while being read, so the limit is checked again.
        if (text.size() > Registry::kMaxFileBytes)  // grew while being read
            return E_FAIL;
    }
}

bool same_file_state(const struct stat &a, const struct stat &b) {
    // A file replaced by rename gets a new inode, and an edit in place changes size or times, so
    // either is parsed again.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The parsed file, from memory while the file is unchanged. Missing, unreadable or oversized
// files are empty.
std::shared_ptr<const RegistryContent> load(const std::filesystem::path &file) {
    struct Parsed {
        struct stat stamp {};
        std::shared_ptr<const RegistryContent> content;
    };
    static std::mutex mutex;
    static std::map<std::filesystem::path, Parsed> parsed;
    // Shared empty content for missing or unreadable files; it is never stored in the cache.
    static const auto empty = std::make_shared<const RegistryContent>();

    struct stat now {};
    // A file that cannot be stat'ed reads as empty, even if older content is cached.
    if (::stat(file.c_str(), &now) != 0)
        return empty;
    {
        std::lock_guard lock(mutex);
        const auto it = parsed.find(file);
        if (it != parsed.end() && same_file_state(it->second.stamp, now))
            return it->second.content;
    }
    std::string text;
    struct stat stamp {};
    if (failed(read_text(file, text, &stamp)))
        return empty;
    // The shared_ptr keeps this content alive for callers even after the cache entry is replaced.
    auto content = std::make_shared<const RegistryContent>(parse_registry(text));
    std::lock_guard lock(mutex);
    parsed[file] = {stamp, content};
    return content;
}

HResult make_folders(const std::filesystem::path &folder) {
    std::string partial;
    // Builds each prefix in turn. For "/a/b" it visits "/", "/a" and "/a/b", creating missing
    // folders with mode 0700 and accepting ones that already exist.
    for (const auto &part : folder) {
        partial = (std::filesystem::path(partial) / part).string();
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return from_errno(errno);
    }
    struct stat st {};
    // mkdir also reports EEXIST for an existing non-folder, so the final path is confirmed to be a
    // folder.
    if (::stat(folder.c_str(), &st) != 0)
        return from_errno(errno);
    return S_ISDIR(st.st_mode) ? S_OK : E_FAIL;
}

HResult write_all(int fd, const std::string &text) {
    std::size_t done = 0;
    // write may write only part of the text, so the loop continues from where it stopped and
    // retries on EINTR.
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

// Writes `text` beside `file` and renames it into place: all or nothing. A new file gets
// `mode`, an existing one keeps its own.
HResult replace_file(const std::filesystem::path &file, const std::string &text) {
    std::string temp = file.string() + ".XXXXXX";
    // The temporary file sits in the same folder, so the rename stays on one file system and
    // replaces the name in one step.
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return from_errno(errno);
    // The registry is no secret; other tools of the same user read it.
    struct stat old {};
    const mode_t mode = ::stat(file.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    // mkostemp creates the file with mode 0600, so the intended mode is set explicitly; an
    // existing file's permission bits, setuid and sticky included, are copied.
    HResult hr = ::fchmod(fd.get(), mode) == 0 ? S_OK : from_errno(errno);
    if (succeeded(hr))
        hr = write_all(fd.get(), text);
    // Flushed before the rename, so the name never points at contents that are not yet on disk.
    if (succeeded(hr) && ::fsync(fd.get()) != 0)
        hr = from_errno(errno);
    if (::close(fd.release()) != 0 && succeeded(hr))
        hr = from_errno(errno);
    if (succeeded(hr) && ::rename(temp.c_str(), file.c_str()) != 0)
        hr = from_errno(errno);
    // On any failure the temporary file is removed and the old file stays as it was.
    if (failed(hr))
        ::unlink(temp.c_str());
    return hr;
}

// The file a registry path stands for: the final target when it is a symlink.
std::filesystem::path written_file(const std::filesystem::path &file) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(file, ec))
        return file;
    // weakly_canonical follows the whole chain of links; if that fails, the link itself is
    // returned and check_writable then refuses it as a link.
    const std::filesystem::path target = std::filesystem::weakly_canonical(file, ec);
    return ec ? file : target;
}

// S_OK when `target` (a final target, no link) may be replaced, else the failure and why in
// `reason`: only a regular file of the caller's own may, so that registration run with another
// user's environment (or through a link to a device) replaces nothing but the caller's registry.
HResult check_writable(const std::filesystem::path &target, std::string &reason) {
    struct stat st {};
    // lstat does not follow links, so a link swapped in after written_file is caught here. A
    // missing file is fine, since replace_file creates it.
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return S_OK;
        reason = std::strerror(errno);
        return from_errno(errno);
    }
    if (!S_ISREG(st.st_mode)) {
        const char *what = S_ISDIR(st.st_mode)    ? "a folder"
                           : S_ISCHR(st.st_mode)  ? "a character device"
                           : S_ISBLK(st.st_mode)  ? "a block device"
                           : S_ISFIFO(st.st_mode) ? "a FIFO"
                           : S_ISSOCK(st.st_mode) ? "a socket"
                           : S_ISLNK(st.st_mode)  ? "a link that changed meanwhile"
                                                  : "not a file";
        reason = std::string("it is ") + what + ", not a regular file";
        return E_FAIL;
    }
    // Compared with the effective user id, the one whose files this process creates.
    if (st.st_uid != ::geteuid()) {
        reason = "it belongs to another user (uid " + std::to_string(st.st_uid) + ")";
        return E_ACCESSDENIED;
    }
    return S_OK;
}

// Read, change and write back under an exclusive lock on the folder, so that two
// registrations running at once do not lose each other's entries.
HResult update(const std::filesystem::path &file,
               const std::function<HResult(RegistryLines &)> &change) {
    if (file.empty())
        return E_FAIL;  // a user without a home has no registry of their own
    const std::filesystem::path folder = file.parent_path();
    // The folder must exist before it can be opened for the lock.
    HResult hr = make_folders(folder);
    if (failed(hr))
        return hr;
    // The lock is taken on the folder, not the file, because rename replaces the file's inode and
    // a lock on the old file would not cover the new one. Closing `lock` on return releases it.
    Fd lock(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (lock.get() < 0)
        return from_errno(errno);
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return from_errno(errno);
    }
    // Reading happens under the lock, so the change applies to the latest entries, including those
    // another registration just wrote.
    const std::filesystem::path target = written_file(file);
    std::string reason;
    hr = check_writable(target, reason);
    if (failed(hr))
        return hr;
    std::string text;
    hr = read_text(target, text, nullptr);
    if (failed(hr))
        return hr;
    if (text.empty())
        text = "# qdr615 component registry: see platform/com/include/com/registry.h\n";
    RegistryLines lines(text);
    hr = change(lines);
    // A failed change writes nothing.
    if (failed(hr))
        return hr;
    return replace_file(target, lines.text());
}

bool names_id(const RegistryLines::Fields &f, std::string_view kind, const Guid &id) {
    // Needs a kind field and an id field; only ids equal to `id` match.
    return f.size() >= 2 && f[0] == kind && Guid::parse(f[1]) == id;
}

bool names_progid(const RegistryLines::Fields &f, std::string_view progid) {
    return f.size() >= 2 && f[0] == "progid" && same_name(f[1], progid);
}

bool names_library(const RegistryLines::Fields &f, const Guid &libid, std::uint16_t major,
                   std::uint16_t minor) {
    // The version field is compared as text, so major 1 and minor 0 match only "1.0".
    return names_id(f, "typelib", libid) && f.size() >= 3 &&
           f[2] == std::to_string(major) + '.' + std::to_string(minor);
}

std::vector<std::filesystem::path> data_folder_files() {
    // One file per XDG data folder, as <folder>/qdr615/classes, in the order data_dirs returns
    // them.
    std::vector<std::filesystem::path> files;
    for (const std::string &folder : qdr615::xdg::data_dirs())
        files.push_back(std::filesystem::path(folder) / "qdr615" / "classes");
    return files;
}

bool valid_class(const ClassEntry &entry) {
    // Module paths must be absolute, so loading never depends on library search paths.
    return entry.module_path.starts_with('/') && valid_field(entry.module_path) &&
           valid_field(entry.threading_model) && valid_field(entry.user_type_name);
}

}  // namespace

std::string Registry::unwritable_reason(const std::filesystem::path &file) {
    std::string reason;
    // Empty when the target is writable or does not exist yet; the code is discarded and only the
    // reason returned.
    check_writable(written_file(file), reason);
    return reason;
}

std::filesystem::path Registry::per_user_path() {
    const std::string data_home = qdr615::xdg::user_dir(qdr615::xdg::base_dir::data);
    // Empty when the user's data folder is unknown; update then fails with E_FAIL for this path.
    if (data_home.empty())
        return {};
    return std::filesystem::path(data_home) / "qdr615" / "classes";
}

Registry::Registry(std::filesystem::path file, std::vector<std::filesystem::path> lookup,
                   std::string staging_root)
    : file_(std::move(file)), lookup_(std::move(lookup)), staging_root_(std::move(staging_root)) {}

Registry Registry::per_user() {
    const std::filesystem::path own = per_user_path();
    std::vector<std::filesystem::path> lookup;
    // The user's own file is searched first, so its entries shadow those in the data folders;
    // writes go only to it.
    if (!own.empty())
        lookup.push_back(own);
    for (std::filesystem::path &file : data_folder_files())
        lookup.push_back(std::move(file));
    return Registry(own, std::move(lookup), {});
}

Registry Registry::for_registration() {
    const char *file = std::getenv("QDR615_REGISTER_FILE");
    // The environment overrides are used only when they are absolute paths; otherwise the per-user
    // file and no staging root apply.
    std::filesystem::path target = file && file[0] == '/' ? file : per_user_path();
    const char *root = std::getenv("QDR615_REGISTER_ROOT");
    std::string staging = root && root[0] == '/' ? root : "";
    // Trailing slashes are stripped so the root "/stage/" matches "/stage/usr/lib/m.so".
    while (staging.ends_with('/'))
        staging.pop_back();
    // A registration registry reads only the file it writes.
    return Registry(target, {target}, std::move(staging));
}

std::optional<std::string> Registry::recorded(const std::string &path) const {
    if (staging_root_.empty())
        return path;
    // The added '/' requires a folder boundary: with root "/stage", "/stage/usr/lib/m.so" records
    // as "/usr/lib/m.so", while "/stage2/m.so" is refused.
    if (!path.starts_with(staging_root_ + '/'))
        return std::nullopt;
    return path.substr(staging_root_.size());
}

HResult Registry::register_class(const ClassEntry &given, std::string_view progid) {
    const std::optional<std::string> path = recorded(given.module_path);
    ClassEntry entry = given;
    entry.module_path = path.value_or("");
    // An invalid entry is refused before the file is locked or touched.
    if (!path || !valid_class(entry) || !valid_field(progid))
        return E_INVALIDARG;
    return update(file_, [&](RegistryLines &lines) {
        // Removes any earlier line for this class and any line for the same programmatic id in any
        // case, so registering again replaces rather than duplicates.
        lines.remove_if([&](const auto &f) {
            return names_id(f, "class", entry.clsid) ||
                   (!progid.empty() && names_progid(f, progid));
        });
        lines.append(class_line(entry));
        if (!progid.empty())
            lines.append(progid_line(progid, entry.clsid));
        return S_OK;
    });
}

HResult Registry::unregister_class(const Guid &clsid) {
    return update(file_, [&](RegistryLines &lines) {
        lines.remove_if([&](const auto &f) {
            // Removes the class line and every programmatic id line whose third field names the
            // class; it succeeds even when nothing matched.
            return names_id(f, "class", clsid) ||
                   (f.size() >= 3 && f[0] == "progid" && Guid::parse(f[2]) == clsid);
        });
        return S_OK;
    });
}

HResult Registry::register_progid(std::string_view progid, const Guid &clsid) {
    // The class itself is not required to be registered.
    if (progid.empty() || !valid_field(progid))
        return E_INVALIDARG;
    return update(file_, [&](RegistryLines &lines) {
        lines.remove_if([&](const auto &f) { return names_progid(f, progid); });
        lines.append(progid_line(progid, clsid));
        return S_OK;
    });
}

HResult Registry::register_type_library(const TypeLibraryEntry &given) {
    const std::optional<std::string> path = recorded(given.module_path);
    TypeLibraryEntry entry = given;
    entry.module_path = path.value_or("");
    if (!path || !entry.module_path.starts_with('/') || !valid_field(entry.module_path) ||
        !valid_field(entry.name))
        return E_INVALIDARG;
    return update(file_, [&](RegistryLines &lines) {
        // Replaces any earlier line for the same libid and version; other versions stay.
        lines.remove_if(
            [&](const auto &f) { return names_library(f, entry.libid, entry.major, entry.minor); });
        lines.append(type_library_line(entry));
        return S_OK;
    });
}

HResult Registry::unregister_type_library(const Guid &libid, std::uint16_t major,
                                          std::uint16_t minor) {
    return update(file_, [&](RegistryLines &lines) {
        const std::size_t removed =
            lines.remove_if([&](const auto &f) { return names_library(f, libid, major, minor); });
        // With nothing removed, update returns this failure before writing, so the file is left
        // untouched.
        return removed ? S_OK : TYPE_E_LIBNOTREGISTERED;
    });
}

// Each lookup: the first file that names the id answers with its last entry for it.
std::optional<ClassEntry> Registry::find_class(const Guid &clsid) const {
    for (const std::filesystem::path &file : lookup_) {
        // content is held for the whole search, so a concurrent reload cannot free the entries
        // being scanned.
        const auto content = load(file);
        const auto &all = content->classes;
        // Searching from the end makes the last line for the id in a file win.
        const auto it = std::find_if(all.rbegin(), all.rend(),
                                     [&](const ClassEntry &c) { return c.clsid == clsid; });
        if (it != all.rend())
            return *it;
    }
    return std::nullopt;
}

std::optional<Guid> Registry::class_of_progid(std::string_view progid) const {
    for (const std::filesystem::path &file : lookup_) {
        const auto content = load(file);
        const auto &all = content->progids;
        // Programmatic ids ignore case, like member names.
        const auto it = std::find_if(all.rbegin(), all.rend(), [&](const ProgIdEntry &p) {
            return same_name(p.progid, progid);
        });
        if (it != all.rend())
            return it->clsid;
    }
    return std::nullopt;
}

std::vector<std::string> Registry::progids_of(const Guid &clsid) const {
    for (const std::filesystem::path &file : lookup_) {
        std::vector<std::string> out;
        for (const ProgIdEntry &p : load(file)->progids) {
            // Within one file, each later line for a name removes earlier ones in any case. For
            // lines "A -> X" then "a -> Y", asking for X yields nothing, because A was moved to Y.
            std::erase_if(out, [&](const std::string &id) { return same_name(id, p.progid); });
            if (p.clsid == clsid)
                out.push_back(p.progid);
        }
        // The first file with any programmatic id for the class answers; later files are not
        // merged in.
        if (!out.empty())
            return out;
    }
    return {};
}

std::optional<TypeLibraryEntry> Registry::find_type_library(const Guid &libid, std::uint16_t major,
                                                            std::uint16_t minor) const {
    for (const std::filesystem::path &file : lookup_) {
        const auto content = load(file);
        const auto &all = content->type_libraries;
        const auto it = std::find_if(all.rbegin(), all.rend(), [&](const TypeLibraryEntry &t) {
            // Only an exact major and minor match counts; no other version is accepted as a
            // substitute.
            return t.libid == libid && t.major == major && t.minor == minor;
        });
        if (it != all.rend())
            return *it;
    }
    return std::nullopt;
}

}  // namespace com
