/*
 * Builds the scope's device end and the link that lets programs find it. A pseudo-terminal is
 * opened raw, its slave is closed and its master made non-blocking. claim then makes the link's
 * folders, takes an exclusive flock on LINK.lock, writes the pid into it and swaps a symlink into
 * place through a temporary name. The returned LinkRegistration keeps the lock descriptor open for
 * its lifetime. retarget swaps the link the same way, and the destructor removes the link and the
 * lock file before releasing the lock.
 */
#include "port_link.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "xdg/base_dirs.h"

namespace qdr615sim {
namespace {

std::string lock_path_for(const std::string &link_path) {
    return link_path + ".lock";
}

// Creates each prefix of the folder in turn and ignores those that exist: "/a/b" tries "/a" then
// "/a/b", skipping the empty prefix before a leading slash. On failure errno stays set for the
// caller's message.
bool make_folders(const std::string &folder) {
    std::string path;
    size_t start = 0;
    while (start <= folder.size()) {
        const size_t slash = folder.find('/', start);
        path = folder.substr(0, slash);
        if (!path.empty() && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return true;
}

// Reads from offset 0 without moving the file position and strips trailing newlines and spaces. At
// most 31 bytes are read, and a read error or an empty file gives "unknown". The result is used
// only in a message.
std::string read_pid(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    std::string pid(buf, n > 0 ? static_cast<size_t>(n) : 0);
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' '))
        pid.pop_back();
    return pid.empty() ? "unknown" : pid;
}

// Compares device and inode, so a lock file removed and recreated under the same name counts as a
// different file.
bool same_file(int fd, const std::string &path) {
    struct stat by_fd {};
    struct stat by_path {};
    return ::fstat(fd, &by_fd) == 0 && ::stat(path.c_str(), &by_path) == 0 &&
           by_fd.st_dev == by_path.st_dev && by_fd.st_ino == by_path.st_ino;
}

// The owner's lock. A program resolving the link may hold a shared try lock
// for an instant to see whether the owner runs: that is not an owner, so a
// busy lock is tried for a little while before it counts as held.
bool take_lock(int fd) {
    // Twenty tries a millisecond apart, about 20 ms in all; any error other than "would block"
    // fails at once.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK)
            return false;
        ::usleep(1000);
    }
    return false;
}

}  // namespace

std::optional<PseudoTerminal> open_pseudo_terminal() {
    // The raw settings go to openpty, so the slave starts raw at 57600. VMIN 1 with VTIME 0 makes
    // a client's read return as soon as one byte is there.
    termios raw{};
    cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&raw, B57600);
    cfsetospeed(&raw, B57600);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    int master = -1;
    int slave = -1;
    char name[128] = {};
    if (::openpty(&master, &slave, name, &raw, nullptr) != 0)
        return std::nullopt;
    // Only clients hold the slave: with none open, the master reports a hang-up.
    ::close(slave);
    // Non-blocking, so the master's reads and writes return at once instead of waiting on a slow
    // or absent client; close-on-exec keeps the master out of children.
    const int flags = ::fcntl(master, F_GETFL);
    if (flags < 0 || ::fcntl(master, F_SETFL, flags | O_NONBLOCK) != 0 ||
        ::fcntl(master, F_SETFD, FD_CLOEXEC) != 0) {
        // close may change errno, so it is restored and the caller sees the fcntl failure.
        const int saved = errno;
        ::close(master);
        errno = saved;
        return std::nullopt;
    }
    return PseudoTerminal{master, name};
}

std::optional<std::string> com_link_path(int com_number) {
    // An empty result means there is no usable configuration folder, which is reported as nothing.
    const std::string config_home = qdr615::xdg::user_dir(qdr615::xdg::base_dir::config);
    if (config_home.empty())
        return std::nullopt;
    return config_home + "/qdr615/ports/com" + std::to_string(com_number);
}

