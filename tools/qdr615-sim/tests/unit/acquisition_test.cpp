/*
 * Checks how Acquisition::next_trace turns a ScopeState, the default signals and a time into an
 * optional trace start, and how rearm restores the single shot of once mode. In the table, run and
 * roll start a trace unless hold is set, while normal and once start one only at a trigger
 * crossing. Roll starts at `now` even when a crossing exists. A triggered start must match
 * find_trigger for the same inputs.
 */
#include "acquisition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qdr615sim {
namespace {

// Shared by every case; the table treats level 160 as one these signals cross and 250 as one they
// do not.
const std::array<Signal, 2> kSignals = default_signals();

struct ModeCase {
    std::string name;
    TriggerMode mode;
    bool hold;
    bool level_reachable;
    bool expect_trace;
    bool expect_triggered;  // the trace starts at a crossing, not at `now`
};

TEST(Acquisition, ModesDecideWhetherAndWhereATraceStarts) {
    const std::vector<ModeCase> cases = {
        {"run, crossing", TriggerMode::kRun, false, true, true, true},
        {"run, free-runs without crossing", TriggerMode::kRun, false, false, true, false},
        {"normal, crossing", TriggerMode::kNormal, false, true, true, true},
        {"normal waits without crossing", TriggerMode::kNormal, false, false, false, false},
        {"once, crossing", TriggerMode::kOnce, false, true, true, true},
        {"once waits without crossing", TriggerMode::kOnce, false, false, false, false},
        {"roll ignores the trigger", TriggerMode::kRoll, false, true, true, false},
        {"roll without crossing", TriggerMode::kRoll, false, false, true, false},
        {"hold stops run", TriggerMode::kRun, true, true, false, false},
        {"hold stops roll", TriggerMode::kRoll, true, true, false, false},
    };
    // A small non-zero time, so a free-running start (equal to now) can be told apart from a
    // triggered one, which must lie after it.
    const double now = 0.0001234;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopeState s;
        s.trigger_mode = c.mode;
        s.hold = c.hold;
        s.trigger_level = c.level_reachable ? 160 : 250;
        Acquisition acquisition;
        const auto start = acquisition.next_trace(s, kSignals, now);
        ASSERT_EQ(start.has_value(), c.expect_trace);
        if (!start)
            continue;
        if (c.expect_triggered) {
            EXPECT_EQ(start, find_trigger(s, kSignals, now));
            EXPECT_GT(*start, now);
        } else {
            EXPECT_EQ(*start, now);
        }
    }
}

TEST(Acquisition, OnceTakesOneTraceUntilRearmed) {
    ScopeState s;
    s.trigger_mode = TriggerMode::kOnce;
    Acquisition acquisition;
    // The default trigger level gives a trace, so the one shot is used up here and the next two
    // calls find nothing.
    EXPECT_TRUE(acquisition.next_trace(s, kSignals, 0.0));
    EXPECT_FALSE(acquisition.next_trace(s, kSignals, 0.1));
    EXPECT_FALSE(acquisition.next_trace(s, kSignals, 0.2));
    acquisition.rearm();
    EXPECT_TRUE(acquisition.next_trace(s, kSignals, 0.3));
    EXPECT_FALSE(acquisition.next_trace(s, kSignals, 0.4));
    // Waiting without a crossing keeps the shot for later.
    acquisition.rearm();
    s.trigger_level = 250;
    EXPECT_FALSE(acquisition.next_trace(s, kSignals, 0.5));
    s.trigger_level = 160;
    EXPECT_TRUE(acquisition.next_trace(s, kSignals, 0.6));
}

}  // namespace
}  // namespace qdr615sim
