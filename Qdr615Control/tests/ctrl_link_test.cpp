// The control against a scope on a pseudo-terminal: notifications become
// repaints and SettingsChanged, and disconnecting or destroying the control
// always returns and stops them, also from inside SettingsChanged.
#include <gtest/gtest.h>
#include <termios.h>

#include <QWidget>
#include <QImage>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Qdr615CtrlObject.h"
#include "Qdr615TypeLib.h"
#include "com/connection_point.h"
#include "com/event_sink.h"
#include "ctrl_probe.h"
#include "test_support/private_home.h"
#include "test_support/pty_scope_peer.h"
#include "test_support/qt_application.h"
#include "test_support/qt_events.h"
#include "test_support/scope_frames.h"
#include "qdr615control/automation_guids.h"

namespace {

using namespace qdr615::guids;

using test_support::process_events_for;
using test_support::process_events_until;
using test_support::show_exposed;
using Frame = test_support::Bytes;
using test_support::level_sample_frame;
using test_support::PtyScopePeer;

const test_support::PrivateHome kHome;

// A settings frame with both channels on, and the echo confirming hold on.
const Frame kSettings = test_support::settings_frame({{10, 0x0C}});
const Frame kEcho = test_support::command_bytes(0x18);

// Counts paints and SettingsChanged events, and notes what each paint saw
// of channel 1's trace.
class CountingCtrl : public CtrlProbe {
public:
    CountingCtrl() {
        SetEventSink([this](int32_t dispid) {
            if (dispid == kDispidSettingsChanged) {
                ++settings_changed;
            }
            if (on_settings_changed) {
                on_settings_changed();
            }
        });
    }

    void OnDraw(gdi::Surface *pdc, const gdi::Rect &bounds, const gdi::Rect &invalid) override {
        ++paints;
        const uint8_t *samples = device.channel[0].samples;
        bool whole = true;
        for (int i = 1; i < 256; ++i) {
            whole = whole && QDR615_LOAD(samples[i]) == QDR615_LOAD(samples[0]);
        }
        painted_frames.push_back(whole ? QDR615_LOAD(samples[0]) : -1);
        CtrlProbe::OnDraw(pdc, bounds, invalid);
    }

    // Shows the window and forgets the paints that showing it caused.
    void ShowForTest() {
        GetWindow()->resize(512, 256);
        ASSERT_TRUE(show_exposed(GetWindow()));
        QCoreApplication::processEvents();
        paints = 0;
        painted_frames.clear();
    }

    int paints = 0;
    int settings_changed = 0;
    std::vector<int> painted_frames;  // channel 1's sample, -1 for a mixed trace
    std::function<void()> on_settings_changed;
};

// Writes frames on its own thread, so the GUI thread stays free to handle
// the notifications they cause.
class Streamer {
public:
    Streamer(PtyScopePeer &peer, std::vector<Frame> frames, bool repeat = false)
        : thread_([this, &peer, frames = std::move(frames), repeat] {
              do {
                  for (const Frame &f : frames) {
                      if (!peer.send(f, &stop_)) {
                          return;
                      }
                  }
              } while (repeat && !stop_);
          }) {}
    ~Streamer() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class ControlLink : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer.ok());
        control = std::make_unique<CountingCtrl>();
        control->ShowForTest();
        control->port_name = peer.path();
    }

    PtyScopePeer peer;
    std::unique_ptr<CountingCtrl> control;
};

TEST_F(ControlLink, EachSampleFrameRepaintsOnceAndEachSettingsOrEchoFrameFiresOnce) {
    ASSERT_NE(control->Connect(), 0);
    std::vector<Frame> frames;
    std::vector<int> sent_samples;
    int settings_frames = 0;
    for (int k = 0; k < 12; ++k) {
        frames.push_back(level_sample_frame(static_cast<uint8_t>(10 * k + 5), 200));
        sent_samples.push_back(10 * k + 5);
        if (k % 3 == 0) {
            frames.push_back(kEcho);
            ++settings_frames;
        }
        if (k % 4 == 1) {
            frames.push_back(kSettings);
            ++settings_frames;
        }
    }
    frames.push_back(kSettings);  // the last one, so all before it have arrived
    ++settings_frames;

    Streamer streamer(peer, frames);
    ASSERT_TRUE(process_events_until([&] { return control->settings_changed >= settings_frames; }));
    EXPECT_EQ(control->settings_changed, settings_frames);
    EXPECT_EQ(control->paints, 12);
    // Each repaint ran while the reader waited: one whole frame each, in order.
    EXPECT_EQ(control->painted_frames, sent_samples);
    control->Disconnect();
}

