// The device library against the simulated scope, by COM name, end to end.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>
#include <signal.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include <filesystem>

#include "qdr615core.h"
#include "scope_state.h"
#include "recording_window.h"
#include "test_support/child_process.h"
#include "test_support/private_home.h"
#include "test_support/process_counts.h"
#include "test_support/simulator_log.h"
#include "test_support/simulator_process.h"
#include "test_support/without_account.h"

namespace sim_e2e {
namespace {

using namespace std::chrono_literals;
using test_support::FinishedRun;
using test_support::LoggedFrame;
using test_support::open_descriptors;
using test_support::PrivateHome;
using test_support::read_frame_log;
using test_support::run_to_end;
using test_support::running_threads;
using test_support::SimulatorProcess;

// Each test gets a private home, a library record initialised in SetUp and a recording window.
// home_ is declared first, so it is built before the other members and destroyed after them.
class SimE2E : public testing::Test {
protected:
    void SetUp() override {
        // A sanitizer runtime starts a helper thread along with the first
        // thread: let that happen before threads are counted.
        std::thread([] {}).join();
        // The test expects init to return nonzero on success.
        ASSERT_NE(qdr615_init(&device_), 0);
    }
    // Tests may already have disconnected, for example after a killed simulator, so disconnect
    // runs only while the record says connected; shutdown always runs.
    void TearDown() override {
        if (device_.connected)
            qdr615_disconnect(&device_);
        qdr615_shutdown(&device_);
    }

    // The default name matches the --port that most tests give the simulator; a successful connect
    // returns 1.
    void connect(const char *name = "COM1") {
        ASSERT_EQ(qdr615_connect(&device_, name, &window_.window), 1);
    }
    // The counters are written by the reader thread inside RecordingWindow::send, so they are read
    // under the window's mutex.
    int settings_seen() {
        std::lock_guard lock(window_.mutex);
        return window_.settings;
    }
    int samples_seen() {
        std::lock_guard lock(window_.mutex);
        return window_.samples;
    }
    // Sends and waits for `echoes` more settings notifications.
    bool send_and_wait(const std::function<void(qdr615_handle)> &send, int echoes = 1) {
        // The target is taken before sending, so an echo that arrives before wait_for starts still
        // counts. Worked: with 5 settings seen and 2 echoes, the wait ends once 7 have arrived.
        const int target = settings_seen() + echoes;
        send(device_.port);
        return window_.wait_for([&](RecordingWindow &w) { return w.settings >= target; });
    }
    // Returns a copy made under the lock, so later notifications cannot change it while it is
    // being checked.
    scope_device snapshot() {
        std::lock_guard lock(window_.mutex);
        return window_.snapshot;
    }

