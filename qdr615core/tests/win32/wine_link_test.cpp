// The Windows DLL end to end, under Wine: the simulator runs on Linux on a
// pseudo-terminal that the Wine prefix names as a COM port, and a
// message-only window of this thread receives the notifications.
// Run by wine_link_test.sh, which starts the simulator and sets:
//   QDR615_WINE_PORT            the COM name of the simulator
//   QDR615_WINE_SIM_LOG         the simulator's frame log (a Windows path)
//   QDR615_WINE_KILL_REQUEST    a file whose appearance makes the script kill
//                               the simulator (only for the lost-link case)
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "message_only_window.h"
#include "qdr615core.h"
#include "test_support/file_text.h"
#include "test_support/private_home.h"
#include "test_support/simulator_log.h"
#include "test_support/waiting.h"

namespace {

// Longest wait for something the simulator sends every few milliseconds.
constexpr DWORD kPatienceMs = 10000;

std::string env(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A window that is never shown and records what the library sends it.
class TestWindow {
public:
    explicit TestWindow(const scope_device *record)
        : record_(record), window_([this](UINT msg, WPARAM wparam, LPARAM lparam) {
              on_message(msg, wparam, lparam);
          }) {}

    HWND hwnd() const { return window_.handle(); }

    int settings = 0;
    int samples = 0;
    int link_lost = 0;
    int wrong_address = 0;                      // wparam not the record, or lparam not 0
    int wrong_thread = 0;                       // handled on another thread than the window's
    scope_device last{};                        // the record as the last notification found it
    std::function<void(UINT)> on_notification;  // runs inside the handler

    // Handles this thread's messages until done() holds; false if it still
    // does not after limit_ms.
    bool pump_until(const std::function<bool()> &done, DWORD limit_ms = kPatienceMs) {
        const ULONGLONG end = GetTickCount64() + limit_ms;
        while (!done()) {
            const ULONGLONG now = GetTickCount64();
            if (now >= end)
                return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now),
                                      QS_ALLINPUT);
            MSG m;
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&m);
        }
        return true;
    }
    // Handles messages for ms milliseconds.
    void pump_for(DWORD ms) {
        pump_until([] { return false; }, ms);
    }

private:
    void on_message(UINT msg, WPARAM wparam, LPARAM lparam) {
        if (msg != WM_SCOPE_SETTINGS && msg != WM_SCOPE_SAMPLES && msg != WM_SCOPE_LINK_LOST)
            return;
        if (wparam != reinterpret_cast<WPARAM>(record_) || lparam != 0)
            ++wrong_address;
        if (GetCurrentThreadId() != thread_)
            ++wrong_thread;
        // The reader waits while this runs: the record holds one whole frame.
        std::memcpy(&last, record_, sizeof last);
        if (msg == WM_SCOPE_SETTINGS)
            ++settings;
        else if (msg == WM_SCOPE_SAMPLES)
            ++samples;
        else
            ++link_lost;
        if (on_notification)
            on_notification(msg);
    }

    const scope_device *record_;
    DWORD thread_ = GetCurrentThreadId();
    MessageOnlyWindow window_;
};

// A hang shows as a failure of its own, not as the script's time-out.
template <typename Call>
auto returns_or_exit(const char *what, Call call) {
    return test_support::returns_or_ends_process(what, std::chrono::seconds(30), call);
}

// The simulator's log of the frames it received, as hex text.
std::vector<std::string> received_frames() {
    std::vector<std::string> frames;
    for (const test_support::LoggedFrame &frame :
         test_support::read_frame_log(env("QDR615_WINE_SIM_LOG")))
        if (frame.direction == "recv")
            frames.push_back(test_support::log_hex(frame.head));
    return frames;
}

class WineLink : public testing::Test {
protected:
    void SetUp() override {
        port_name_ = env("QDR615_WINE_PORT");
        ASSERT_FALSE(port_name_.empty()) << "run through wine_link_test.sh";
        ASSERT_TRUE(home_.ok());  // the trace goes to a home of this test's own
        ASSERT_NE(qdr615_init(&device_), 0);
    }
    void TearDown() override {
        if (device_.connected)
            returns_or_exit("disconnect", [&] { return qdr615_disconnect(&device_); });
        qdr615_shutdown(&device_);
    }

