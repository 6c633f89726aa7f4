// The control's Automation interface in process: what the gets read from the
// record, what the puts do while no port is open, the methods' effect on the
// modified flag, the dispatch errors, and the event through the connection
// point.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Qdr615CtrlObject.h"
#include "Qdr615TypeLib.h"
#include "automation_support.h"
#include "com/event_sink.h"
#include "ctrl_probe.h"
#include "test_support/private_home.h"
#include "test_support/qt_application.h"
#include "qdr615control/automation_guids.h"
#include "qdr615control/automation_interface.h"

namespace {

using namespace qdr615::guids;

using automation_test::Get;
using automation_test::GetValue;
using automation_test::IdOf;
using automation_test::Put;
using automation_test::TraceText;
using com::Variant;

// Built at namespace scope, so it exists before the first test and lasts until the program ends.
const test_support::PrivateHome kHome;

// A control object over a probe, so that a test can set the record directly.
class AutomationTest : public ::testing::Test {
protected:
    // The probe's ownership moves into the object; probe_ keeps a raw pointer to it for setting
    // the record and reading flags directly.
    AutomationTest() {
        auto control = std::make_unique<CtrlProbe>();
        probe_ = control.get();
        object_ = com::make_object<Qdr615CtrlObject>(std::move(control));
    }