    PrivateHome home_;
    scope_device device_{};
    RecordingWindow window_;
};

// A default-constructed ScopeState holds the simulator's power-on values. The record uses its own
// encodings, spelled out in the expectations: probe as the factor, coupling 2 for DC and 1 for AC,
// edge 2 for falling and 1 for rising.
TEST_F(SimE2E, SettingsFrameMatchesThePowerOnState) {
    SimulatorProcess sim(QDR615_SIM_PATH, {"--port", "COM1", "--seed", "1"});
    ASSERT_TRUE(sim.ready()) << sim.first_line();
    connect();
    ASSERT_TRUE(send_and_wait(qdr615_cmd_req_settings));
    const scope_device d = snapshot();
    const qdr615sim::ScopeState power_on;
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const auto &ch = power_on.channel[c];
        EXPECT_EQ(d.channel[c].enabled, ch.on ? 1 : 0);
        EXPECT_EQ(d.channel[c].volt_div, ch.volt_div);
        EXPECT_EQ(d.channel[c].probe, ch.probe_x10 ? 10 : 1);
        EXPECT_EQ(d.channel[c].y_pos, ch.y_pos);
        EXPECT_EQ(d.channel[c].coupling, ch.dc ? 2 : 1);
        EXPECT_EQ(d.channel[c].ground, ch.ground ? 1 : 0);
    }
    EXPECT_EQ(d.timebase, power_on.timebase);
    EXPECT_EQ(d.hold, power_on.hold ? 1 : 0);
    EXPECT_EQ(d.trigger_mode, static_cast<int>(power_on.trigger_mode));
    EXPECT_EQ(d.trigger_edge, power_on.falling_edge ? 2 : 1);
    EXPECT_EQ(d.trigger_channel, power_on.trigger_channel);
    EXPECT_EQ(d.trigger_level, power_on.trigger_level);
    EXPECT_EQ(d.trigger_lower_limit, power_on.trigger_lower_limit);
    EXPECT_EQ(d.trigger_upper_limit, power_on.trigger_upper_limit);
    EXPECT_EQ(d.trigger_bit4, 0);
}

// One command, the record field it should change, the value expected there, and the number of
// settings notifications it produces. Results from several fields are packed into one int.
struct CommandRow {
    std::string name;
    std::function<void(qdr615_handle)> send;
    std::function<int(const scope_device &)> field;
    int expected;
    int echoes = 1;
};

// Rows run in order and the state carries over: beep and keybeep check that hold is still 1 from
// the first row, and reset expects the timebase 20 set two rows earlier.
TEST_F(SimE2E, EveryCommandIsEchoedIntoTheRecordAndAgreesWithSettings) {
    SimulatorProcess sim(QDR615_SIM_PATH, {"--port", "COM1"});
    ASSERT_TRUE(sim.ready()) << sim.first_line();
    connect();
    const auto ch1 = [](auto f) { return [f](const scope_device &d) { return f(d.channel[0]); }; };
    const auto ch2 = [](auto f) { return [f](const scope_device &d) { return f(d.channel[1]); }; };
    // Worked: only channel 1 on gives 10, only channel 2 gives 1, both give 11.
    const auto on_pair = [](const scope_device &d) {
        return d.channel[0].enabled * 10 + d.channel[1].enabled;
    };
    // Row "ch1 y 300" expects 44, the low byte of 300 (300 - 256). Row "both volt/div 11" selects
    // channel 3, waits for two echoes and packs them as 11 * 100 + 11 = 1111.
    const std::vector<CommandRow> rows = {
        // Hold first: the stream stops, so each echo follows its command at once.
        {"hold on", [](auto p) { qdr615_cmd_hold(p, 1); }, [](auto &d) { return d.hold; }, 1},
        {"only ch1", [](auto p) { qdr615_cmd_channel_mode(p, 1); }, on_pair, 10},
        {"only ch2", [](auto p) { qdr615_cmd_channel_mode(p, 2); }, on_pair, 1},
        {"dual", [](auto p) { qdr615_cmd_channel_mode(p, 3); }, on_pair, 11},
        {"autorange on", [](auto p) { qdr615_cmd_autorange(p, 1); },
         [](auto &d) { return d.autorange; }, 1},
        {"autorange off", [](auto p) { qdr615_cmd_autorange(p, 0); },
         [](auto &d) { return d.autorange; }, 0},
        {"falling", [](auto p) { qdr615_cmd_trigger_edge(p, 2); },
         [](auto &d) { return d.trigger_edge; }, 2},
        {"normal", [](auto p) { qdr615_cmd_trigger_mode(p, 0); },
         [](auto &d) { return d.trigger_mode; }, 0},
        {"once", [](auto p) { qdr615_cmd_trigger_mode(p, 2); },
         [](auto &d) { return d.trigger_mode; }, 2},
        {"roll", [](auto p) { qdr615_cmd_trigger_mode(p, 3); },
         [](auto &d) { return d.trigger_mode; }, 3},
        {"trigger on ch2", [](auto p) { qdr615_cmd_trigger_chan(p, 2); },
         [](auto &d) { return d.trigger_channel; }, 2},
        {"ch1 AC", [](auto p) { qdr615_cmd_input_coupling(p, 1, 1); },
         ch1([](auto &c) { return c.coupling; }), 1},
        {"ch2 AC", [](auto p) { qdr615_cmd_input_coupling(p, 2, 1); },
         ch2([](auto &c) { return c.coupling; }), 1},
        {"ch2 DC", [](auto p) { qdr615_cmd_input_coupling(p, 2, 2); },
         ch2([](auto &c) { return c.coupling; }), 2},
        {"ch1 x10", [](auto p) { qdr615_cmd_probe_mode(p, 1, 10); },
         ch1([](auto &c) { return c.probe; }), 10},
        {"ch2 x10", [](auto p) { qdr615_cmd_probe_mode(p, 2, 10); },
         ch2([](auto &c) { return c.probe; }), 10},
        {"ch2 x1", [](auto p) { qdr615_cmd_probe_mode(p, 2, 1); },
         ch2([](auto &c) { return c.probe; }), 1},
        {"ch1 y 300", [](auto p) { qdr615_cmd_y_pos(p, 1, 300); },
         ch1([](auto &c) { return c.y_pos; }), 44},
        {"ch2 y 7", [](auto p) { qdr615_cmd_y_pos(p, 2, 7); }, ch2([](auto &c) { return c.y_pos; }),
         7},
        {"ch1 volt/div 9", [](auto p) { qdr615_cmd_volt_div(p, 1, 9); },
         ch1([](auto &c) { return c.volt_div; }), 9},
        {"both volt/div 11", [](auto p) { qdr615_cmd_volt_div(p, 3, 11); },
         [](auto &d) { return d.channel[0].volt_div * 100 + d.channel[1].volt_div; }, 1111, 2},
        {"timebase 20", [](auto p) { qdr615_cmd_timebase(p, 20); },
         [](auto &d) { return d.timebase; }, 20},
        {"ch1 ground", [](auto p) { qdr615_cmd_gnd(p, 1, 1); },
         ch1([](auto &c) { return c.ground; }), 1},
        {"ch2 ground", [](auto p) { qdr615_cmd_gnd(p, 2, 1); },
         ch2([](auto &c) { return c.ground; }), 1},
        {"ch2 ground off", [](auto p) { qdr615_cmd_gnd(p, 2, 0); },
         ch2([](auto &c) { return c.ground; }), 0},
        {"level 77", [](auto p) { qdr615_cmd_trigger_level(p, 77); },
         [](auto &d) { return d.trigger_level; }, 77},
        // Echoed, nothing changes.
        {"beep", [](auto p) { qdr615_cmd_beep(p); }, [](auto &d) { return d.hold; }, 1},
        {"keybeep", [](auto p) { qdr615_cmd_keybeep(p); }, [](auto &d) { return d.hold; }, 1},
        {"reset", [](auto p) { qdr615_cmd_reset(p); }, [](auto &d) { return d.timebase; }, 20},
    };
    // A missing echo stops the test, because every later row depends on the state the earlier rows
    // left.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(send_and_wait(row.send, row.echoes));
        EXPECT_EQ(row.field(snapshot()), row.expected);
    }
    // The settings frame reports exactly what the echoes said.
    const scope_device by_echo = snapshot();
    // The record built from echoes is compared field by field with a fresh settings frame taken
    // after all the rows.
    ASSERT_TRUE(send_and_wait(qdr615_cmd_req_settings));
    const scope_device by_settings = snapshot();
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const channel_state &e = by_echo.channel[c];
        const channel_state &s = by_settings.channel[c];
        EXPECT_EQ(s.enabled, e.enabled);
        EXPECT_EQ(s.volt_div, e.volt_div);
        EXPECT_EQ(s.probe, e.probe);
        EXPECT_EQ(s.y_pos, e.y_pos);
        EXPECT_EQ(s.coupling, e.coupling);
        EXPECT_EQ(s.ground, e.ground);
    }
    EXPECT_EQ(by_settings.hold, by_echo.hold);
    EXPECT_EQ(by_settings.trigger_mode, by_echo.trigger_mode);
    EXPECT_EQ(by_settings.trigger_edge, by_echo.trigger_edge);
    EXPECT_EQ(by_settings.trigger_channel, by_echo.trigger_channel);
    EXPECT_EQ(by_settings.timebase, by_echo.timebase);
    EXPECT_EQ(by_settings.trigger_level, by_echo.trigger_level);
}