    void connect() {
        ASSERT_EQ(qdr615_connect(&device_, port_name_.c_str(), window_.hwnd()), 1)
            << "port " << port_name_ << ", error " << GetLastError();
        EXPECT_EQ(device_.connected, 1);
        EXPECT_EQ(device_.notify_window, window_.hwnd());
    }
    // Sends a command and handles messages until `echoes` more settings
    // notifications arrived.
    bool send_and_wait(const std::function<void(qdr615_handle)> &send, int echoes = 1) {
        const int target = window_.settings + echoes;
        send(device_.port);
        return window_.pump_until([&] { return window_.settings >= target; });
    }
    // Raw: lines end in CR LF here.
    std::string trace_text() const { return test_support::read_text(home_.trace_file()); }

    test_support::PrivateHome home_;
    std::string port_name_;
    scope_device device_{};
    TestWindow window_{&device_};
};

TEST_F(WineLink, SettingsAndSamplesReachTheWindowWithTheRecord) {
    connect();
    ASSERT_TRUE(send_and_wait(qdr615_cmd_req_settings));
    // The simulator's power-on state.
    const scope_device &d = window_.last;
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(d.channel[c].enabled, 1);
        EXPECT_EQ(d.channel[c].volt_div, 4);
        EXPECT_EQ(d.channel[c].probe, 1);
        EXPECT_EQ(d.channel[c].y_pos, 128);
        EXPECT_EQ(d.channel[c].coupling, 2);
        EXPECT_EQ(d.channel[c].ground, 0);
    }
    EXPECT_EQ(d.hold, 0);
    EXPECT_EQ(d.autorange, 0);
    EXPECT_EQ(d.trigger_mode, 1);
    EXPECT_EQ(d.trigger_edge, 1);
    EXPECT_EQ(d.trigger_channel, 1);
    EXPECT_EQ(d.trigger_level, 128);
    EXPECT_EQ(d.trigger_lower_limit, 0);
    EXPECT_EQ(d.trigger_upper_limit, 255);

    // Sample frames follow on their own; each one is a whole trace of both
    // channels (the simulator's signals span more than one count).
    int frames = 0, whole_traces = 0;
    window_.on_notification = [&](UINT msg) {
        if (msg != WM_SCOPE_SAMPLES)
            return;
        ++frames;
        const channel_state *ch = device_.channel;
        if (ch[0].enabled == 1 && ch[1].enabled == 1 && ch[0].trace_min < ch[0].trace_max &&
            ch[1].trace_min < ch[1].trace_max)
            ++whole_traces;
    };
    ASSERT_TRUE(window_.pump_until([&] { return frames >= 5; }));
    EXPECT_EQ(whole_traces, frames);
    EXPECT_EQ(window_.wrong_address, 0);
    EXPECT_EQ(window_.wrong_thread, 0);
    EXPECT_EQ(window_.link_lost, 0);
    EXPECT_NE(returns_or_exit("disconnect", [&] { return qdr615_disconnect(&device_); }), 0);
    EXPECT_EQ(device_.connected, 0);
}

struct CommandRow {
    const char *label;
    std::function<void(qdr615_handle)> send;
    std::function<int(const scope_device &)> field;
    int expected;
    const char *name;  // of the echoed code, as the trace writes it
    int echoes = 1;
};

