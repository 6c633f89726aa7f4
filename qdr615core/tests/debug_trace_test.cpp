// The debug trace file: where it lives, how it is made, and whole lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <fstream>
#include <filesystem>

#include "debug_trace.h"
#include "test_support/private_home.h"
#include "test_support/waiting.h"

using namespace qdr615;  // the library's internals under test

namespace {

mode_t permissions(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(DebugTrace, MakesAPrivateFolderAndFileAndAppendsLines) {
    test_support::PrivateHome home;
    debug_trace(kTraceSent, "TX_COMMAND_BEEP");
    debug_trace(kTraceReceived, "TX_COMMAND_SET_TIMEBASE");
    EXPECT_EQ(permissions(home.state().string() + "/qdr615"), 0700u);
    EXPECT_EQ(permissions(home.trace_file()), 0600u);
    std::ifstream in(home.trace_file(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "SENT - TX_COMMAND_BEEP\nRECEIVED - TX_COMMAND_SET_TIMEBASE\n");
}

TEST(DebugTrace, FindsItsFolderFromTheEnvironment) {
    test_support::PrivateHome home;
    const std::string user_home = home.root().string() + "/user";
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
    test_support::PrivateHome home;
    std::filesystem::create_directories(home.state().string() + "/qdr615");
    const std::string victim = home.root().string() + "/victim";
    std::ofstream(victim) << "untouched";
    std::filesystem::create_symlink(victim, home.trace_file());
    debug_trace(kTraceSent, "TX_COMMAND_BEEP");
    std::ifstream in(victim);
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "untouched");

    // A state folder that cannot hold the trace: nothing is written, no crash.
    const std::string blocked = home.root().string() + "/blocked";
    std::ofstream(blocked) << "a file, not a folder";
    setenv("XDG_STATE_HOME", blocked.c_str(), 1);
    debug_trace(kTraceSent, "TX_COMMAND_BEEP");
    EXPECT_FALSE(std::filesystem::exists(blocked + "/qdr615"));
}

TEST(DebugTrace, LinesOfTwoThreadsStayWhole) {
    test_support::PrivateHome home;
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

TEST(DebugTrace, AFifoInPlaceOfTheFileNeitherBlocksNorIsWritten) {
    test_support::PrivateHome home;
    std::filesystem::create_directories(home.state().string() + "/qdr615");
    ASSERT_EQ(mkfifo(home.trace_file().c_str(), 0600), 0);
    // Nobody reads the FIFO: opening it for writing must not wait for one.
    // (A call that hangs is freed by a reader that stays until it returned.)
    int rescuer = -1;
    EXPECT_TRUE(test_support::returns_within(
        std::chrono::seconds(5), [] { debug_trace(kTraceSent, "TX_COMMAND_BEEP"); },
        [&] {
            if (rescuer < 0)
                rescuer = open(home.trace_file().c_str(), O_RDONLY | O_NONBLOCK);
        }));
    if (rescuer >= 0)
        close(rescuer);

    // With a reader in place the open would succeed; still nothing is written.
    const int reader = open(home.trace_file().c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    debug_trace(kTraceReceived, "TX_COMMAND_HOLD_ON");
    char buf[64];
    EXPECT_LE(read(reader, buf, sizeof buf), 0);  // empty: end or EAGAIN
    close(reader);
}

TEST(DebugTrace, PastItsLimitTheFileStartsAnewKeepingOnePrevious) {
    test_support::PrivateHome home;
    const std::string line = "SENT - TX_COMMAND_BEEP\n";
    constexpr uint64_t kLimit = 10 * 23;  // ten lines of 23 bytes
    const std::string previous = home.trace_file().string() + ".1";
    for (int i = 0; i < 10; ++i)
        debug_trace_limited(kTraceSent, "TX_COMMAND_BEEP", kLimit);
    EXPECT_EQ(std::filesystem::file_size(home.trace_file()), kLimit);
    EXPECT_FALSE(std::filesystem::exists(previous));

    // The eleventh line starts a new file; the full one becomes the previous.
    debug_trace_limited(kTraceReceived, "TX_COMMAND_HOLD_ON", kLimit);
    EXPECT_EQ(home.trace_lines(), std::vector<std::string>{"RECEIVED - TX_COMMAND_HOLD_ON"});
    EXPECT_EQ(std::filesystem::file_size(previous), kLimit);

    // However long it runs, at most two files of about the limit remain.
    for (int i = 0; i < 1000; ++i)
        debug_trace_limited(kTraceSent, "TX_COMMAND_BEEP", kLimit);
    EXPECT_LE(std::filesystem::file_size(home.trace_file()), kLimit);
    EXPECT_EQ(std::filesystem::file_size(previous), kLimit);
    size_t files = 0;
    for ([[maybe_unused]] const auto &entry :
         std::filesystem::directory_iterator(home.state().string() + "/qdr615"))
        ++files;
    EXPECT_EQ(files, 2u);
    EXPECT_EQ(permissions(home.trace_file()), 0600u);
}

// When the full file cannot become the previous one (a folder holds that
// name), the trace starts again rather than growing past its limit.
TEST(DebugTrace, AFullFileThatCannotBeMovedStartsAgain) {
    test_support::PrivateHome home;
    constexpr uint64_t kLimit = 10 * 23;
    const std::string previous = home.trace_file().string() + ".1";
    debug_trace_limited(kTraceSent, "TX_COMMAND_BEEP", kLimit);
    std::filesystem::create_directories(previous + "/kept");
    for (int i = 0; i < 1000; ++i) {
        debug_trace_limited(kTraceSent, "TX_COMMAND_BEEP", kLimit);
        ASSERT_LE(std::filesystem::file_size(home.trace_file()), kLimit) << "line " << i;
    }
    debug_trace_limited(kTraceReceived, "TX_COMMAND_HOLD_ON", kLimit);
    EXPECT_EQ(home.trace_lines().back(), "RECEIVED - TX_COMMAND_HOLD_ON");
    EXPECT_TRUE(std::filesystem::is_directory(previous + "/kept"));
    EXPECT_EQ(permissions(home.trace_file()), 0600u);
}

// A file-size limit of the process below the trace's size: lines are left
// out, whole, and the process lives on even where the limit's signal would
// end it.
TEST(DebugTrace, AProcessFileSizeLimitLeavesLinesOutWithoutEndingTheProcess) {
    test_support::PrivateHome home;
    for (int i = 0; i < 4; ++i)
        debug_trace(kTraceSent, "TX_COMMAND_BEEP");  // 92 bytes
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);
        signal(SIGXFSZ, SIG_DFL);
        const rlimit small{100, 100};
        setrlimit(RLIMIT_FSIZE, &small);
        debug_trace(kTraceSent, "TX_COMMAND_BEEP");
        debug_trace(kTraceReceived, "TX_COMMAND_BEEP");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(home.trace_lines(), std::vector<std::string>(4, "SENT - TX_COMMAND_BEEP"));
}

}  // namespace
