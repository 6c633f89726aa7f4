// The window's link logic without a window: the wait for a lost port to come back, the length
// of a timebase step, and when the scope counts as silent.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "NoSignalWatch.h"
#include "PortReturnWait.h"
#include "ScopeLabels.h"

namespace qdr615app::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// With a 250 ms interval: no attempt at 100 ms, the first at 250 ms, none at 400 ms, the second at
// 500 ms, and the third at 900 ms connects and ends the wait, so at 2 s nothing is tried.
TEST(PortReturnWait, TriesOncePerIntervalUntilAnAttemptConnects) {
    PortReturnWait wait(250ms);
    // A default time point is the clock's epoch; only the offsets from it matter.
    const Clock::time_point t0{};
    int attempts = 0;
    bool answer = false;
    const auto attempt = [&] {
        ++attempts;
        return answer;
    };
    // Before Start, Tick returns false without calling the attempt, as the zero count in the first
    // step below confirms.
    EXPECT_FALSE(wait.Tick(t0 + 1s, attempt)) << "not waiting yet";
    wait.Start("COM7", t0);
    EXPECT_TRUE(wait.Waiting());
    EXPECT_EQ(wait.Port(), "COM7");

    const struct {
        Clock::duration at;
        bool answer;
        int attempts;
        bool connected;
    } steps[] = {
        {100ms, false, 0, false},  // too early
        {250ms, false, 1, false},  // first try: the port is not back
        {400ms, false, 1, false}, {500ms, false, 2, false}, {900ms, true, 3, true},  // back
        {2s, true, 3, false},  // the wait has ended
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(std::chrono::duration_cast<std::chrono::milliseconds>(s.at).count());
        answer = s.answer;
        EXPECT_EQ(wait.Tick(t0 + s.at, attempt), s.connected);
        EXPECT_EQ(attempts, s.attempts);
    }
    EXPECT_FALSE(wait.Waiting());
}

TEST(PortReturnWait, StopEndsTheWaitAndStartBeginsAnew) {
    PortReturnWait wait(250ms);
    const Clock::time_point t0{};
    int attempts = 0;
    const auto attempt = [&] {
        ++attempts;
        return true;
    };
    wait.Start("COM1", t0);
    wait.Stop();
    EXPECT_FALSE(wait.Waiting());
    // Long past the interval, yet no attempt is made: after Stop, Tick does nothing until the next
    // Start.
    EXPECT_FALSE(wait.Tick(t0 + 10s, attempt));
    EXPECT_EQ(attempts, 0);

    wait.Start("COM2", t0 + 10s);
    // The interval counts from the new Start at 10 s: 200 ms later is too early, and 250 ms later
    // tries once and connects.
    EXPECT_FALSE(wait.Tick(t0 + 10s + 200ms, attempt));
    EXPECT_TRUE(wait.Tick(t0 + 10s + 250ms, attempt));
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(wait.Port(), "COM2");
}

TEST(TimebaseSeconds, EveryLabelHasItsLength) {
    const struct {
        std::uint32_t index;
        double seconds;
    } table[] = {
        {0, 25e-9}, {1, 50e-9}, {2, 0.1e-6}, {5, 1e-6},   {11, 0.1e-3}, {14, 1e-3},   {20, 0.1},
        {23, 1.0},  {28, 30.0}, {29, 60.0},  {31, 300.0}, {32, 900.0},  {33, 1800.0}, {34, 3600.0},
    };
    for (const auto &row : table) {
        const auto seconds = TimebaseSeconds(row.index);
        ASSERT_TRUE(seconds.has_value()) << row.index;
        // The tolerance scales with the expected value, one part in a billion, so 25 ns and 3600 s
        // are held equally tight.
        EXPECT_NEAR(*seconds, row.seconds, row.seconds * 1e-9) << row.index;
    }
    // Every label parses, and each step is longer than the one before.
    double previous = 0;
    for (std::uint32_t i = 0; i < TimebaseLabels.size(); ++i) {
        const auto seconds = TimebaseSeconds(i);
        ASSERT_TRUE(seconds.has_value()) << TimebaseLabels[i];
        EXPECT_GT(*seconds, previous) << TimebaseLabels[i];
        previous = *seconds;
    }
    // Index 35 lies past the label table and has no length.
    EXPECT_FALSE(TimebaseSeconds(35).has_value());
}