    com::Dispatch &control() { return *object_; }
    CtrlProbe &probe() { return *probe_; }
    scope_device &record() { return probe_->device; }

private:
    CtrlProbe *probe_ = nullptr;
    com::Ref<Qdr615CtrlObject> object_;
};

// Fills one channel's fields in the order of its parameters.
void SetChannel(channel_state &c, int32_t enabled, uint8_t volt_div, int32_t probe, uint8_t y_pos,
                int32_t coupling) {
    c.enabled = enabled;
    c.volt_div = volt_div;
    c.probe = probe;
    c.y_pos = y_pos;
    c.coupling = coupling;
}

// One property get: an empty dwChan means a plain property, a value means an indexed property with
// that index.
struct Read {
    const char *name;
    std::optional<uint32_t> dwChan;
    Variant expected;
};

// A fresh record holds zeroes, so every number reads 0 and every flag reads false, while both port
// names read COM1.
TEST_F(AutomationTest, NewControlReadsZeroFalseAndCom1) {
    const Read reads[] = {
        {"Hold", {}, Variant::from_bool(false)},
        {"AutoRange", {}, Variant::from_bool(false)},
        {"GroundCh1", {}, Variant::from_bool(false)},
        {"GroundCh2", {}, Variant::from_bool(false)},
        {"ChannelMode", {}, Variant::ui4(0)},
        {"TriggerEdge", {}, Variant::ui4(0)},
        {"Timebase", {}, Variant::ui4(0)},
        {"TriggerLevel", {}, Variant::ui1(0)},
        {"VDivCh1", {}, Variant::ui4(0)},
        {"InputCoupling", 1, Variant::ui4(0)},
        {"InputCoupling", 2, Variant::ui4(0)},
        {"ProbeMode", 1, Variant::ui4(0)},
        {"ProbeMode", 2, Variant::ui4(0)},
        {"ComPort", {}, Variant::bstr(u"COM1")},
        {"Port", {}, Variant::bstr(u"COM1")},
    };
    for (const Read &read : reads) {
        EXPECT_EQ(GetValue(control(), read.name, read.dwChan), read.expected) << read.name;
    }
}

// Each field gets a distinct value, so a get that read a neighbouring field or the other channel
// would show. ChannelMode reads 1 because only channel 1 is enabled.
TEST_F(AutomationTest, GetsReadEachFieldWithItsType) {
    scope_device &d = record();
    d.trigger_edge = 2;
    d.trigger_lower_limit = 40;
    d.trigger_upper_limit = 200;
    d.trigger_mode = 3;
    d.trigger_channel = 2;
    d.trigger_level = 171;
    d.timebase = 34;
    SetChannel(d.channel[0], 1, 5, 10, 17, 2);
    SetChannel(d.channel[1], 0, 9, 1, 250, 1);
    const Read reads[] = {
        {"TriggerEdge", {}, Variant::ui4(2)},
        {"TriggerLLimit", {}, Variant::ui1(40)},
        {"TriggerULimit", {}, Variant::ui1(200)},
        {"TriggerMode", {}, Variant::ui4(3)},
        {"TriggerChannel", {}, Variant::ui4(2)},
        {"TriggerLevel", {}, Variant::ui1(171)},
        {"Timebase", {}, Variant::ui4(34)},
        {"VDivCh1", {}, Variant::ui4(5)},
        {"VDivCh2", {}, Variant::ui4(9)},
        {"VoltDiv", 1, Variant::ui1(5)},
        {"VoltDiv", 2, Variant::ui1(9)},
        {"YPosCh1", {}, Variant::ui1(17)},
        {"YPosCh2", {}, Variant::ui1(250)},
        {"InpCouplCh1", {}, Variant::ui4(2)},
        {"InpCouplCh2", {}, Variant::ui4(1)},
        {"InputCoupling", 1, Variant::ui4(2)},
        {"InputCoupling", 2, Variant::ui4(1)},
        {"ProbeMode", 1, Variant::ui4(10)},
        {"ProbeMode", 2, Variant::ui4(1)},
        {"ChannelMode", {}, Variant::ui4(1)},
        // Declared like VoltDiv, but they read nothing.
        {"YPos", 1, Variant::ui1(0)},
        {"ChanYPos", 2, Variant::ui1(0)},
    };
    for (const Read &read : reads) {
        EXPECT_EQ(GetValue(control(), read.name, read.dwChan), read.expected)
            << read.name << " " << read.dwChan.value_or(0);
    }
}

// The second pass swaps the couplings (1/2, then 2/1), and the volt_div values 7/11 and then 8/12
// never match across channels. A mix-up between index 1 and 2 would therefore fail.
TEST_F(AutomationTest, IndexedAndPlainPropertiesAgreeForBothChannels) {
    const std::pair<const char *, const char *> pairs[] = {{"InputCoupling", "InpCouplCh"},
                                                           {"VoltDiv", "VDivCh"}};
    for (int32_t coupling : {1, 2}) {
        record().channel[0].coupling = coupling;
        record().channel[1].coupling = 3 - coupling;
        record().channel[0].volt_div = static_cast<uint8_t>(coupling + 6);
        record().channel[1].volt_div = static_cast<uint8_t>(coupling + 10);
        for (const auto &[indexed, plain] : pairs) {
            for (uint32_t channel : {1u, 2u}) {
                const Variant by_index = GetValue(control(), indexed, channel);
                const Variant by_name =
                    GetValue(control(), std::string(plain) + std::to_string(channel));
                EXPECT_EQ(by_index.integer(), by_name.integer()) << indexed << channel;
            }
        }
    }
}

// Channel 1 contributes 1 and channel 2 contributes 2 when non-zero, whatever the sign. {5, -1}
// gives 3 and {0, 7} gives 2.
TEST_F(AutomationTest, ChannelModeCountsEveryNonZeroEnabled) {
    const struct {
        int32_t ch1, ch2;
        uint32_t mode;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}, {1, 1, 3}, {5, -1, 3}, {0, 7, 2}};
    for (const auto &c : cases) {
        record().channel[0].enabled = c.ch1;
        record().channel[1].enabled = c.ch2;
        EXPECT_EQ(GetValue(control(), "ChannelMode"), Variant::ui4(c.mode)) << c.ch1 << c.ch2;
    }
}

// Only a stored 1 reads true. 2, -1 and 257 read false, although 257 has 1 in its low byte.
TEST_F(AutomationTest, BooleansAreTrueOnlyForExactlyOne) {
    const struct {
        const char *name;
        std::function<int32_t &(scope_device &)> field;
    } flags[] = {
        {"Hold", [](scope_device &d) -> int32_t & { return d.hold; }},
        {"AutoRange", [](scope_device &d) -> int32_t & { return d.autorange; }},
        {"GroundCh1", [](scope_device &d) -> int32_t & { return d.channel[0].ground; }},
        {"GroundCh2", [](scope_device &d) -> int32_t & { return d.channel[1].ground; }},
    };
    const struct {
        int32_t stored;
        bool reads;
    } values[] = {{0, false}, {1, true}, {2, false}, {-1, false}, {257, false}};
    for (const auto &flag : flags) {
        for (const auto &value : values) {
            flag.field(record()) = value.stored;
            const Variant read = GetValue(control(), flag.name);
            EXPECT_EQ(read, Variant::from_bool(value.reads)) << flag.name << value.stored;
            // True crosses as VARIANT_TRUE, not 1.
            EXPECT_EQ(read.integer(), value.reads ? com::VARIANT_TRUE : 0);
        }
        // The field goes back to 0, so the next flag starts from a zero record.
        flag.field(record()) = 0;
    }
}