TEST_F(ControlLink, SecondConnectFailsAndLeavesTheLinkRunning) {
    ASSERT_NE(control->Connect(), 0);
    EXPECT_EQ(control->Connect(), 0);
    Streamer streamer(peer, {kSettings});
    EXPECT_TRUE(process_events_until([&] { return control->settings_changed == 1; }));
    EXPECT_EQ(control->paints, 0);
    control->Disconnect();
}

TEST_F(ControlLink, FailedConnectNeitherRepaintsNorFires) {
    control->port_name = "/nonexistent/qdr615-port";
    EXPECT_EQ(control->Connect(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(control->paints, 0);
    EXPECT_EQ(control->settings_changed, 0);
    EXPECT_EQ(control->device.connected, 0);
    EXPECT_EQ(control->port_name, "/nonexistent/qdr615-port");
}

TEST_F(ControlLink, DisconnectRepaintsWithoutTracesEveryTimeAndEndsTheNotifications) {
    // A descriptor of our own keeps the line up when the control closes its
    // own, so what the scope sends after the disconnect reaches a live
    // terminal: a reader still running there would take it and notify.
    const int line = peer.open_port();
    ASSERT_GE(line, 0);
    ASSERT_NE(control->Connect(), 0);
    {
        Streamer streamer(peer, {level_sample_frame(128, 128)});
        ASSERT_TRUE(process_events_until([&] { return control->paints == 1; }));
    }
    // grab() paints too, so paints are counted around each call only.
    EXPECT_EQ(control->GetWindow()->grab().toImage().pixel(100, 128) & 0xFFFFFF, 0xFF0000u);

    for (int round = 0; round < 2; ++round) {
        const int before = control->paints;
        control->Disconnect();
        EXPECT_EQ(control->paints, before + 1);
        EXPECT_EQ(control->device.connected, 0);
        EXPECT_EQ(control->GetWindow()->grab().toImage().pixel(100, 128) & 0xFFFFFF, 0u);
    }
    EXPECT_EQ(peer.open_count(), 1) << "port still open after disconnect";
    termios raw{};
    ASSERT_EQ(tcgetattr(line, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(line, TCSANOW, &raw), 0);
    const int paints = control->paints;
    const Frame settings = kSettings;
    const Frame samples = level_sample_frame(1, 1);
    ASSERT_TRUE(peer.send(settings));
    ASSERT_TRUE(peer.send(samples));
    process_events_for(std::chrono::milliseconds(100));
    EXPECT_EQ(control->paints, paints);
    EXPECT_EQ(control->settings_changed, 0);
    // No one else took them off the line: every byte is still there for us.
    Frame sent = settings;
    sent.insert(sent.end(), samples.begin(), samples.end());
    EXPECT_EQ(test_support::receive_from(line, sent.size(), std::chrono::seconds(5)), sent);
    close(line);
}

TEST_F(ControlLink, DestroyingAConnectedControlStopsTheReaderAndClosesThePort) {
    ASSERT_NE(control->Connect(), 0);
    {
        // Keep the reader busy and, since no events run below, blocked in
        // delivering to the control when it is destroyed.
        Streamer streamer(peer, {kSettings, level_sample_frame(7, 9)}, true);
        ASSERT_TRUE(process_events_until([&] { return control->settings_changed >= 1; }));
        EXPECT_FALSE(peer.hung_up());
        control.reset();
        EXPECT_TRUE(peer.hung_up()) << "port still open after destruction";
    }
    QCoreApplication::processEvents();

    // The port is free again for another control.
    CountingCtrl next;
    next.port_name = peer.path();
    EXPECT_NE(next.Connect(), 0);
    next.Disconnect();
}

TEST_F(ControlLink, DisconnectFromInsideSettingsChangedReturnsAndNothingFollows) {
    int rounds_done = 0;
    int after_disconnect = 0;
    bool disconnected = false;
    control->on_settings_changed = [&] {
        if (disconnected) {
            ++after_disconnect;
            return;
        }
        control->Disconnect();
        disconnected = true;
    };
    for (int round = 0; round < 200; ++round) {
        PtyScopePeer round_peer;
        ASSERT_TRUE(round_peer.ok());
        control->port_name = round_peer.path();
        disconnected = false;
        control->settings_changed = 0;
        ASSERT_NE(control->Connect(), 0) << "round " << round;
        const int paints_before = control->paints;
        {
            Streamer streamer(round_peer, {kSettings, level_sample_frame(3, 4), kEcho}, true);
            ASSERT_TRUE(process_events_until([&] { return disconnected; })) << "round " << round;
            const int paints_at_disconnect = control->paints;
            process_events_for(std::chrono::milliseconds(2));
            EXPECT_EQ(control->paints, paints_at_disconnect) << "round " << round;
            EXPECT_GT(control->paints, paints_before);  // Disconnect's own repaint
        }
        EXPECT_EQ(control->device.connected, 0);
        EXPECT_EQ(control->settings_changed, 1) << "round " << round;
        ++rounds_done;
    }
    EXPECT_EQ(rounds_done, 200);
    EXPECT_EQ(after_disconnect, 0);
}

// A host writes Port while connected: the open link goes on undisturbed on
// the old port, both ways, and the new name is used by the next Connect.
TEST_F(ControlLink, ChangingThePortWhileConnectedTakesEffectAtTheNextConnect) {
    PtyScopePeer second;
    ASSERT_TRUE(second.ok());
    const auto automation = com::make_object<com::TableDispatch>(control->BuildDispatchTable());
    ASSERT_NE(control->Connect(), 0);

    ASSERT_EQ(com::put_property(*automation, qdr615::automation::dispid_of("Port"),
                                com::Variant::bstr(com::widen(second.path()))),
              com::S_OK);
    com::Variant read;
    ASSERT_EQ(com::get_property(*automation, qdr615::automation::dispid_of("ComPort"), read),
              com::S_OK);
    EXPECT_EQ(com::narrow(read.text()), second.path());
    EXPECT_EQ(control->device.connected, 1);
    EXPECT_EQ(peer.open_count(), 1) << "the first port stays open";
    EXPECT_EQ(second.open_count(), 0) << "the new name opens nothing by itself";
    EXPECT_EQ(control->Connect(), 0) << "still connected: a second Connect fails";

    // Commands still go to the first port, and its frames still arrive.
    ASSERT_EQ(com::call_method(*automation, qdr615::automation::dispid_of("Beep")), com::S_OK);
    const Frame beep = peer.receive(6, std::chrono::seconds(5));
    ASSERT_EQ(beep.size(), 6u);
    EXPECT_EQ(beep.front(), 0x0F);
    EXPECT_EQ(beep.back(), 0x04);
    {
        Streamer streamer(peer, {kSettings});
        ASSERT_TRUE(process_events_until([&] { return control->settings_changed == 1; }));
    }
    EXPECT_TRUE(second.drain().empty());

    control->Disconnect();
    EXPECT_EQ(peer.open_count(), 0);
    ASSERT_NE(control->Connect(), 0);
    EXPECT_EQ(second.open_count(), 1);
    EXPECT_EQ(peer.open_count(), 0);
    ASSERT_EQ(com::call_method(*automation, qdr615::automation::dispid_of("Beep")), com::S_OK);
    EXPECT_EQ(second.receive(6, std::chrono::seconds(5)), beep);
    EXPECT_TRUE(peer.drain().empty());
    {
        Streamer streamer(second, {kSettings});
        ASSERT_TRUE(process_events_until([&] { return control->settings_changed == 2; }));
    }
    control->Disconnect();
}

// A host that releases its last reference to the control from inside the
// control's own SettingsChanged, while the reader is blocked delivering that
// very event and the scope keeps sending: the release stops the reader, closes
// the port and frees everything once (AddressSanitizer, ThreadSanitizer).
TEST_F(ControlLink, ReleasingTheControlInsideItsOwnSettingsChangedStopsEverything) {
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        PtyScopePeer round_peer;
        ASSERT_TRUE(round_peer.ok());
        auto probe = std::make_unique<CtrlProbe>();
        probe->port_name = round_peer.path();
        com::Ref<Qdr615CtrlObject> object = com::make_object<Qdr615CtrlObject>(std::move(probe));
        int fired = 0;
        auto sink = com::make_object<com::EventSink>(DIID__DQdr615ControlEvents);
        sink->on(qdr615::automation::event_dispid_of("SettingsChanged"),
                 [&](const com::DispParams &) {
                     ++fired;
                     object.reset();
                 });
        {
            auto container =
                com::Ref<com::Dispatch>(object.get()).query<com::ConnectionPointContainer>();
            com::Ref<com::ConnectionPoint> point;
            ASSERT_EQ(container->find_connection_point(DIID__DQdr615ControlEvents, point),
                      com::S_OK);
            uint32_t cookie = 0;
            ASSERT_EQ(point->advise(sink.get(), cookie), com::S_OK);
        }
        com::Variant connected;
        ASSERT_EQ(com::call_method(*object, qdr615::automation::dispid_of("Connect"), &connected),
                  com::S_OK);
        ASSERT_TRUE(connected.as_bool());
        Streamer streamer(round_peer, {level_sample_frame(5, 6), kSettings, kEcho}, true);
        ASSERT_TRUE(process_events_until([&] { return object == nullptr; }));
        EXPECT_EQ(round_peer.open_count(), 0) << "port still open after the release";
        process_events_for(std::chrono::milliseconds(5));
        EXPECT_EQ(fired, 1);
    }
}

}  // namespace