// The expected limits are 2000 ms plus 35 divisions of the timebase plus the frame's bytes at 5760
// bytes/s, rounded up to whole milliseconds: timebase 0, mode 0 gives 2000 + 0.000875 + 1.215 =
// 2001.2, hence 2002.
TEST(NoSignalLimit, TwoSecondsThirtyFiveDivisionsAndTheFrameOnTheLine) {
    const struct {
        std::uint32_t timebase;
        std::uint32_t channelMode;
        std::int64_t ms;
    } table[] = {
        {0, 3, 2268},        // 1543 bytes at 5760 bytes/s: 267.9 ms
        {0, 1, 2135},        // 775 bytes: 134.5 ms
        {0, 0, 2002},        // 7 bytes
        {14, 3, 2303},       // 35 ms of sweep
        {23, 3, 37268},      // 1 s/div: 35 s of sweep
        {34, 1, 126002135},  // 1 h/div
    };
    for (const auto &row : table) {
        const auto limit = NoSignalLimit(row.timebase, row.channelMode);
        ASSERT_TRUE(limit.has_value()) << row.timebase;
        EXPECT_EQ(limit->count(), row.ms) << row.timebase << " mode " << row.channelMode;
    }
    // A timebase index without a label has no limit.
    EXPECT_FALSE(NoSignalLimit(200, 3).has_value());
}

// Each activity lists trigger mode, hold, timebase index, channel mode and frame count, plus a
// false sixth field in the last two cases; modes 1 and 3 stream, 0 and 2 do not, and an unanswered
// mode 0 is watched like a streaming one.
TEST(NoSignalWatch, SilentOnlyWhileTheScopeShouldStreamAndPastTheLimit) {
    const Clock::time_point t0{};
    const struct {
        const char *name;
        ScopeActivity activity;
        Clock::duration quiet;  // since the last frame
        bool silent;
    } cases[] = {
        {"run, fast timebase, past the limit", {1, false, 0, 3, 5}, 2300ms, true},
        {"roll, fast timebase, past the limit", {3, false, 0, 3, 5}, 2300ms, true},
        {"run, fast timebase, before the limit", {1, false, 0, 3, 5}, 2200ms, false},
        {"run, 1 s/div, long quiet but within one sweep", {1, false, 23, 3, 5}, 30s, false},
        {"run, 1 s/div, past one sweep", {1, false, 23, 3, 5}, 38s, true},
        {"normal mode sends only on a trigger", {0, false, 0, 3, 5}, 1h, false},
        {"once mode", {2, false, 0, 3, 5}, 1h, false},
        {"hold", {1, true, 0, 3, 5}, 1h, false},
        {"a timebase without a label", {1, false, 99, 3, 5}, 1h, false},
        {"nothing answered: the mode is not known", {0, false, 0, 3, 0, false}, 2300ms, true},
        {"nothing answered, before the limit", {0, false, 0, 3, 0, false}, 2200ms, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh watch for each case, so no earlier frame count or time carries over.
        NoSignalWatch watch;
        watch.Reset(t0);
        EXPECT_FALSE(watch.Silent(c.activity, t0));  // the last frame arrives now
        // For timebase 0 and mode 3 the limit is 2268 ms, so 2200 ms is not silent and 2300 ms is;
        // at 1 s/div it is 37268 ms, so 30 s is not and 38 s is.
        EXPECT_EQ(watch.Silent(c.activity, t0 + c.quiet), c.silent);
    }
}

// A new frame count at 3 s makes 5 s quiet and 5.3 s silent; releasing hold at 7 s makes 9.3 s
// silent; Reset at 10 s makes 12.3 s silent.
TEST(NoSignalWatch, EachFrameAndEachQuietSpellStartTheCountAgain) {
    const Clock::time_point t0{};
    NoSignalWatch watch;
    watch.Reset(t0);
    ScopeActivity run{1, false, 0, 3, 0};
    EXPECT_FALSE(watch.Silent(run, t0 + 2s));
    run.sampleFrames = 1;  // a frame came
    EXPECT_FALSE(watch.Silent(run, t0 + 3s));
    EXPECT_FALSE(watch.Silent(run, t0 + 5s));
    EXPECT_TRUE(watch.Silent(run, t0 + 5300ms));

    ScopeActivity held = run;
    held.hold = true;
    // Hold keeps the watch quiet, whatever time has passed since the last frame.
    EXPECT_FALSE(watch.Silent(held, t0 + 6s));
    EXPECT_FALSE(watch.Silent(run, t0 + 7s)) << "hold released: the count starts again";
    EXPECT_TRUE(watch.Silent(run, t0 + 9300ms));

    watch.Reset(t0 + 10s);  // a new connection
    run.sampleFrames = 0;
    EXPECT_FALSE(watch.Silent(run, t0 + 12s));
    EXPECT_TRUE(watch.Silent(run, t0 + 12300ms));
}

}  // namespace
}  // namespace qdr615app::test
