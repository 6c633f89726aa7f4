// Whether the scope has gone silent: while it should stream (run or roll mode, hold off), or
// has not answered at all since the connect, no sample frame for longer than one can take. A
// frame's sweep grows with the timebase, so the limit is 2 s plus 35 divisions of the current
// timebase (the screen's 35 grid columns, an upper bound of one sweep) plus the frame's time on the
// 57600-baud line.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace qdr615app {

// What the watch looks at, as the control reports it.
struct ScopeActivity {
    std::uint32_t triggerMode = 0;  // 0 normal, 1 run, 2 once, 3 roll
    bool hold = false;
    std::uint32_t timebase = 0;
    std::uint32_t channelMode = 0;   // bit 0 channel 1, bit 1 channel 2
    std::uint32_t sampleFrames = 0;  // frames received since connect
    bool answered = true;            // a settings or echo frame came since connect
};

// The longest a sample frame may take at this timebase and channel mode; none for a timebase
// without a known length (then the scope is never called silent).
std::optional<std::chrono::milliseconds> NoSignalLimit(std::uint32_t timebase,
                                                       std::uint32_t channelMode);

class NoSignalWatch {
public:
    using Clock = std::chrono::steady_clock;

    // A new connection: nothing received yet, the time counts from `now`.
    void Reset(Clock::time_point now);
    // True while the scope should stream and has sent no sample frame for longer than the limit.
    bool Silent(const ScopeActivity &activity, Clock::time_point now);

private:
    std::uint32_t frames_ = 0;
    Clock::time_point since_{};
};

}  // namespace qdr615app
