// The --log file: one line per frame received, dropped or sent, stamped with
// the monotonic clock so another process can line its own events up with it.
//
//   <seconds> recv 0F 23 0A 00 C4 04 TX_COMMAND_SET_TIMEBASE
//   <seconds> drop 11 22 33 no start byte
//   <seconds> sent 0F 31 0C 00 00 ... TX_COMMAND_READ_SAMPLE_BUFFER 1543 bytes
//
// A sent frame is stamped when its last byte has been written. The first
// line, "<seconds> start qdr615-sim", shows at once that the log takes lines.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qdr615sim {

// One line without its time stamp: direction, hex (the first 6 bytes of a
// frame longer than 29, then "..."), the protocol name of byte 1 for frames,
// the reason for dropped bytes, and the length of long frames.
// With all_bytes, a long frame's hex is whole and has no "...".
std::string frame_log_text(std::string_view direction, std::span<const uint8_t> bytes,
                           std::string_view reason = {}, bool all_bytes = false);

class FrameLog {
public:
    FrameLog() = default;
    ~FrameLog();
    FrameLog(const FrameLog &) = delete;
    FrameLog &operator=(const FrameLog &) = delete;

    // Appends to `path` (created 0600) and writes the start line. False with
    // errno set when it cannot open or write it.
    bool open(const std::string &path);
    bool is_open() const { return fd_ >= 0; }
    void set_all_bytes(bool all_bytes) { all_bytes_ = all_bytes; }
    bool all_bytes() const { return all_bytes_; }

    // Writes "<monotonic seconds> <text>\n" in one write; nothing when closed.
    // False when the line could not be written whole; the first such failure
    // (and the first after lines were written again) is told on standard error.
    bool line(const std::string &text);

private:
    int fd_ = -1;
    std::string path_;
    bool failing_ = false;
    bool all_bytes_ = false;
};

}  // namespace qdr615sim