std::optional<LinkRegistration> LinkRegistration::claim(const std::string &link_path,
                                                        const std::string &target,
                                                        std::string &error) {
    // A bare file name has no parent folder, so nothing is created for it.
    const std::string folder = std::filesystem::path(link_path).parent_path().string();
    if (!folder.empty() && !make_folders(folder)) {
        error = "cannot create " + folder + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const std::string lock_path = lock_path_for(link_path);
    // At most ten rounds. A round starts again when another simulator created the lock file first,
    // or when the locked file was replaced before the lock took hold.
    for (int attempt = 0; attempt < 10; ++attempt) {
        int fd = ::open(lock_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        // There is no lock file. If the link path exists anyway, something other than a simulator
        // made it, so it is left untouched.
        if (fd < 0 && errno == ENOENT) {
            struct stat st {};
            if (::lstat(link_path.c_str(), &st) == 0) {
                error = link_path + " exists but no simulator made it (no " + lock_path +
                        "); remove it or choose another port";
                return std::nullopt;
            }
            fd =
                ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0 && errno == EEXIST)
                continue;  // another simulator was quicker
        }
        if (fd < 0) {
            error = "cannot open " + lock_path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        // A lock still held after take_lock's wait means a running owner; the pid in the message
        // comes from the file that owner wrote.
        if (!take_lock(fd)) {
            error = link_path + " belongs to a running simulator (pid " + read_pid(fd) +
                    "); stop it or choose another port";
            ::close(fd);
            return std::nullopt;
        }
        // The previous owner may have removed the lock file between our open
        // and our lock; a lock on a removed file guards nothing.
        if (!same_file(fd, lock_path)) {
            ::close(fd);
            continue;
        }
        const std::string pid = std::to_string(::getpid()) + "\n";
        // Truncating first means a shorter pid leaves no digits of a longer earlier one.
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
            error = "cannot write " + lock_path + ": " + std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        struct stat st {};
        // Only a symbolic link may be replaced. On refusal, the lock file this claim opened and
        // locked is removed again.
        if (::lstat(link_path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
            error = link_path + " is not a link; remove it or choose another port";
            ::unlink(lock_path.c_str());
            ::close(fd);
            return std::nullopt;
        }
        // Replace a stale link in one step: nobody sees the name missing.
        const std::string temp = link_path + ".new." + std::to_string(::getpid());
        ::unlink(temp.c_str());
        // The temporary name carries the pid, so two processes never share it. rename over the old
        // name is atomic, so readers see either the old link or the new one.
        if (::symlink(target.c_str(), temp.c_str()) != 0 ||
            ::rename(temp.c_str(), link_path.c_str()) != 0) {
            error = "cannot create " + link_path + ": " + std::strerror(errno);
            ::unlink(temp.c_str());
            ::unlink(lock_path.c_str());
            ::close(fd);
            return std::nullopt;
        }
        // The lock descriptor passes to the registration and stays open, keeping the flock held,
        // until the registration is destroyed.
        return LinkRegistration(link_path, target, fd);
    }
    error = "cannot claim " + link_path + ": its lock file keeps changing";
    return std::nullopt;
}

bool LinkRegistration::retarget(const std::string &target, std::string &error) {
    // Uses the same one-step swap as claim. On failure the old link stays in place and target_ is
    // unchanged.
    const std::string temp = link_path_ + ".new." + std::to_string(::getpid());
    ::unlink(temp.c_str());
    if (::symlink(target.c_str(), temp.c_str()) != 0 ||
        ::rename(temp.c_str(), link_path_.c_str()) != 0) {
        error = "cannot point " + link_path_ + " at " + target + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    target_ = target;
    return true;
}

LinkRegistration::LinkRegistration(std::string link_path, std::string target, int lock_fd)
    : link_path_(std::move(link_path)), target_(std::move(target)), lock_fd_(lock_fd) {}

LinkRegistration::LinkRegistration(LinkRegistration &&other) noexcept
    : link_path_(std::move(other.link_path_)),
      target_(std::move(other.target_)),
      lock_fd_(other.lock_fd_) {
    // The moved-from object gives up the descriptor, so only one destructor cleans up.
    other.lock_fd_ = -1;
}

LinkRegistration::~LinkRegistration() {
    if (lock_fd_ < 0)
        return;
    // Remove the link only if it is still ours, then the lock file while the
    // lock is held, so no newcomer locks a file that is about to vanish.
    std::error_code ec;
    // read_symlink's result is compared with the stored target. A link pointed elsewhere, or one
    // that cannot be read (ec set), stays in place.
    if (std::filesystem::read_symlink(link_path_, ec) == target_ && !ec)
        ::unlink(link_path_.c_str());
    ::unlink(lock_path_for(link_path_).c_str());
    ::close(lock_fd_);
}

}  // namespace qdr615sim
