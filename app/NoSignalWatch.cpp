#include "NoSignalWatch.h"

#include <bit>
#include <cmath>

#include "ScopeLabels.h"

namespace qdr615app {

namespace {

constexpr double kSlack = 2.0;  // seconds
constexpr double kDivisions = 35.0;
constexpr double kBitsPerSecond = 57600.0;
constexpr double kBitsPerByte = 10.0;  // start, 8 data, stop

// A scope that never answered may be off or on another port: its mode is not known.
bool ShouldStream(const ScopeActivity &a) {
    return !a.answered || ((a.triggerMode == 1 || a.triggerMode == 3) && !a.hold);
}

}  // namespace

std::optional<std::chrono::milliseconds> NoSignalLimit(std::uint32_t timebase,
                                                       std::uint32_t channelMode) {
    const std::optional<double> perDivision = TimebaseSeconds(timebase);
    if (!perDivision)
        return std::nullopt;
    const int channels = std::popcount(channelMode & 3u);
    const double frameBytes = 7.0 + 768.0 * channels;
    const double seconds =
        kSlack + kDivisions * *perDivision + frameBytes * kBitsPerByte / kBitsPerSecond;
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(seconds * 1000.0)));
}

void NoSignalWatch::Reset(Clock::time_point now) {
    frames_ = 0;
    since_ = now;
}

bool NoSignalWatch::Silent(const ScopeActivity &activity, Clock::time_point now) {
    // Quiet modes, and every new frame, start the count again.
    if (!ShouldStream(activity) || activity.sampleFrames != frames_) {
        frames_ = activity.sampleFrames;
        since_ = now;
        return false;
    }
    const auto limit = NoSignalLimit(activity.timebase, activity.channelMode);
    return limit && now - since_ > *limit;
}

}  // namespace qdr615app