TEST_F(WineLink, EveryCommandsEchoLandsInTheRecordAndTheTrace) {
    connect();
    const auto ch1 = [](auto f) { return [f](const scope_device &d) { return f(d.channel[0]); }; };
    const auto ch2 = [](auto f) { return [f](const scope_device &d) { return f(d.channel[1]); }; };
    const auto on_pair = [](const scope_device &d) {
        return d.channel[0].enabled * 10 + d.channel[1].enabled;
    };
    using P = qdr615_handle;
    const CommandRow rows[] = {
        // Hold first: the stream stops, so each echo follows its command at once.
        {"hold on", [](P p) { qdr615_cmd_hold(p, 1); }, [](auto &d) { return d.hold; }, 1,
         "TX_COMMAND_HOLD_ON"},
        {"only ch2", [](P p) { qdr615_cmd_channel_mode(p, 2); }, on_pair, 1, "TX_COMMAND_ONLY_CH2"},
        {"dual", [](P p) { qdr615_cmd_channel_mode(p, 3); }, on_pair, 11, "TX_COMMAND_DUAL_CH"},
        {"autorange on", [](P p) { qdr615_cmd_autorange(p, 1); },
         [](auto &d) { return d.autorange; }, 1, "TX_COMMAND_AUTORANGE_ON"},
        {"falling", [](P p) { qdr615_cmd_trigger_edge(p, 2); },
         [](auto &d) { return d.trigger_edge; }, 2, "TX_COMMAND_FALLING_TRIG_SLOPE"},
        {"roll", [](P p) { qdr615_cmd_trigger_mode(p, 3); }, [](auto &d) { return d.trigger_mode; },
         3, "TX_COMMAND_ROLL_TRIGGER_MODE"},
        {"trigger on ch2", [](P p) { qdr615_cmd_trigger_chan(p, 2); },
         [](auto &d) { return d.trigger_channel; }, 2, "TX_COMMAND_TRIG_ON_CH2"},
        {"ch1 AC", [](P p) { qdr615_cmd_input_coupling(p, 1, 1); },
         ch1([](auto &c) { return c.coupling; }), 1, "TX_COMMAND_AC_CH1"},
        {"ch2 x10", [](P p) { qdr615_cmd_probe_mode(p, 2, 10); },
         ch2([](auto &c) { return c.probe; }), 10, "TX_COMMAND_PROBE_X10_CH2"},
        {"ch1 y 300", [](P p) { qdr615_cmd_y_pos(p, 1, 300); },
         ch1([](auto &c) { return c.y_pos; }), 44, "TX_COMMAND_SET_YPOS_CH1"},
        {"both volt/div 11", [](P p) { qdr615_cmd_volt_div(p, 3, 11); },
         [](auto &d) { return d.channel[0].volt_div * 100 + d.channel[1].volt_div; }, 1111,
         "TX_COMMAND_SET_VOLT_DIV_CH2", 2},
        {"timebase 20", [](P p) { qdr615_cmd_timebase(p, 20); }, [](auto &d) { return d.timebase; },
         20, "TX_COMMAND_SET_TIMEBASE"},
        {"ch2 ground", [](P p) { qdr615_cmd_gnd(p, 2, 1); }, ch2([](auto &c) { return c.ground; }),
         1, "TX_COMMAND_REF_GND_CH2"},
        // The one export bound by name, with its own calling convention.
        {"level 77", [](P p) { qdr615_cmd_trigger_level(p, 77); },
         [](auto &d) { return d.trigger_level; }, 77, "TX_COMMAND_SET_TRIG_LEVEL"},
        {"hold off", [](P p) { qdr615_cmd_hold(p, 0); }, [](auto &d) { return d.hold; }, 0,
         "TX_COMMAND_HOLD_OFF"},
    };
    for (const CommandRow &row : rows) {
        SCOPED_TRACE(row.label);
        ASSERT_TRUE(send_and_wait(row.send, row.echoes));
        EXPECT_EQ(row.field(window_.last), row.expected);
        // Sent and received, each on a line of its own, in Windows line ends. The two
        // lines come from two threads: the sender traces once the frame is out, and a
        // quick echo may be traced by the reader before that, so their order is free.
        const std::string trace = trace_text();
        EXPECT_NE(trace.find(std::string("SENT - ") + row.name + "\r\n"), std::string::npos)
            << trace;
        EXPECT_NE(trace.find(std::string("RECEIVED - ") + row.name + "\r\n"), std::string::npos)
            << trace;
    }
    EXPECT_EQ(window_.wrong_address, 0);
    EXPECT_EQ(window_.wrong_thread, 0);
}

TEST_F(WineLink, DisconnectWhileFramesStreamReturns) {
    for (int cycle = 0; cycle < 10; ++cycle) {
        SCOPED_TRACE(cycle);
        connect();
        const int samples = window_.samples;
        ASSERT_TRUE(window_.pump_until([&] { return window_.samples > samples; }));
        // Not handling messages for a while: the reader is then blocked
        // sending the next notification to this thread when disconnect starts.
        Sleep(static_cast<DWORD>(5 * cycle));
        ASSERT_NE(returns_or_exit("disconnect", [&] { return qdr615_disconnect(&device_); }), 0);
        EXPECT_EQ(device_.connected, 0);
        // Nothing reaches the window once disconnect has returned.
        const int after = window_.settings + window_.samples + window_.link_lost;
        window_.pump_for(50);
        EXPECT_EQ(window_.settings + window_.samples + window_.link_lost, after);
    }
    EXPECT_EQ(window_.link_lost, 0);
}

