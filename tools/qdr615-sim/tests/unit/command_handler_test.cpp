/*
 * Checks apply_command against a table of every code from 0 to 40. Each code must change the state
 * as a hand-written lambda predicts, echo its code (and value, for codes 35 to 40) and set
 * rearm_once only for codes 26 and 33. Further tests cover code 46 storing trigger limits silently
 * and code 47 replying with the settings frame of the unchanged state. Codes outside these must do
 * nothing.
 */
#include "command_handler.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace qdr615sim {
namespace {

// Two states that differ in every flag, so that each command changes
// something in at least one of them.
ScopeState start_state(bool flipped = false) {
    ScopeState s;
    for (auto &ch : s.channel) {
        ch.on = flipped;
        ch.dc = flipped;
        ch.ground = !flipped;
        ch.probe_x10 = !flipped;
    }
    s.hold = !flipped;
    s.autorange = flipped;
    s.falling_edge = !flipped;
    // Trigger channels are numbered 1 and 2 here, matching what codes 27 and 28 set.
    s.trigger_channel = flipped ? 1 : 2;
    s.trigger_mode = flipped ? TriggerMode::kOnce : TriggerMode::kRoll;
    return s;
}

struct CommandCase {
    uint8_t code;
    uint8_t value;
    // Applied to a copy of the start state to build the expected state; codes that change nothing
    // use `none`.
    std::function<void(ScopeState &)> change;  // what the command should do
};

TEST(CommandHandler, CodesUpTo40ApplyAndEcho) {
    const auto none = [](ScopeState &) {};
    const std::vector<CommandCase> cases = {
        {0, 0, none},
        {1, 0, none},
        {2, 0, none},
        {3, 0, none},
        {4, 0, none},
        {5, 0, [](ScopeState &s) { s.channel[0].on = true, s.channel[1].on = false; }},
        {6, 0, [](ScopeState &s) { s.channel[0].on = false, s.channel[1].on = true; }},
        {7, 0, [](ScopeState &s) { s.channel[0].on = true, s.channel[1].on = true; }},
        {8, 0, [](ScopeState &s) { s.channel[0].dc = false; }},
        {9, 0, [](ScopeState &s) { s.channel[0].dc = true; }},
        {10, 0, [](ScopeState &s) { s.channel[0].ground = true; }},
        {11, 0, [](ScopeState &s) { s.channel[0].ground = false; }},
        {12, 0, none},
        {13, 0, [](ScopeState &s) { s.channel[0].probe_x10 = false; }},
        {14, 0, [](ScopeState &s) { s.channel[0].probe_x10 = true; }},
        {15, 0, [](ScopeState &s) { s.channel[1].dc = false; }},
        {16, 0, [](ScopeState &s) { s.channel[1].dc = true; }},
        {17, 0, [](ScopeState &s) { s.channel[1].ground = true; }},
        {18, 0, [](ScopeState &s) { s.channel[1].ground = false; }},
        {19, 0, none},
        {20, 0, [](ScopeState &s) { s.channel[1].probe_x10 = false; }},
        {21, 0, [](ScopeState &s) { s.channel[1].probe_x10 = true; }},
        {22, 0, [](ScopeState &s) { s.autorange = true; }},
        {23, 0, [](ScopeState &s) { s.autorange = false; }},
        {24, 0, [](ScopeState &s) { s.hold = true; }},
        {25, 0, [](ScopeState &s) { s.hold = false; }},
        {26, 0, none},
        {27, 0, [](ScopeState &s) { s.trigger_channel = 1; }},
        {28, 0, [](ScopeState &s) { s.trigger_channel = 2; }},
        {29, 0, [](ScopeState &s) { s.falling_edge = false; }},
        {30, 0, [](ScopeState &s) { s.falling_edge = true; }},
        {31, 0, [](ScopeState &s) { s.trigger_mode = TriggerMode::kNormal; }},
        {32, 0, [](ScopeState &s) { s.trigger_mode = TriggerMode::kRun; }},
        {33, 0, [](ScopeState &s) { s.trigger_mode = TriggerMode::kOnce; }},
        {34, 0, [](ScopeState &s) { s.trigger_mode = TriggerMode::kRoll; }},
        {35, 20, [](ScopeState &s) { s.timebase = 20; }},
        {36, 9, [](ScopeState &s) { s.channel[0].volt_div = 9; }},
        {37, 200, [](ScopeState &s) { s.channel[1].volt_div = 200; }},
        {38, 17, [](ScopeState &s) { s.channel[0].y_pos = 17; }},
        {39, 255, [](ScopeState &s) { s.channel[1].y_pos = 255; }},
        {40, 77, [](ScopeState &s) { s.trigger_level = 77; }},
    };
    // Keeps the table at 41 entries, one per code listed from 0 to 40, so that a dropped row is
    // noticed.
    ASSERT_EQ(cases.size(), 41u);
    for (const auto &c : cases) {
        // Each code runs against both states. Code 9, which sets channel[0].dc, changes the
        // unflipped state (dc false) and must leave the flipped one (dc already true) as it is.
        for (bool flipped : {false, true}) {
            SCOPED_TRACE(testing::Message() << "code " << int(c.code) << " flipped " << flipped);
            // Codes 35 to 40 carry a value byte. Lower codes get 0x5A there instead, which must
            // neither land in the state nor show up in the echo.
            const bool has_value = c.code >= 35;
            ScopeState state = start_state(flipped);
            ScopeState expected = state;
            c.change(expected);
            // A stray parameter byte on a code without a value must not be echoed.
            const CommandOutcome out =
                apply_command(state, make_frame(c.code, has_value ? c.value : 0x5A, 0x55));
            EXPECT_EQ(state, expected);
            // The echo keeps the code and value but has 0 as its third byte, so the 0x55 sent
            // there is not echoed.
            const auto echo = make_frame(c.code, has_value ? c.value : 0, 0);
            EXPECT_EQ(out.reply, std::vector<uint8_t>(echo.begin(), echo.end()));
            // Code 33 both selects once mode and rearms it; code 26 leaves the state alone yet
            // rearms.
            EXPECT_EQ(out.rearm_once, c.code == 26 || c.code == 33);
        }
    }
}

TEST(CommandHandler, TriggerLimitsAreStoredWithoutEcho) {
    ScopeState state;
    // The two value bytes of code 46 become the lower and upper trigger limit, in that order.
    const CommandOutcome out = apply_command(state, make_frame(46, 40, 200));
    EXPECT_TRUE(out.reply.empty());
    EXPECT_EQ(state.trigger_lower_limit, 40);
    EXPECT_EQ(state.trigger_upper_limit, 200);
}

TEST(CommandHandler, SettingsRequestAnswersWithTheSettingsFrame) {
    ScopeState state = start_state();
    const ScopeState before = state;
    // The reply is compared with settings_frame of the state taken before the call, and the state
    // must come out equal to it.
    const CommandOutcome out = apply_command(state, make_frame(47, 0, 0));
    const auto frame = settings_frame(before);
    EXPECT_EQ(out.reply, std::vector<uint8_t>(frame.begin(), frame.end()));
    EXPECT_EQ(state, before);
}

TEST(CommandHandler, OtherCodesAreIgnored) {
    // Codes 41 to 45, 48 to 50 and two high bytes: none may reply, rearm or change the state, even
    // with value bytes set.
    for (int code : {41, 42, 43, 44, 45, 48, 49, 50, 0x80, 0xFF}) {
        ScopeState state = start_state();
        const CommandOutcome out = apply_command(state, make_frame(uint8_t(code), 9, 9));
        EXPECT_TRUE(out.reply.empty()) << code;
        EXPECT_FALSE(out.rearm_once) << code;
        EXPECT_EQ(state, start_state()) << code;
    }
}

}  // namespace
}  // namespace qdr615sim
