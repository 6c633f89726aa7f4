// Spreads bytes over time the way a serial line carries them: small writes,
// evenly spaced, at the line's byte rate. Pure: the caller tells the time.
#pragma once

#include <cstddef>

namespace qdr615sim {

// 57600 baud, 8N1: ten bit times per byte.
inline constexpr double kLineBytesPerSecond = 5760.0;
inline constexpr size_t kLineWriteSize = 16;

class LinePacer {
public:
    explicit LinePacer(double bytes_per_second = kLineBytesPerSecond,
                       size_t write_size = kLineWriteSize)
        : rate_(bytes_per_second), write_size_(write_size) {}

    // Bytes that may be written at `now` (seconds): 0 until the line has
    // carried what was written before, then one write's worth, plus what a
    // late wake-up owes so the average rate holds.
    size_t allowance(double now) const;

    // `count` bytes were written at `now`.
    void wrote(size_t count, double now);

    // When the line has carried everything written so far.
    double line_free_at() const { return free_at_; }

    // The line went quiet (no client, nothing to send): the next write starts
    // a fresh schedule rather than catching up.
    void reset() { free_at_ = -1.0; }

private:
    // A wake-up later than this after the line went free starts afresh (the
    // line was idle); anything shorter is a late wake-up whose bytes are
    // caught up, so a busy machine does not slow the line down.
    static constexpr double kMaxCatchUp = 0.050;

    double rate_;
    size_t write_size_;
    double free_at_ = -1.0;
};

}  // namespace qdr615sim