TEST_F(SimE2E, TriggerLimitsArriveWithTheNextSettingsFrame) {
    SimulatorProcess sim(QDR615_SIM_PATH, {"--port", "COM1"});
    ASSERT_TRUE(sim.ready()) << sim.first_line();
    connect();
    // No notification is awaited here. The limits are read from the reply to the settings request
    // that follows on the same port, which the simulator answers after applying the limits.
    qdr615_cmd_trigger_limits(device_.port, 40, 200);
    ASSERT_TRUE(send_and_wait(qdr615_cmd_req_settings));
    const scope_device d = snapshot();
    EXPECT_EQ(d.trigger_lower_limit, 40);
    EXPECT_EQ(d.trigger_upper_limit, 200);
}

TEST_F(SimE2E, SampleFramesFollowTheChannelModeAndNeverOutrunTheLine) {
    // The simulator logs every frame it sends to this file, which is read back after the stream
    // has ended.
    const std::string log = home_.root().string() + "/frames.log";
    SimulatorProcess sim(QDR615_SIM_PATH, {"--port", "COM1", "--log", log});
    ASSERT_TRUE(sim.ready()) << sim.first_line();
    connect();
    struct mode_case {
        int mode;
        uint8_t code;  // of the command, echoed
        size_t length;
        bool ch1_on, ch2_on;
    };
    // Worked lengths: 5 header bytes + 256 samples * 3 bytes * 2 channels + 2 trailing bytes =
    // 1543; with one channel, 5 + 768 + 2 = 775. The code is the echoed command's code, found in
    // byte 1 of a 6-byte frame.
    const mode_case cases[] = {
        {3, 0x07, 1543, true, true}, {1, 0x05, 775, true, false}, {2, 0x06, 775, false, true}};
    for (const mode_case &c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(send_and_wait([m = c.mode](auto p) { qdr615_cmd_channel_mode(p, m); }));
        // The frame on the line when the mode changed, then three of the mode.
        const int target = samples_seen() + 4;
        // Four frames of 1543 bytes take about 1.07 s at 5760 bytes/s, so 6 s leaves room for a
        // slow machine.
        ASSERT_TRUE(window_.wait_for([&](auto &w) { return w.samples >= target; }, 6s));
        const scope_device d = snapshot();
        EXPECT_EQ(d.channel[0].enabled != 0, c.ch1_on);
        EXPECT_EQ(d.channel[1].enabled != 0, c.ch2_on);
    }
    // The simulator is stopped before its log is read, so no more frames are added during the
    // checks.
    ASSERT_NE(qdr615_disconnect(&device_), 0);
    sim.stop(SIGTERM);

    const std::vector<LoggedFrame> all = read_frame_log(log);
    std::vector<LoggedFrame> sent;
    for (const LoggedFrame &f : all)
        if (f.direction == "sent")
            sent.push_back(f);
    // After each mode's echo every sample frame has that mode's length.
    size_t checked = 0;
    const mode_case *mode = nullptr;
    // mode follows the latest echo seen in the log. Each later frame with 0x31 in byte 1, which
    // the check treats as a sample frame, must have that mode's length.
    for (const LoggedFrame &f : sent) {
        ASSERT_GE(f.head.size(), 3u);
        for (const mode_case &c : cases)
            if (f.head[1] == c.code && f.length == 6)
                mode = &c;
        if (mode != nullptr && f.head[1] == 0x31) {
            EXPECT_EQ(f.length, mode->length) << "mode " << mode->mode;
            ++checked;
        }
    }
    // Three modes with three sample frames checked each give the minimum of 9.
    EXPECT_GE(checked, 9u);
    // Paced to 57600 baud: between the ends of any two frames the simulator
    // never put more on the line than 5760 bytes/s carry, but for its bounded
    // catch-up after a late wake-up (50 ms) and two 16-byte writes. A busy
    // machine can only make it slower; the rate itself is in the bench.
    constexpr double kBurstBytes = 0.050 * 5760 + 2 * 16 + 20;
    // For every pair of frames i < j, the bytes of frames i+1..j must fit in 5760 bytes/s times
    // the gap between their stamps, plus 0.050 * 5760 + 32 + 20 = 340 bytes.
    for (size_t i = 0; i < sent.size(); ++i) {
        size_t bytes = 0;
        for (size_t j = i + 1; j < sent.size(); ++j) {
            bytes += sent[j].length;
            const double carried = 5760.0 * (sent[j].stamp - sent[i].stamp) + kBurstBytes;
            ASSERT_LE(static_cast<double>(bytes), carried) << "frames " << i << ".." << j;
        }
    }
}

