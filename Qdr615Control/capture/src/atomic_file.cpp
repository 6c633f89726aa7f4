#include "qdr615control/atomic_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace qdr615control {
namespace {

QString Reason(const char *step, int error) {
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(step),
                                        QString::fromLocal8Bit(std::strerror(error)));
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
QString WriteAll(int fd, const QByteArray &bytes) {
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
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
        left -= n;
    }
    return {};
}

QByteArray Folder(const QByteArray &path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : path.left(slash);
}

// The file `path` stands for once every symlink is followed (it may not exist
// yet); empty with errno set when the links do not end.
QByteArray FinalTarget(QByteArray path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0) {
            return errno == ENOENT ? path : QByteArray();
        }
        if (!S_ISLNK(st.st_mode)) {
            return path;
        }
        QByteArray target(static_cast<qsizetype>(st.st_size) + 256, '\0');
        const ssize_t n = ::readlink(path.constData(), target.data(), target.size());
        if (n < 0 || n >= target.size()) {
            if (n >= 0) {
                errno = ENAMETOOLONG;
            }
            return {};
        }
        target.truncate(n);
        path = target.startsWith('/') ? target : Folder(path) + '/' + target;
    }
    errno = ELOOP;
    return {};
}

// A name nobody can guess, so that nobody can take it first (as another user
// could in a shared folder); short, so that any name the target may have fits.
QByteArray TempName(const QByteArray &folder) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[16];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        return {};
    }
    QByteArray name = folder + "/.save-";
    for (const unsigned char byte : random) {
        name.append(kLetters[byte % (sizeof kLetters - 1)]);
    }
    return name + ".tmp";
}

// Writes a temporary file beside `final_name` and renames it over it. An
// older file's mode (and owner, where allowed) carries over.
QString Replace(const QByteArray &final_name, const struct stat *old, const QByteArray &bytes) {
    QByteArray temp_name;
    int fd = -1;
    for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
        temp_name = TempName(Folder(final_name));
        if (temp_name.isEmpty()) {
            return Reason("random name", errno);
        }
        // A new file's mode follows the user's umask, as for any new file.
        fd = ::open(temp_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    old ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) {
            return Reason("create", errno);
        }
    }
    if (fd < 0) {
        return Reason("create", EEXIST);
    }
    QString error;
    if (old) {
        if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) {
            [[maybe_unused]] const int kept = ::fchown(fd, old->st_uid, old->st_gid);
        }
        if (::fchmod(fd, old->st_mode & 0777) != 0) {
            error = Reason("mode", errno);
        }
    }
    if (error.isEmpty()) {
        error = WriteAll(fd, bytes);
    }
    if (error.isEmpty() && ::fsync(fd) != 0) {
        error = Reason("sync", errno);
    }
    if (::close(fd) != 0 && error.isEmpty()) {
        error = Reason("close", errno);
    }
    if (error.isEmpty() && ::rename(temp_name.constData(), final_name.constData()) != 0) {
        error = Reason("rename", errno);
    }
    if (!error.isEmpty()) {
        ::unlink(temp_name.constData());
    }
    return error;
}

// A FIFO or a character device takes the bytes as they come: there is no file
// to replace. A FIFO nobody reads fails at once rather than waiting for ever.
QString Stream(const QByteArray &path, const struct stat &seen, const QByteArray &bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENXIO && S_ISFIFO(seen.st_mode)) {
            return QStringLiteral("no program reads from this FIFO");
        }
        return Reason("open", errno);
    }
    struct stat st {};
    QString error;
    if (::fstat(fd, &st) != 0) {
        error = Reason("open", errno);
    } else if (st.st_dev != seen.st_dev || st.st_ino != seen.st_ino) {
        error = QStringLiteral("the file changed while it was being saved");
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) {
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        }
        error = WriteAll(fd, bytes);
    }
    if (::close(fd) != 0 && error.isEmpty()) {
        error = Reason("close", errno);
    }
    return error;
}

QString NotAFile(mode_t mode) {
    const char *what = S_ISDIR(mode)    ? "a folder"
                       : S_ISSOCK(mode) ? "a socket"
                       : S_ISBLK(mode)  ? "a block device"
                                        : "something other than a file";
    return QStringLiteral("it is %1, not a file").arg(QString::fromUtf8(what));
}

}  // namespace

QString WriteFileAtomically(const QByteArray &path, const QByteArray &bytes) {
    if (path.isEmpty() || path.contains('\0')) {
        return QStringLiteral("no valid file name");
    }
    const WriteSignalsHeld held;
    if (path == "-") {
        return WriteAll(STDOUT_FILENO, bytes);
    }
    // What the name finally stands for, seen without opening it for writing
    // (which would block on a FIFO or act on a device).
    const int seen_fd = ::open(path.constData(), O_PATH | O_CLOEXEC);
    if (seen_fd < 0) {
        if (errno != ENOENT) {
            return Reason("open", errno);
        }
        const QByteArray final_name = FinalTarget(path);
        if (final_name.isEmpty()) {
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
    const QByteArray final_name = FinalTarget(path);
    if (final_name.isEmpty()) {
        return Reason("open", errno);
    }
    // The file replaced is the one that was seen (not another one a link of
    // the system, such as those of /proc, merely names).
    struct stat target {};
    if (::lstat(final_name.constData(), &target) != 0 || target.st_dev != seen.st_dev ||
        target.st_ino != seen.st_ino) {
        return QStringLiteral("the file changed while it was being saved");
    }
    return Replace(final_name, &seen, bytes);
}

QString WriteFileAtomically(const QString &path, const QByteArray &bytes) {
    return WriteFileAtomically(QFile::encodeName(path), bytes);
}

QString WritePngAtomically(const QByteArray &path, const QImage &image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return QStringLiteral("the picture could not be encoded as PNG");
    }
    return WriteFileAtomically(path, png);
}

QString WritePngAtomically(const QString &path, const QImage &image) {
    return WritePngAtomically(QFile::encodeName(path), image);
}

QString ArgumentText(const char *argument) {
    QString text;
    const auto *bytes = reinterpret_cast<const unsigned char *>(argument);
    const size_t size = std::strlen(argument);
    size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        char32_t code = 0;
        size_t length = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            code = lead;
            length = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F;
            length = 2;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F;
            length = 3;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07;
            length = 4;
            least = 0x10000;
        }
        bool valid = length > 0 && i + length <= size;
        for (size_t k = 1; valid && k < length; ++k) {
            valid = (bytes[i + k] & 0xC0) == 0x80;
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        valid = valid && code >= least && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid) {
            text.append(QChar(static_cast<char16_t>(0xDC00 + lead)));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            text.append(QChar(QChar::highSurrogate(code)));
            text.append(QChar(QChar::lowSurrogate(code)));
        } else {
            text.append(QChar(static_cast<char16_t>(code)));
        }
        i += length;
    }
    return text;
}

QByteArray ArgumentBytes(const QString &text) {
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        char32_t code = unit;
        if (unit >= 0xDC80 && unit <= 0xDCFF) {
            bytes.append(static_cast<char>(unit - 0xDC00));
            continue;
        }
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            code = QChar::surrogateToUcs4(unit, text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            code = 0xFFFD;
        }
        const char32_t one[1] = {code};
        bytes.append(QString::fromUcs4(one, 1).toUtf8());
    }
    return bytes;
}

}  // namespace qdr615control
