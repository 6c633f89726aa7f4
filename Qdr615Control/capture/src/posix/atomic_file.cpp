#include "qdr615control/atomic_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace qdr615control {
namespace {

std::string Reason(const char *step, int error) {
    return std::string(step) + ": " + std::strerror(error);
}

// While it lives, a file-size limit or a reader that went away makes a write
// fail (EFBIG, EPIPE) instead of ending the process: hosts of the control may
// not ignore those signals themselves. A signal raised meanwhile is taken back.
class WriteSignalsHeld {
public:
    WriteSignalsHeld() {
        sigemptyset(&held_);
        sigaddset(&held_, SIGXFSZ);
        sigaddset(&held_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &held_, &before_);
    }
    ~WriteSignalsHeld() {
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        for (const int signal : {SIGXFSZ, SIGPIPE}) {
            if (sigismember(&pending, signal) && !sigismember(&before_, signal)) {
                sigset_t one;
                sigemptyset(&one);
                sigaddset(&one, signal);
                const timespec now{};
                sigtimedwait(&one, nullptr, &now);
            }
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    WriteSignalsHeld(const WriteSignalsHeld &) = delete;
    WriteSignalsHeld &operator=(const WriteSignalsHeld &) = delete;

private:
    sigset_t held_;
    sigset_t before_;
};

// Every byte, or the reason why not: a short write (a full disk, a size
// limit) is a failure, not a smaller file.
std::string WriteAll(int fd, const std::string &bytes) {
    const char *data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {  // standard output may not block
                pollfd ready{fd, POLLOUT, 0};
                ::poll(&ready, 1, -1);
                continue;
            }
            return Reason("write", errno);
        }
        if (n == 0) {
            return Reason("write", ENOSPC);
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return {};
}

std::string Folder(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The file `path` stands for once every symlink is followed (it may not exist
// yet); empty with errno set when the links do not end.
std::string FinalTarget(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            return errno == ENOENT ? path : std::string();
        }
        if (!S_ISLNK(st.st_mode)) {
            return path;
        }
        std::string target(static_cast<size_t>(st.st_size) + 256, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<size_t>(n) >= target.size()) {
            if (n >= 0) {
                errno = ENAMETOOLONG;
            }
            return {};
        }
        target.resize(static_cast<size_t>(n));
        path = target.starts_with('/') ? target : Folder(path) + '/' + target;
    }
    errno = ELOOP;
    return {};
}

// A name nobody can guess, so that nobody can take it first (as another user
// could in a shared folder); short, so that any name the target may have fits.
std::string TempName(const std::string &folder) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[16];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        return {};
    }
    std::string name = folder + "/.save-";
    for (const unsigned char byte : random) {
        name += kLetters[byte % (sizeof kLetters - 1)];
    }
    return name + ".tmp";
}

// Writes a temporary file beside `final_name` and renames it over it. An
// older file's mode (and owner, where allowed) carries over.
std::string Replace(const std::string &final_name, const struct stat *old,
                    const std::string &bytes) {
    std::string temp_name;
    int fd = -1;
    for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
        temp_name = TempName(Folder(final_name));
        if (temp_name.empty()) {
            return Reason("random name", errno);
        }
        // A new file's mode follows the user's umask, as for any new file.
        fd = ::open(temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    old ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) {
            return Reason("create", errno);
        }
    }
    if (fd < 0) {
        return Reason("create", EEXIST);
    }
    std::string error;
    if (old) {
        if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) {
            [[maybe_unused]] const int kept = ::fchown(fd, old->st_uid, old->st_gid);
        }
        if (::fchmod(fd, old->st_mode & 0777) != 0) {
            error = Reason("mode", errno);
        }
    }
    if (error.empty()) {
        error = WriteAll(fd, bytes);
    }
    if (error.empty() && ::fsync(fd) != 0) {
        error = Reason("sync", errno);
    }
    if (::close(fd) != 0 && error.empty()) {
        error = Reason("close", errno);
    }
    if (error.empty() && ::rename(temp_name.c_str(), final_name.c_str()) != 0) {
        error = Reason("rename", errno);
    }
    if (!error.empty()) {
        ::unlink(temp_name.c_str());
    }
    return error;
}

// A FIFO or a character device takes the bytes as they come: there is no file
// to replace. A FIFO nobody reads fails at once rather than waiting for ever.
std::string Stream(const std::string &path, const struct stat &seen, const std::string &bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENXIO && S_ISFIFO(seen.st_mode)) {
            return "no program reads from this FIFO";
        }
        return Reason("open", errno);
    }
    struct stat st {};
    std::string error;
    if (::fstat(fd, &st) != 0) {
        error = Reason("open", errno);
    } else if (st.st_dev != seen.st_dev || st.st_ino != seen.st_ino) {
        error = "the file changed while it was being saved";
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) {
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        }
        error = WriteAll(fd, bytes);
    }
    if (::close(fd) != 0 && error.empty()) {
        error = Reason("close", errno);
    }
    return error;
}

std::string NotAFile(mode_t mode) {
    const char *what = S_ISDIR(mode)    ? "a folder"
                       : S_ISSOCK(mode) ? "a socket"
                       : S_ISBLK(mode)  ? "a block device"
                                        : "something other than a file";
    return std::string("it is ") + what + ", not a file";
}

}  // namespace

std::string WriteWholeFile(const std::string &path, const std::string &bytes) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        return "no valid file name";
    }
    const WriteSignalsHeld held;
    if (path == "-") {
        return WriteAll(STDOUT_FILENO, bytes);
    }
    // What the name finally stands for, seen without opening it for writing
    // (which would block on a FIFO or act on a device).
    const int seen_fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (seen_fd < 0) {
        if (errno != ENOENT) {
            return Reason("open", errno);
        }
        const std::string final_name = FinalTarget(path);
        if (final_name.empty()) {
            return Reason("open", errno);
        }
        return Replace(final_name, nullptr, bytes);
    }
    struct stat seen {};
    const int stat_result = ::fstat(seen_fd, &seen);
    const int stat_error = errno;
    ::close(seen_fd);
    if (stat_result != 0) {
        return Reason("open", stat_error);
    }
    if (S_ISFIFO(seen.st_mode) || S_ISCHR(seen.st_mode)) {
        return Stream(path, seen, bytes);
    }
    if (!S_ISREG(seen.st_mode)) {
        return NotAFile(seen.st_mode);
    }
    const std::string final_name = FinalTarget(path);
    if (final_name.empty()) {
        return Reason("open", errno);
    }
    // The file replaced is the one that was seen (not another one a link of
    // the system, such as those of /proc, merely names).
    struct stat target {};
    if (::lstat(final_name.c_str(), &target) != 0 || target.st_dev != seen.st_dev ||
        target.st_ino != seen.st_ino) {
        return "the file changed while it was being saved";
    }
    return Replace(final_name, &seen, bytes);
}

}  // namespace qdr615control
