// A host's view of the control against the simulated scope: the control is
// created by programmatic id through the registry the module registered
// itself in, and driven only by name and DISPID. The simulator (a child
// process) logs every frame it receives; the record changes only with the
// scope's answer, which brings one SettingsChanged per echo.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "automation_support.h"
#include "com/activation.h"
#include "com/connection_point.h"
#include "com/event_sink.h"
#include "com/registry.h"
#include "loaded_module.h"
#include "test_support/private_home.h"
#include "test_support/scope_frames.h"
#include "test_support/simulator_log.h"
#include "test_support/simulator_process.h"
#include "test_support/qt_application.h"
#include "test_support/qt_events.h"
#include "qdr615control/automation_guids.h"

namespace {

using namespace qdr615::guids;

using automation_test::GetValue;
using automation_test::IdOf;
using automation_test::Put;
using com::Variant;
using test_support::process_events_for;
using test_support::process_events_until;

const test_support::PrivateHome kHome;

// A command frame as the scope receives it, in the simulator log's hex form.
std::string Frame(uint8_t code, uint8_t p1 = 0, uint8_t p2 = 0) {
    return test_support::log_hex(test_support::command_bytes(code, p1, p2));
}

// The simulated scope, its link and its log in the private home.
class Simulator {
public:
    Simulator()
        : link_((kHome.root() / "scope").string()),
          log_((kHome.root() / "frames.log").string()),
          process_(QDR615_SIM, {"--link", link_, "--log", log_, "--seed", "1"}) {}

    // True once the simulator's link is there to connect to.
    bool WaitReady() const {
        return process_.ready() &&
               process_events_until([this] { return std::filesystem::exists(link_); });
    }
    const std::string &link() const { return link_; }

    // Frames the scope has received so far, oldest first.
    std::vector<std::string> Received() const {
        std::vector<std::string> frames;
        for (const test_support::LoggedFrame &logged : test_support::read_frame_log(log_)) {
            if (logged.direction == "recv") {
                frames.push_back(test_support::log_hex(logged.head));
            }
        }
        return frames;
    }

private:
    std::string link_;
    std::string log_;
    test_support::SimulatorProcess process_;
};

// One connected control, made once for the whole program: registering,
// starting the simulator and connecting are the slow parts.
class HostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static module_test::Module module;
        ASSERT_TRUE(module.ok());
        ASSERT_EQ(module.register_server(), com::S_OK);
        sim_ = new Simulator;
        ASSERT_TRUE(sim_->WaitReady());
        control_ = new com::Ref<com::Dispatch>(
            com::create<com::Dispatch>(com::Registry::per_user(), "QDR615CONTROL.Qdr615Ctrl.1"));
        ASSERT_TRUE(*control_);

        sink_ = new com::Ref<com::EventSink>(
            com::make_object<com::EventSink>(DIID__DQdr615ControlEvents));
        (*sink_)->on(1, [](const com::DispParams &) { ++settings_changed_; });
        auto container = control_->query<com::ConnectionPointContainer>();
        ASSERT_TRUE(container);
        com::Ref<com::ConnectionPoint> point;
        ASSERT_EQ(container->find_connection_point(DIID__DQdr615ControlEvents, point), com::S_OK);
        ASSERT_EQ(point->advise(sink_->get(), cookie_), com::S_OK);
        point_ = new com::Ref<com::ConnectionPoint>(point);

        ASSERT_EQ(Put(**control_, "Port", Variant::bstr(com::widen(sim_->link()))), com::S_OK);
        Variant connected;
        ASSERT_EQ(com::call_method(**control_, IdOf(**control_, "Connect"), &connected), com::S_OK);
        ASSERT_EQ(connected, Variant::from_bool(true));
    }
    static void TearDownTestSuite() {
        if (control_ && *control_) {
            com::call_method(**control_, IdOf(**control_, "Disconnect"));
        }
        if (point_) {
            (*point_)->unadvise(cookie_);
        }
        delete point_;
        delete sink_;
        delete control_;
        delete sim_;
    }

    com::Dispatch &control() { return **control_; }
    Simulator &sim() { return *sim_; }
    static int changes() { return settings_changed_; }

    // Waits until the scope has received `count` more frames than `before`
    // and the control has fired `events` more SettingsChanged than
    // `events_before`; then lets anything else on its way arrive.
    bool WaitFor(size_t before, size_t count, int events_before, int events) {
        const bool arrived = process_events_until([&] {
            return sim_->Received().size() >= before + count &&
                   settings_changed_ >= events_before + events;
        });
        process_events_for(std::chrono::milliseconds(50));
        return arrived;
    }

    // Asks for the settings and waits for the SettingsChanged they bring.
    bool RefreshSettings() {
        const int before = settings_changed_;
        const size_t received = sim_->Received().size();
        com::call_method(control(), IdOf(control(), "RequestSettings"));
        return WaitFor(received, 1, before, 1);
    }

