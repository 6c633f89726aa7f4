// The debug trace file: where it lives, how it is made, and whole lines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "core_test_support.h"
#include "debug_trace.h"

namespace {

mode_t permissions(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(DebugTrace, MakesAPrivateFolderAndFileAndAppendsLines) {
    core_test::isolated_home home;
    debug_trace(kTraceSent, "TX_COMMAND_BEEP");
    debug_trace(kTraceReceived, "TX_COMMAND_SET_TIMEBASE");
    EXPECT_EQ(permissions(home.state() + "/qdr615"), 0700u);
    EXPECT_EQ(permissions(home.trace_file()), 0600u);
    std::ifstream in(home.trace_file(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "SENT - TX_COMMAND_BEEP\nRECEIVED - TX_COMMAND_SET_TIMEBASE\n");
}

TEST(DebugTrace, FindsItsFolderFromTheEnvironment) {
    core_test::isolated_home home;
    const std::string user_home = home.root() + "/user";
    std::filesystem::create_directories(user_home);
    setenv("HOME", user_home.c_str(), 1);
    struct place_case {
        const char *label;
        const char *state_home;  // null: unset
        std::string file;
    };
    const place_case cases[] = {
        {"state home set", "/", ""},  // replaced below with the isolated folder
        {"state home unset", nullptr, user_home + "/.local/state/qdr615/qdr615dbg.log"},
        {"state home empty", "", user_home + "/.local/state/qdr615/qdr615dbg.log"},
        {"state home relative", "relative/dir", user_home + "/.local/state/qdr615/qdr615dbg.log"},
    };
    for (const place_case &c : cases) {
        SCOPED_TRACE(c.label);
        std::string file = c.file;
        if (c.state_home == nullptr) {
            unsetenv("XDG_STATE_HOME");
        } else if (c.file.empty()) {
            setenv("XDG_STATE_HOME", home.state().c_str(), 1);
            file = home.trace_file();
        } else {
            setenv("XDG_STATE_HOME", c.state_home, 1);
        }
        std::filesystem::remove(file);
        debug_trace(kTraceSent, "TX_COMMAND_RESET");
        std::ifstream in(file);
        std::string line;
        EXPECT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, "SENT - TX_COMMAND_RESET");
    }
}

TEST(DebugTrace, NeverWritesThroughALinkOrFailsLoudly) {
    core_test::isolated_home home;
    std::filesystem::create_directories(home.state() + "/qdr615");
    const std::string victim = home.root() + "/victim";
    std::ofstream(victim) << "untouched";
    std::filesystem::create_symlink(victim, home.trace_file());
    debug_trace(kTraceSent, "TX_COMMAND_BEEP");
    std::ifstream in(victim);
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "untouched");

    // A state folder that cannot hold the trace: nothing is written, no crash.
    const std::string blocked = home.root() + "/blocked";
    std::ofstream(blocked) << "a file, not a folder";
    setenv("XDG_STATE_HOME", blocked.c_str(), 1);
    debug_trace(kTraceSent, "TX_COMMAND_BEEP");
    EXPECT_FALSE(std::filesystem::exists(blocked + "/qdr615"));
}

TEST(DebugTrace, LinesOfTwoThreadsStayWhole) {
    core_test::isolated_home home;
    constexpr int kLines = 2000;
    const char *names[] = {"TX_COMMAND_SET_VOLT_DIV_CH1", "TX_COMMAND_SET_TRIG_LEVEL"};
    auto writer = [&](int which) {
        for (int i = 0; i < kLines; ++i) {
            debug_trace(which == 0 ? kTraceSent : kTraceReceived, names[which]);
        }
    };
    std::thread a(writer, 0), b(writer, 1);
    a.join();
    b.join();
    std::map<std::string, int> seen;
    for (const std::string &line : home.trace_lines())
        ++seen[line];
    const std::map<std::string, int> expected = {
        {"SENT - TX_COMMAND_SET_VOLT_DIV_CH1", kLines},
        {"RECEIVED - TX_COMMAND_SET_TRIG_LEVEL", kLines},
    };
    EXPECT_EQ(seen, expected);
}

}  // namespace