TEST_F(SimE2E, SimulatorKilledMidStreamThenANewOneOnTheSameName) {
    // Counted before connecting: a connect is expected to add exactly one thread, the reader,
    // while frames stream.
    const size_t threads_before = running_threads();
    {
        SimulatorProcess sim(QDR615_SIM_PATH, {"--port", "COM1"});
        ASSERT_TRUE(sim.ready()) << sim.first_line();
        connect();
        ASSERT_TRUE(window_.wait_for([](auto &w) { return w.samples >= 1; }));
        EXPECT_EQ(running_threads(), threads_before + 1);
        // SIGKILL lets the simulator do nothing on its way out, so the reader only sees the
        // hang-up.
        sim.stop(SIGKILL);
    }
    // The reader sees the hang-up and ends on its own, without spinning.
    for (int i = 0; i < 300 && running_threads() > threads_before; ++i)
        std::this_thread::sleep_for(10ms);
    // The reader thread must end on its own within 300 * 10 ms = 3 s.
    EXPECT_EQ(running_threads(), threads_before);
    // The record must read as not connected after the disconnect, although its reader had already
    // ended.
    qdr615_disconnect(&device_);
    EXPECT_EQ(device_.connected, 0);

    // The killed simulator's link is stale: a new one takes the name over.
    SimulatorProcess again(QDR615_SIM_PATH, {"--port", "COM1"});
    ASSERT_TRUE(again.ready()) << again.first_line();
    connect();
    // Both settings and samples must flow from the new simulator under the old name.
    ASSERT_TRUE(send_and_wait(qdr615_cmd_req_settings));
    const int samples = samples_seen();
    EXPECT_TRUE(window_.wait_for([&](auto &w) { return w.samples > samples; }));
    EXPECT_NE(qdr615_disconnect(&device_), 0);
}