private:
    static inline Simulator *sim_ = nullptr;
    static inline com::Ref<com::Dispatch> *control_ = nullptr;
    static inline com::Ref<com::EventSink> *sink_ = nullptr;
    static inline com::Ref<com::ConnectionPoint> *point_ = nullptr;
    static inline uint32_t cookie_ = 0;
    static inline int settings_changed_ = 0;
};

struct Setting {
    const char *name;
    std::optional<uint32_t> dwChan;
    Variant value;
    std::vector<std::string> frames;  // what the scope receives, in order
    const char *read_name;            // the property that shows the echo
    std::optional<uint32_t> read_chan;
    Variant reads;
};

TEST_F(HostTest, EachWriteSendsItsFrameAndReadsBackAfterTheEcho) {
    const Variant on = Variant::from_bool(true), off = Variant::from_bool(false);
    const Setting settings[] = {
        {"Timebase", {}, Variant::ui4(10), {Frame(0x23, 10)}, "Timebase", {}, Variant::ui4(10)},
        {"VDivCh1", {}, Variant::ui4(5), {Frame(0x24, 5)}, "VoltDiv", 1, Variant::ui1(5)},
        {"VDivCh2", {}, Variant::ui4(7), {Frame(0x25, 7)}, "VDivCh2", {}, Variant::ui4(7)},
        {"VoltDiv", 2, Variant::ui1(3), {Frame(0x25, 3)}, "VDivCh2", {}, Variant::ui4(3)},
        {"VoltDiv",
         3,
         Variant::ui1(6),
         {Frame(0x24, 6), Frame(0x25, 6)},
         "VDivCh1",
         {},
         Variant::ui4(6)},
        {"YPosCh1", {}, Variant::ui1(200), {Frame(0x26, 200)}, "YPosCh1", {}, Variant::ui1(200)},
        {"YPosCh2", {}, Variant::ui1(20), {Frame(0x27, 20)}, "YPosCh2", {}, Variant::ui1(20)},
        {"TriggerLevel",
         {},
         Variant::ui1(100),
         {Frame(0x28, 100)},
         "TriggerLevel",
         {},
         Variant::ui1(100)},
        {"TriggerEdge", {}, Variant::ui4(2), {Frame(0x1E)}, "TriggerEdge", {}, Variant::ui4(2)},
        {"TriggerMode", {}, Variant::ui4(3), {Frame(0x22)}, "TriggerMode", {}, Variant::ui4(3)},
        {"TriggerMode", {}, Variant::ui4(1), {Frame(0x20)}, "TriggerMode", {}, Variant::ui4(1)},
        {"TriggerChannel",
         {},
         Variant::ui4(2),
         {Frame(0x1C)},
         "TriggerChannel",
         {},
         Variant::ui4(2)},
        {"ChannelMode", {}, Variant::ui4(2), {Frame(0x06)}, "ChannelMode", {}, Variant::ui4(2)},
        {"ChannelMode", {}, Variant::ui4(3), {Frame(0x07)}, "ChannelMode", {}, Variant::ui4(3)},
        {"InpCouplCh1", {}, Variant::ui4(1), {Frame(0x08)}, "InputCoupling", 1, Variant::ui4(1)},
        {"InpCouplCh2", {}, Variant::ui4(1), {Frame(0x0F)}, "InpCouplCh2", {}, Variant::ui4(1)},
        {"InputCoupling", 1, Variant::ui4(2), {Frame(0x09)}, "InpCouplCh1", {}, Variant::ui4(2)},
        {"ProbeMode", 1, Variant::ui4(10), {Frame(0x0E)}, "ProbeMode", 1, Variant::ui4(10)},
        {"ProbeMode", 2, Variant::ui4(10), {Frame(0x15)}, "ProbeMode", 2, Variant::ui4(10)},
        {"GroundCh1", {}, on, {Frame(0x0A)}, "GroundCh1", {}, on},
        {"GroundCh2", {}, on, {Frame(0x11)}, "GroundCh2", {}, on},
        {"GroundCh1", {}, off, {Frame(0x0B)}, "GroundCh1", {}, off},
        {"AutoRange", {}, on, {Frame(0x16)}, "AutoRange", {}, on},
        {"AutoRange", {}, off, {Frame(0x17)}, "AutoRange", {}, off},
        {"Hold", {}, on, {Frame(0x18)}, "Hold", {}, on},
        {"Hold", {}, off, {Frame(0x19)}, "Hold", {}, off},
        // A script host's text, converted to the declared type before the put runs.
        {"Timebase", {}, Variant::bstr(u"12"), {Frame(0x23, 12)}, "Timebase", {}, Variant::ui4(12)},
        {"YPosCh2",
         {},
         Variant::bstr(u" 2.5e1 "),
         {Frame(0x27, 25)},
         "YPosCh2",
         {},
         Variant::ui1(25)},
        {"Hold", {}, Variant::bstr(u"True"), {Frame(0x18)}, "Hold", {}, on},
        {"Hold", {}, Variant::bstr(u"0"), {Frame(0x19)}, "Hold", {}, off},
    };
    for (const Setting &s : settings) {
        const size_t received = sim().Received().size();
        const int events = changes();
        ASSERT_EQ(Put(control(), s.name, s.value, s.dwChan), com::S_OK) << s.name;
        const int echoes = static_cast<int>(s.frames.size());
        ASSERT_TRUE(WaitFor(received, s.frames.size(), events, echoes)) << s.name;

        const std::vector<std::string> all = sim().Received();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(received), all.end()),
                  s.frames)
            << s.name;
        EXPECT_EQ(changes(), events + echoes) << s.name;
        EXPECT_EQ(GetValue(control(), s.read_name, s.read_chan), s.reads) << s.name;
    }
}