// Both channels hold non-zero values, so a zero read cannot come from a default. The value starts
// as text, so the integer check also shows that the get wrote a result.
TEST_F(AutomationTest, ChannelOutsideTheRecordReadsZero) {
    for (int c = 0; c < 2; ++c) {
        SetChannel(record().channel[c], 1, 7, 10, 9, 2);
    }
    for (const char *name : {"InputCoupling", "ProbeMode", "VoltDiv", "YPos", "ChanYPos"}) {
        // Index 0, index 3, one past a byte, and the largest 32-bit value.
        for (uint32_t dwChan : {0u, 3u, 256u, 0xFFFFFFFFu}) {
            Variant value = Variant::bstr(u"unset");
            EXPECT_EQ(Get(control(), name, value, dwChan), com::S_OK) << name << dwChan;
            EXPECT_EQ(value.integer(), 0) << name << dwChan;
        }
    }
}

// Port and ComPort share one stored name, and the control keeps it as UTF-8.
TEST_F(AutomationTest, PortAndComPortAreOneName) {
    ASSERT_EQ(Put(control(), "Port", Variant::bstr(u"COM3")), com::S_OK);
    EXPECT_EQ(GetValue(control(), "ComPort"), Variant::bstr(u"COM3"));
    ASSERT_EQ(Put(control(), "ComPort", Variant::bstr(u"/dev/ttyUSB0")), com::S_OK);
    EXPECT_EQ(GetValue(control(), "Port"), Variant::bstr(u"/dev/ttyUSB0"));
    EXPECT_EQ(probe().port_name, "/dev/ttyUSB0");
    // Text beyond 8-bit characters crosses as UTF-8.
    ASSERT_EQ(Put(control(), "Port", Variant::bstr(u"K\u00f6m")), com::S_OK);
    // ö (U+00F6) is the two bytes C3 B6 in UTF-8, and it reads back unchanged.
    EXPECT_EQ(probe().port_name, "K\xc3\xb6m");
    EXPECT_EQ(GetValue(control(), "ComPort"), Variant::bstr(u"K\u00f6m"));
}

// One property put, with the same dwChan convention as Read.
struct Write {
    const char *name;
    std::optional<uint32_t> dwChan;
    Variant value;
};

// Every put, with values the scope would accept.
const Write kWrites[] = {
    {"Hold", {}, Variant::from_bool(true)},
    {"AutoRange", {}, Variant::from_bool(true)},
    {"ChannelMode", {}, Variant::ui4(3)},
    {"TriggerEdge", {}, Variant::ui4(2)},
    {"TriggerLLimit", {}, Variant::ui1(40)},
    {"TriggerULimit", {}, Variant::ui1(200)},
    {"TriggerMode", {}, Variant::ui4(1)},
    {"TriggerChannel", {}, Variant::ui4(2)},
    {"InputCoupling", 1, Variant::ui4(2)},
    {"ProbeMode", 2, Variant::ui4(10)},
    {"YPos", 1, Variant::ui1(10)},
    {"VoltDiv", 3, Variant::ui1(5)},
    {"TriggerLevel", {}, Variant::ui1(128)},
    {"ChanYPos", 2, Variant::ui1(10)},
    {"Timebase", {}, Variant::ui4(10)},
    {"VDivCh1", {}, Variant::ui4(4)},
    {"VDivCh2", {}, Variant::ui4(4)},
    {"YPosCh1", {}, Variant::ui1(100)},
    {"YPosCh2", {}, Variant::ui1(100)},
    {"InpCouplCh1", {}, Variant::ui4(1)},
    {"InpCouplCh2", {}, Variant::ui4(1)},
    {"GroundCh1", {}, Variant::from_bool(true)},
    {"GroundCh2", {}, Variant::from_bool(true)},
};