TEST_F(SimE2E, ManyConnectStreamDisconnectCyclesLeaveNothingBehind) {
    // Unpaced, so each cycle sees a sample frame without waiting for the line rate.
    SimulatorProcess sim(QDR615_SIM_PATH, {"--port", "COM1", "--unpaced"});
    ASSERT_TRUE(sim.ready()) << sim.first_line();
    // Counted before the first connect, so one descriptor or thread left behind per cycle would
    // show up 300 times over.
    const size_t fds = open_descriptors();
    const size_t thread_count = running_threads();
    for (int cycle = 0; cycle < 300; ++cycle) {
        SCOPED_TRACE(cycle);
        const int samples = samples_seen();
        connect();
        ASSERT_TRUE(window_.wait_for([&](auto &w) { return w.samples > samples; }));
        ASSERT_NE(qdr615_disconnect(&device_), 0);
    }
    EXPECT_EQ(open_descriptors(), fds);
    EXPECT_EQ(running_threads(), thread_count);
}

// The checks of a simulator and its clients all run by a normal user (root
// ignores a terminal's exclusive flag); each failed step has its own code.
int client_dies_while_connected_then_others_get_in(int linger_ms) {
    // Each failed step returns its own code, which the parent reads as this process's exit status;
    // 0 means every step passed.
    SimulatorProcess sim(QDR615_SIM_PATH, {"--port", "COM1"});
    if (!sim.ready())
        return 10;
    // A client that dies while connected: it never clears its exclusive flag.
    const pid_t victim = ::fork();
    // The dying client runs in a forked child, so this process starts no reader thread before the
    // later steps. It exits without disconnecting, after lingering 0 or 100 ms.
    if (victim == 0) {
        scope_device d{};
        if (qdr615_init(&d) == 0 || qdr615_connect(&d, "COM1", nullptr) != 1)
            _exit(1);
        qdr615_cmd_req_settings(d.port);
        std::this_thread::sleep_for(std::chrono::milliseconds(linger_ms));
        _exit(0);
    }
    int status = 0;
    // Any exit other than a normal status 0, for example a failed connect in the child, makes this
    // step fail.
    if (::waitpid(victim, &status, 0) != victim || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 11;
    // A later program gets in once the simulator has seen the hang-up.
    scope_device device{};
    if (qdr615_init(&device) == 0)
        return 12;
    RecordingWindow window;
    bool in = false;
    // Up to 150 tries, 20 ms apart (about 3 s), which is well above the simulator's 100 ms
    // terminal check while no client is seen.
    for (int i = 0; i < 150 && !in; ++i) {
        in = qdr615_connect(&device, "COM1", &window.window) == 1;
        if (!in)
            std::this_thread::sleep_for(20ms);
    }
    if (!in)
        return 13;
    qdr615_cmd_req_settings(device.port);
    if (!window.wait_for([](auto &w) { return w.settings >= 1; }))
        return 14;
    // While it is connected, another record (its own open and lock) and a
    // plain open of the terminal, as any other program would do, are refused.
    // (In this process: forking beside a running reader thread is unsafe.)
    scope_device other{};
    // While the first record is connected, a second record's connect must return 0.
    if (qdr615_init(&other) == 0 || qdr615_connect(&other, "COM1", nullptr) != 0)
        return 15;
    qdr615_shutdown(&other);
    // The COM name's device link is looked for under the config home as ports/com1, in lower case.
    const std::string link = std::string(::getenv("XDG_CONFIG_HOME")) + "/qdr615/ports/com1";
    const int plain = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (plain >= 0)
        ::close(plain);
    // The plain open must fail with EBUSY. An open that succeeds, or that fails with any other
    // error, gives 17.
    if (plain >= 0 || errno != EBUSY)
        return 17;
    // A normal disconnect frees the port for the next connect at once.
    if (qdr615_disconnect(&device) == 0 || qdr615_connect(&device, "COM1", nullptr) != 1)
        return 16;
    qdr615_disconnect(&device);
    qdr615_shutdown(&device);
    return 0;
}

TEST(SimAsNormalUser, AClientThatDiesConnectedLocksNoOneOut) {
    // Run as root, the test needs user 65534 to drop to; run as a normal user, it checks as that
    // user directly.
    if (::getuid() == 0 && ::getpwuid(65534) == nullptr)
        GTEST_SKIP() << "no user 65534 to run the simulator and its clients as";
    PrivateHome home;
    // The folders are given to user 65534 so the simulator and its clients can write there after
    // the drop.
    if (::getuid() == 0) {
        for (const auto &folder : {home.root(), home.config(), home.data(), home.state()})
            ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    }
    // The dying client goes at once (the simulator may never see it) or
    // after the simulator has taken it for its client.
    for (const int linger_ms : {0, 100}) {
        SCOPED_TRACE(linger_ms);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Groups are dropped before the user id, since after setuid the process could no
            // longer change them; status 120 marks a failed drop.
            if (::getuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                _exit(120);
            _exit(client_dies_while_connected_then_others_get_in(linger_ms));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        // 13: every later connect was refused (the terminal stayed locked);
        // 15, 17: a second record or program got in beside a connected one.
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST(SimProcessOptions, SloppyCommandLinesAreRefusedAndHelpAlwaysHelps) {
    PrivateHome home;
    const std::string log = home.root().string() + "/frames.log";
    struct line_case {
        std::vector<std::string> args;
        int status;
        const char *says;  // in standard error, or in standard output for help
    };
    // Each failing case names the word it must print. --help wins wherever it stands, with exit
    // status 0 and usage on standard output, even next to a bad or empty argument.
    const line_case cases[] = {
        {{"--wave", ""}, 2, "--wave"},
        {{"--wave", "ch1=sine,ch1=dc"}, 2, "--wave"},
        {{"--port", "COM3", "--link", home.root().string() + "/link"}, 2, "--link"},
        {{"--port", "COM3", "--log", "/dev/full"}, 2, "/dev/full"},
        {{"--port", "COM3", "--log", home.root().string() + "/no/such/folder/x.log"},
         2,
         "cannot use log"},
        {{"--help", "--bogus"}, 0, "Usage: qdr615-sim"},
        {{"--bogus", "--help"}, 0, "Usage: qdr615-sim"},
        {{"--wave", "", "--help"}, 0, "Usage: qdr615-sim"},
    };
    for (const line_case &c : cases) {
        std::string line;
        for (const auto &a : c.args)
            line += "'" + a + "' ";
        SCOPED_TRACE(line);
        const FinishedRun run = run_to_end(QDR615_SIM_PATH, c.args);
        ASSERT_TRUE(run.ended) << "still running: " << run.out;
        EXPECT_EQ(run.exit_code, c.status) << run.err;
        const std::string &text = c.status == 0 ? run.out : run.err;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        // A refused command line must never print "scope on" to standard output.
        if (c.status != 0) {
            EXPECT_EQ(run.out.find("scope on"), std::string::npos) << run.out;
        }
    }
    // A log that can be written gets its start line at once.
    SimulatorProcess sim(QDR615_SIM_PATH, {"--port", "COM3", "--log", log});
    ASSERT_TRUE(sim.ready()) << sim.first_line();
    // Read once the simulator is ready: the log's first line must already contain the start line.
    std::ifstream in(log);
    std::string first;
    ASSERT_TRUE(std::getline(in, first));
    EXPECT_NE(first.find(" start qdr615-sim"), std::string::npos) << first;
}

TEST(SimProcessOptions, ALiveSimulatorKeepsItsName) {
    PrivateHome home;
    SimulatorProcess first(QDR615_SIM_PATH, {"--port", "COM2"});
    ASSERT_TRUE(first.ready()) << first.first_line();
    SimulatorProcess second(QDR615_SIM_PATH, {"--port", "COM2"});
    // While the first simulator lives, a second one on the same name must not become ready and
    // must exit with status 1.
    EXPECT_FALSE(second.ready());
    EXPECT_EQ(WEXITSTATUS(second.stop(0)), 1);
    scope_device device{};
    ASSERT_NE(qdr615_init(&device), 0);
    RecordingWindow window;
    // The lower-case name reaches the simulator started as COM2.
    ASSERT_EQ(qdr615_connect(&device, "com2", &window.window), 1);
    qdr615_cmd_req_settings(device.port);
    EXPECT_TRUE(window.wait_for([](auto &w) { return w.settings >= 1; }));
    qdr615_disconnect(&device);
    qdr615_shutdown(&device);
}

// With no usable HOME or XDG_CONFIG_HOME and no home in the passwd database,
// there is no folder for the COM link: the start fails and says so, rather
// than making one below "/".
TEST(SimProcessOptions, WithoutAnyHomeTheStartFailsClearly) {
    if (!test_support::can_run_without_account())
        GTEST_SKIP() << "needs root to run as a user id without a passwd entry";
    // HOME unset, empty and relative, each with a relative XDG_CONFIG_HOME, so no variable gives a
    // usable absolute folder.
    for (const char *home : {static_cast<const char *>(nullptr), "", "relative"}) {
        SCOPED_TRACE(home ? home : "(unset)");
        // Returns nothing when running without an account is not possible. Otherwise it returns
        // the string built here, which is empty when the start was refused as expected.
        const auto wrong = test_support::run_without_account([&]() -> std::string {
            if (home)
                ::setenv("HOME", home, 1);
            else
                ::unsetenv("HOME");
            ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
            // A clear refusal means exit status 1, no "scope on" on standard output, and an error
            // naming COM7 and suggesting --link.
            const FinishedRun run = run_to_end(QDR615_SIM_PATH, {"--port", "COM7"});
            const bool refused = run.ended && run.exit_code == 1 &&
                                 run.out.find("scope on") == std::string::npos &&
                                 run.err.find("COM7") != std::string::npos &&
                                 run.err.find("give --link") != std::string::npos;
            return refused ? "" : "status " + std::to_string(run.exit_code) + ": " + run.err;
        });
        ASSERT_TRUE(wrong) << "could not run as a user without an account";
        EXPECT_EQ(*wrong, "");
    }
}

}  // namespace
}  // namespace sim_e2e