TEST_F(HostTest, TriggerLimitsGoAsAPairWithTheOtherLimitAsTheRecordHoldsIt) {
    ASSERT_TRUE(RefreshSettings());
    const Variant lower = GetValue(control(), "TriggerLLimit");
    const Variant upper = GetValue(control(), "TriggerULimit");
    ASSERT_EQ(lower.type(), com::VT_UI1);
    // Values the scope does not hold yet, so the pair shows which came from where.
    const uint8_t new_lower = lower.as_ui1() == 40 ? 41 : 40;
    const uint8_t new_upper = upper.as_ui1() == 200 ? 201 : 200;

    const size_t received = sim().Received().size();
    ASSERT_EQ(Put(control(), "TriggerLLimit", Variant::ui1(new_lower)), com::S_OK);
    ASSERT_EQ(Put(control(), "TriggerULimit", Variant::ui1(new_upper)), com::S_OK);
    ASSERT_TRUE(WaitFor(received, 2, changes(), 0));
    const std::vector<std::string> all = sim().Received();
    const std::vector<std::string> expected = {Frame(0x2E, new_lower, upper.as_ui1()),
                                               Frame(0x2E, lower.as_ui1(), new_upper)};
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(received), all.end()),
              expected);
    // The scope does not echo limits: the record keeps them until it reports them.
    EXPECT_EQ(GetValue(control(), "TriggerLLimit"), lower);
    EXPECT_EQ(GetValue(control(), "TriggerULimit"), upper);

    // The second pair carried the old lower limit, so that is what the scope keeps.
    ASSERT_TRUE(RefreshSettings());
    EXPECT_EQ(GetValue(control(), "TriggerLLimit"), lower);
    EXPECT_EQ(GetValue(control(), "TriggerULimit"), Variant::ui1(new_upper));
}

TEST_F(HostTest, AnotherControlThatIsNotConnectedSendsNothing) {
    auto idle = com::create<com::Dispatch>(com::Registry::per_user(), CLSID_Qdr615Control);
    ASSERT_TRUE(idle);
    // A new control reads its record as init left it, and its own port name.
    EXPECT_EQ(GetValue(*idle, "Hold"), Variant::from_bool(false));
    EXPECT_EQ(GetValue(*idle, "ChannelMode"), Variant::ui4(0));
    EXPECT_EQ(GetValue(*idle, "ProbeMode", 2), Variant::ui4(0));
    EXPECT_EQ(GetValue(*idle, "ComPort"), Variant::bstr(u"COM1"));
    ASSERT_EQ(Put(*idle, "Port", Variant::bstr(u"COM3")), com::S_OK);
    EXPECT_EQ(GetValue(*idle, "ComPort"), Variant::bstr(u"COM3"));
    EXPECT_EQ(GetValue(control(), "ComPort"), Variant::bstr(com::widen(sim().link())));
    const std::string trace = automation_test::TraceText();
    const size_t received = sim().Received().size();
    for (const char *name : {"Hold", "Timebase", "TriggerLLimit", "VDivCh1", "GroundCh2"}) {
        const Variant before = GetValue(*idle, name);
        EXPECT_EQ(Put(*idle, name, Variant::ui1(1)), com::S_OK) << name;
        EXPECT_EQ(GetValue(*idle, name), before) << name;
    }
    EXPECT_EQ(com::call_method(*idle, IdOf(*idle, "Beep")), com::S_OK);
    process_events_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sim().Received().size(), received);
    EXPECT_EQ(automation_test::TraceText(), trace);
}

}  // namespace