// Without an open port, a put changes neither the record bytes nor what the get reports, and adds
// nothing to the trace; it only marks the control modified. VoltDiv with index 3 is also accepted
// here.
TEST_F(AutomationTest, WritesWhileNotConnectedSendNothingAndOnlySetTheModifiedFlag) {
    const std::string trace_before = TraceText();
    for (const Write &write : kWrites) {
        // The flag is cleared before each put, so each put has to set it itself.
        probe().SetModifiedFlag(false);
        scope_device before;
        // The record is copied bytewise, so memcmp below catches a change in any field, padding
        // included.
        std::memcpy(&before, &record(), sizeof before);
        const Variant read_before = GetValue(control(), write.name, write.dwChan);

        EXPECT_EQ(Put(control(), write.name, write.value, write.dwChan), com::S_OK) << write.name;
        EXPECT_TRUE(probe().IsModified()) << write.name;
        EXPECT_EQ(std::memcmp(&before, &record(), sizeof before), 0) << write.name;
        EXPECT_EQ(GetValue(control(), write.name, write.dwChan), read_before) << write.name;
    }
    EXPECT_EQ(TraceText(), trace_before);
}

TEST_F(AutomationTest, MethodsLeaveTheModifiedFlagAlone) {
    // The put sets the modified flag, so the flag is cleared only afterwards. The port path does
    // not exist, so Connect fails.
    ASSERT_EQ(Put(control(), "Port", Variant::bstr(u"/nonexistent/qdr615-port")), com::S_OK);
    probe().SetModifiedFlag(false);
    const std::string trace_before = TraceText();
    // Connect runs last, after Disconnect, and the record is still unconnected afterwards.
    for (const char *method : {"Beep", "RequestSettings", "Disconnect", "Connect"}) {
        Variant result = Variant::bstr(u"unset");
        EXPECT_EQ(com::call_method(control(), IdOf(control(), method), &result), com::S_OK)
            << method;
        EXPECT_FALSE(probe().IsModified()) << method;
        // Only Connect has a result: false, since the port does not exist.
        EXPECT_EQ(result,
                  std::string_view(method) == "Connect" ? Variant::from_bool(false) : Variant())
            << method;
    }
    // The trace is unchanged and connected stays 0, so no method reached a port.
    EXPECT_EQ(TraceText(), trace_before);
    EXPECT_EQ(record().connected, 0);
}

// Each malformed call must be refused with its own error while the modified flag stays clear,
// which proves the accessor never ran. The value comes first in the argument list and the index
// second. A byte property overflows at 256, whether the value comes as a number or as numeric
// text.
TEST_F(AutomationTest, RefusalsComeBeforeAnyAccessorRuns) {
    const com::DispId timebase = IdOf(control(), "Timebase");
    const com::DispId volt_div = IdOf(control(), "VoltDiv");
    const com::DispId beep = IdOf(control(), "Beep");
    const Variant one = Variant::ui4(1);
    const struct {
        const char *what;
        com::DispId id;
        uint16_t kind;
        com::DispParams params;
        com::HResult expected;
    } calls[] = {
        {"unknown DISPID",
         99,
         com::DISPATCH_PROPERTYPUT,
         {{one}, {com::DISPID_PROPERTYPUT}},
         com::DISP_E_MEMBERNOTFOUND},
        {"put to a method",
         beep,
         com::DISPATCH_PROPERTYPUT,
         {{one}, {com::DISPID_PROPERTYPUT}},
         com::DISP_E_MEMBERNOTFOUND},
        {"put without its named value",
         timebase,
         com::DISPATCH_PROPERTYPUT,
         {{one}, {}},
         com::DISP_E_PARAMNOTOPTIONAL},
        {"other named argument",
         timebase,
         com::DISPATCH_PROPERTYPUT,
         {{one}, {0}},
         com::DISP_E_NONAMEDARGS},
        {"put with an index too many",
         timebase,
         com::DISPATCH_PROPERTYPUT,
         {{one, one}, {com::DISPID_PROPERTYPUT}},
         com::DISP_E_BADPARAMCOUNT},
        {"indexed put without its index",
         volt_div,
         com::DISPATCH_PROPERTYPUT,
         {{one}, {com::DISPID_PROPERTYPUT}},
         com::DISP_E_BADPARAMCOUNT},
        {"indexed get without its index",
         volt_div,
         com::DISPATCH_PROPERTYGET,
         {},
         com::DISP_E_BADPARAMCOUNT},
        {"method with an argument",
         beep,
         com::DISPATCH_METHOD,
         {{one}, {}},
         com::DISP_E_BADPARAMCOUNT},
        {"text for a number",
         timebase,
         com::DISPATCH_PROPERTYPUT,
         {{Variant::bstr(u"ten")}, {com::DISPID_PROPERTYPUT}},
         com::DISP_E_TYPEMISMATCH},
        {"text for an index",
         volt_div,
         com::DISPATCH_PROPERTYPUT,
         {{one, Variant::bstr(u"first")}, {com::DISPID_PROPERTYPUT}},
         com::DISP_E_TYPEMISMATCH},
        {"numeric text beyond a byte",
         volt_div,
         com::DISPATCH_PROPERTYPUT,
         {{Variant::bstr(u"256"), one}, {com::DISPID_PROPERTYPUT}},
         com::DISP_E_OVERFLOW},
        {"byte out of range",
         volt_div,
         com::DISPATCH_PROPERTYPUT,
         {{Variant::ui4(256), one}, {com::DISPID_PROPERTYPUT}},
         com::DISP_E_OVERFLOW},
    };
    // Connected to nothing, a Beep that ran would still leave no trace; the
    // modified flag shows whether a put's accessor ran.
    for (const auto &call : calls) {
        probe().SetModifiedFlag(false);
        Variant result;
        EXPECT_EQ(control().invoke(call.id, call.kind, call.params, &result, nullptr),
                  call.expected)
            << call.what;
        EXPECT_FALSE(probe().IsModified()) << call.what;
    }
    // An unknown name fails the lookup and still fills its slot with DISPID_UNKNOWN.
    com::DispId id = 0;
    const std::string_view names[] = {"NoSuchMember"};
    EXPECT_EQ(control().ids_of_names(names, 0, std::span(&id, 1)), com::DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, com::DISPID_UNKNOWN);
}