TEST_F(WineLink, DisconnectFromInsideANotificationHandlerReturns) {
    int32_t disconnected = -1;
    int after = -1;
    window_.on_notification = [&](UINT msg) {
        if (msg != WM_SCOPE_SAMPLES || disconnected != -1)
            return;
        // The reader is blocked in its send to this very handler.
        disconnected =
            returns_or_exit("disconnect in a handler", [&] { return qdr615_disconnect(&device_); });
        after = window_.settings + window_.samples + window_.link_lost;
    };
    connect();
    ASSERT_TRUE(window_.pump_until([&] { return disconnected != -1; }));
    EXPECT_NE(disconnected, 0);
    EXPECT_EQ(device_.connected, 0);
    window_.pump_for(50);
    EXPECT_EQ(window_.settings + window_.samples + window_.link_lost, after);
    EXPECT_EQ(window_.link_lost, 0);
}

TEST_F(WineLink, StalePortHandleWritesNothing) {
    connect();
    ASSERT_TRUE(send_and_wait(qdr615_cmd_req_settings));
    const qdr615_handle stale = device_.port;
    ASSERT_NE(returns_or_exit("disconnect", [&] { return qdr615_disconnect(&device_); }), 0);

    // Closed, and again while a new connection holds a port of its own.
    const std::string trace_before = trace_text();
    qdr615_cmd_timebase(stale, 33);
    EXPECT_EQ(trace_text(), trace_before);
    connect();
    EXPECT_NE(device_.port, stale);
    qdr615_cmd_timebase(stale, 33);
    qdr615_cmd_trigger_level(stale, 33);
    // A marker on the live port: its echo tells that the simulator has
    // logged everything that came before it.
    ASSERT_TRUE(send_and_wait([](qdr615_handle p) { qdr615_cmd_timebase(p, 34); }));
    EXPECT_EQ(window_.last.timebase, 34);
    const std::vector<std::string> frames = received_frames();
    int markers = 0;
    for (const std::string &f : frames) {
        EXPECT_NE(f, "0F 23 21 00 AD 04") << "the stale timebase command reached the scope";
        EXPECT_NE(f, "0F 28 21 00 A8 04") << "the stale level command reached the scope";
        markers += f == "0F 23 22 00 AC 04";
    }
    EXPECT_EQ(markers, 1) << frames.size() << " frames in " << env("QDR615_WINE_SIM_LOG");
    EXPECT_EQ(trace_text().find("SENT - TX_COMMAND_SET_TRIG_LEVEL"), std::string::npos);
}

TEST_F(WineLink, LostLinkEndsTheReaderQuietly) {
    const std::string request = env("QDR615_WINE_KILL_REQUEST");
    if (request.empty())
        GTEST_SKIP() << "needs the script to kill the simulator: run through wine_link_test.sh";
    connect();
    ASSERT_TRUE(window_.pump_until([&] { return window_.samples >= 2; }));
    std::ofstream(request) << "kill\n";
    // The reader tells once and ends: no further notification of any kind.
    ASSERT_TRUE(window_.pump_until([&] { return window_.link_lost > 0; }));
    const int settings = window_.settings, samples = window_.samples;
    window_.pump_for(500);
    EXPECT_EQ(window_.link_lost, 1);
    EXPECT_EQ(window_.settings, settings);
    EXPECT_EQ(window_.samples, samples);
    EXPECT_EQ(device_.connected, 1);  // until the caller disconnects
    // Commands to the dead link fail quietly, and disconnect returns.
    qdr615_cmd_beep(device_.port);
    returns_or_exit("disconnect", [&] { return qdr615_disconnect(&device_); });
    EXPECT_EQ(device_.connected, 0);
    EXPECT_EQ(window_.wrong_address, 0);
}

}  // namespace
