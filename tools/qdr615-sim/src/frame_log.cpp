/*
 * Formats frame log lines and appends them to the file FrameLog::open opens, stamped with
 * CLOCK_MONOTONIC; frame_log_text builds the text and line() adds the stamp and writes it, with
 * failing_ keeping a write error from being reported on every frame.
 */
#include "frame_log.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "protocol.h"

namespace qdr615sim {

std::string frame_log_text(std::string_view direction, std::span<const uint8_t> bytes,
                           std::string_view reason, bool all_bytes) {
    std::string text(direction);
    // A frame longer than the settings frame, such as a 1543-byte sample frame, is cut to its
    // first kCommandLength bytes unless all_bytes is set.
    const bool long_frame = bytes.size() > kSettingsLength;
    const size_t shown = long_frame && !all_bytes ? kCommandLength : bytes.size();
    char hex[4];
    for (size_t i = 0; i < shown; ++i) {
        std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
        text += hex;
    }
    if (long_frame && !all_bytes)
        text += " ...";
    text += ' ';
    if (!reason.empty()) {
        text += reason;
    } else if (bytes.size() >= 2) {
        text += code_name(bytes[1]);
    }
    if (long_frame)
        text += " " + std::to_string(bytes.size()) + " bytes";
    return text;
}

FrameLog::~FrameLog() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool FrameLog::open(const std::string &path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0)
        return false;
    path_ = path;
    // Set before the start line so a failure there prints nothing; open's false return reports it
    // instead.
    failing_ = true;  // the caller tells a failed start itself
    if (!line("start qdr615-sim")) {
        // close may change errno, so the write's error is kept for the caller.
        const int saved = errno;
        ::close(fd_);
        fd_ = -1;
        errno = saved;
        return false;
    }
    return true;
}

bool FrameLog::line(const std::string &text) {
    if (fd_ < 0)
        return true;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char stamp[32];
    // Seconds and microseconds: tv_sec 12 and tv_nsec 345678901 give "12.345678 ".
    std::snprintf(stamp, sizeof stamp, "%lld.%06ld ", static_cast<long long>(now.tv_sec),
                  now.tv_nsec / 1000);
    const std::string whole = stamp + text + "\n";
    // One write per line keeps lines whole; a full disk loses log lines, and
    // says so once rather than once a frame.
    const ssize_t n = ::write(fd_, whole.data(), whole.size());
    const bool written = n == static_cast<ssize_t>(whole.size());
    if (!written && n >= 0)
        errno = EIO;  // a short write: the disk is full
    if (!written && !failing_) {
        const int saved = errno;
        std::fprintf(stderr, "qdr615-sim: cannot write log %s: %s\n", path_.c_str(),
                     std::strerror(saved));
        errno = saved;
    }
    // Cleared by the next whole line, so a later failure is reported again.
    failing_ = !written;
    return written;
}

}  // namespace qdr615sim