// Lower-case and upper-case spellings find the same DISPIDs: TriggerLLimit is 10 and VDivCh2 is
// 22.
TEST_F(AutomationTest, NamesAreFoundWithoutRegardToCase) {
    EXPECT_EQ(IdOf(control(), "triggerllimit"), 10);
    EXPECT_EQ(IdOf(control(), "VDIVCH2"), 22);
    EXPECT_EQ(IdOf(control(), "aboutbox"), qdr615::automation::kAboutBoxDispId);
}

// Each sink records 1 plus the argument count for DISPID 1, so {1} means one call with no
// arguments.
TEST_F(AutomationTest, SettingsNotificationReachesEveryAttachedSinkOnce) {
    com::Ref<com::ConnectionPoint> point;
    auto container = com::Ref<com::Dispatch>(&control()).query<com::ConnectionPointContainer>();
    ASSERT_TRUE(container);
    ASSERT_EQ(container->find_connection_point(DIID__DQdr615ControlEvents, point), com::S_OK);
    com::Ref<com::ConnectionPoint> none;
    // The container offers a point only for the events interface; asking with the control's own
    // dispatch interface fails.
    EXPECT_EQ(container->find_connection_point(DIID__DQdr615Control, none), com::E_NOINTERFACE);

    std::vector<com::DispId> first, second;
    auto sink1 = com::make_object<com::EventSink>(DIID__DQdr615ControlEvents);
    auto sink2 = com::make_object<com::EventSink>(DIID__DQdr615ControlEvents);
    sink1->on(1, [&](const com::DispParams &p) { first.push_back(1 + int(p.args.size())); });
    sink2->on(1, [&](const com::DispParams &p) { second.push_back(1 + int(p.args.size())); });
    uint32_t cookie1 = 0, cookie2 = 0;
    ASSERT_EQ(point->advise(sink1.get(), cookie1), com::S_OK);
    ASSERT_EQ(point->advise(sink2.get(), cookie2), com::S_OK);

    // The settings message reaches each attached sink once.
    probe().WindowProc(WM_SCOPE_SETTINGS, 0, 0);
    EXPECT_EQ(first, std::vector<com::DispId>{1});
    EXPECT_EQ(second, std::vector<com::DispId>{1});

    ASSERT_EQ(point->unadvise(cookie1), com::S_OK);
    probe().WindowProc(WM_SCOPE_SETTINGS, 0, 0);
    // After unadvise the first sink gets nothing. The samples message adds no DISPID 1 call, so
    // the second sink's list grows only by the settings call, to 2.
    probe().WindowProc(WM_SCOPE_SAMPLES, 0, 0);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 2u);
    // The second sink is detached so that no sink stays attached after the test.
    point->unadvise(cookie2);
}

}  // namespace
