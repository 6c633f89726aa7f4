// The Automation interface of the control: property gets read the record as
// the library left it, puts send one command with the record's port and set
// the modified flag. Nothing here writes the record, fires or repaints.
//
// Reads take each field with a relaxed load: outside a notification the
// reader thread may be storing it at that moment.
//
// An indexed get with a dwChan other than 1 or 2 reads nothing and returns 0
// (S_OK): the record holds only two channel blocks, and the accessors report
// no errors of their own.
#include <string>
#include <type_traits>

#include "CQdr615Ctrl.h"
#include "Qdr615TypeLib.h"
#include "ScreenToolkit.h"

#if defined(_WIN32)
// The system's header (through the device library's) makes S_OK a macro;
// here it is always our component layer's constant.
#undef S_OK
#endif

namespace {

using com::Args;
using com::HResult;
using com::Variant;

constexpr uint32_t kVersion1_0 = 0x00010000;

// Automation's true is -1; the record's flags are true only when exactly 1.
Variant FlagIsSet(const int32_t &field) {
    return Variant::from_bool(QDR615_LOAD(field) == 1);
}

int32_t OneOrZero(const Variant &value) {
    return value.as_bool() ? 1 : 0;
}

int32_t AsInt(const Variant &value) {
    return static_cast<int32_t>(value.as_ui4());
}

}  // namespace

com::DispatchTable CQdr615Ctrl::BuildDispatchTable() {
    using qdr615::automation::dispid_of;
    // A get that produces `read()`.
    auto gets = [](auto read) -> com::GetFn {
        return [read](Args, Variant &out) -> HResult {
            out = read();
            return com::S_OK;
        };
    };
    // A method body that runs `run()`; a result, if any, is what it produces.
    auto runs = [](auto run) -> com::GetFn {
        return [run](Args, Variant &out) -> HResult {
            if constexpr (std::is_void_v<decltype(run())>)
                run();
            else
                out = run();
            return com::S_OK;
        };
    };
    // A get of channel dwChan's block; 0 for a channel the record lacks.
    auto gets_channel = [this](auto read) -> com::GetFn {
        return [this, read](Args index, Variant &out) -> HResult {
            const uint32_t dwChan = index[0].as_ui4();
            out = (dwChan == 1 || dwChan == 2) ? read(device.channel[dwChan - 1]) : Variant::ui4(0);
            return com::S_OK;
        };
    };
    // A put that sends `send(port, index, value)` and marks the control modified.
    auto sends = [this](auto send) -> com::PutFn {
        return [this, send](Args index, const Variant &value) -> HResult {
            send(device.port, index, value);
            SetModifiedFlag();
            return com::S_OK;
        };
    };
    auto port_name_get = gets([this] { return Variant::bstr(com::widen(port_name)); });
    auto port_name_put = [this](Args, const Variant &value) -> HResult {
        port_name = com::narrow(value.text());
        SetModifiedFlag();
        return com::S_OK;
    };
    const channel_state *ch1 = &device.channel[0];
    const channel_state *ch2 = &device.channel[1];

    // Names, kinds, types and indexes come with the members; only the accessors are
    // given here, by DISPID.
    com::DispatchTable table = Qdr615DispatchMembers();
    table.attach(dispid_of("AboutBox"), runs([this] { AboutBox(); }));
    table.attach(dispid_of("Connect"), runs([this] { return Variant::from_bool(Connect() != 0); }));
    table.attach(dispid_of("Disconnect"), runs([this] { Disconnect(); }));
    table.attach(dispid_of("ComPort"), port_name_get, port_name_put);
    table.attach(dispid_of("Beep"), runs([this] { Beep(); }));
    table.attach(dispid_of("Hold"), gets([this] { return FlagIsSet(device.hold); }),
                 sends([](qdr615_handle port, Args, const Variant &v) {
                     qdr615_cmd_hold(port, OneOrZero(v));
                 }));
    table.attach(dispid_of("AutoRange"), gets([this] { return FlagIsSet(device.autorange); }),
                 sends([](qdr615_handle port, Args, const Variant &v) {
                     qdr615_cmd_autorange(port, OneOrZero(v));
                 }));
    table.attach(dispid_of("RequestSettings"), runs([this] { RequestSettings(); }));
    table.attach(dispid_of("ChannelMode"), gets([ch1, ch2] {
                     return Variant::ui4((QDR615_LOAD(ch1->enabled) != 0 ? 1u : 0u) +
                                         (QDR615_LOAD(ch2->enabled) != 0 ? 2u : 0u));
                 }),
                 sends([](qdr615_handle port, Args, const Variant &v) {
                     qdr615_cmd_channel_mode(port, AsInt(v));
                 }));
    table.attach(dispid_of("TriggerEdge"),
                 gets([this] { return Variant::ui4(QDR615_LOAD(device.trigger_edge)); }),
                 sends([](qdr615_handle port, Args, const Variant &v) {
                     qdr615_cmd_trigger_edge(port, AsInt(v));
                 }));
    // The scope takes both limits in one command: the other one goes as the
    // record holds it now.
    table.attach(dispid_of("TriggerLLimit"),
                 gets([this] { return Variant::ui1(QDR615_LOAD(device.trigger_lower_limit)); }),
                 sends([this](qdr615_handle port, Args, const Variant &v) {
                     qdr615_cmd_trigger_limits(port, v.as_ui1(),
                                               QDR615_LOAD(device.trigger_upper_limit));
                 }));
    table.attach(dispid_of("TriggerULimit"),
                 gets([this] { return Variant::ui1(QDR615_LOAD(device.trigger_upper_limit)); }),
                 sends([this](qdr615_handle port, Args, const Variant &v) {
                     qdr615_cmd_trigger_limits(port, QDR615_LOAD(device.trigger_lower_limit),
                                               v.as_ui1());
                 }));
    table.attach(dispid_of("TriggerMode"),
                 gets([this] { return Variant::ui4(QDR615_LOAD(device.trigger_mode)); }),
                 sends([](qdr615_handle port, Args, const Variant &v) {
                     qdr615_cmd_trigger_mode(port, v.as_ui4());
                 }));
    table.attach(dispid_of("TriggerChannel"),
                 gets([this] { return Variant::ui4(QDR615_LOAD(device.trigger_channel)); }),
                 sends([](qdr615_handle port, Args, const Variant &v) {
                     qdr615_cmd_trigger_chan(port, AsInt(v));
                 }));
    table.attach(dispid_of("InputCoupling"), gets_channel([](const channel_state &c) {
                     return Variant::ui4(QDR615_LOAD(c.coupling));
                 }),
                 sends([](qdr615_handle port, Args index, const Variant &v) {
                     qdr615_cmd_input_coupling(port, AsInt(index[0]), AsInt(v));
                 }));
    table.attach(dispid_of("ProbeMode"), gets_channel([](const channel_state &c) {
                     return Variant::ui4(QDR615_LOAD(c.probe));
                 }),
                 sends([](qdr615_handle port, Args index, const Variant &v) {
                     qdr615_cmd_probe_mode(port, AsInt(index[0]), AsInt(v));
                 }));
    // YPos and ChanYPos stay in the interface but do nothing: the vertical
    // positions go through YPosCh1 and YPosCh2.
    table.attach(dispid_of("YPos"), gets([] { return Variant::ui1(0); }),
                 sends([](qdr615_handle, Args, const Variant &) {}));
    table.attach(dispid_of("VoltDiv"), gets_channel([](const channel_state &c) {
                     return Variant::ui1(QDR615_LOAD(c.volt_div));
                 }),
                 // dwChan is a set of channel bits here: 3 sets both.
                 sends([](qdr615_handle port, Args index, const Variant &v) {
                     qdr615_cmd_volt_div(port, AsInt(index[0]), v.as_ui1());
                 }));
    table.attach(dispid_of("TriggerLevel"),
                 gets([this] { return Variant::ui1(QDR615_LOAD(device.trigger_level)); }),
                 sends([](qdr615_handle port, Args, const Variant &v) {
                     qdr615_cmd_trigger_level(port, v.as_ui1());
                 }));
    table.attach(dispid_of("ChanYPos"), gets([] { return Variant::ui1(0); }),
                 sends([](qdr615_handle, Args, const Variant &) {}));
    table.attach(dispid_of("Timebase"),
                 gets([this] { return Variant::ui4(QDR615_LOAD(device.timebase)); }),
                 sends([](qdr615_handle port, Args, const Variant &v) {
                     qdr615_cmd_timebase(port, AsInt(v));
                 }));
    table.attach(dispid_of("VDivCh1"),
                 gets([ch1] { return Variant::ui4(QDR615_LOAD(ch1->volt_div)); }),
                 sends([](qdr615_handle port, Args, const Variant &v) {
                     qdr615_cmd_volt_div(port, 1, AsInt(v));
                 }));
    table.attach(dispid_of("VDivCh2"),
                 gets([ch2] { return Variant::ui4(QDR615_LOAD(ch2->volt_div)); }),
                 sends([](qdr615_handle port, Args, const Variant &v) {
                     qdr615_cmd_volt_div(port, 2, AsInt(v));
                 }));
    table.attach(dispid_of("YPosCh1"),
                 gets([ch1] { return Variant::ui1(QDR615_LOAD(ch1->y_pos)); }),
                 sends([](qdr615_handle port, Args, const Variant &v) {
                     qdr615_cmd_y_pos(port, 1, v.as_ui1());
                 }));
    table.attach(dispid_of("YPosCh2"),
                 gets([ch2] { return Variant::ui1(QDR615_LOAD(ch2->y_pos)); }),
                 sends([](qdr615_handle port, Args, const Variant &v) {
                     qdr615_cmd_y_pos(port, 2, v.as_ui1());
                 }));
    table.attach(dispid_of("InpCouplCh1"),
                 gets([ch1] { return Variant::ui4(QDR615_LOAD(ch1->coupling)); }),
                 sends([](qdr615_handle port, Args, const Variant &v) {
                     qdr615_cmd_input_coupling(port, 1, AsInt(v));
                 }));
    table.attach(dispid_of("InpCouplCh2"),
                 gets([ch2] { return Variant::ui4(QDR615_LOAD(ch2->coupling)); }),
                 sends([](qdr615_handle port, Args, const Variant &v) {
                     qdr615_cmd_input_coupling(port, 2, AsInt(v));
                 }));
    table.attach(dispid_of("GroundCh1"), gets([ch1] { return FlagIsSet(ch1->ground); }),
                 sends([](qdr615_handle port, Args, const Variant &v) {
                     qdr615_cmd_gnd(port, 1, OneOrZero(v));
                 }));
    table.attach(dispid_of("GroundCh2"), gets([ch2] { return FlagIsSet(ch2->ground); }),
                 sends([](qdr615_handle port, Args, const Variant &v) {
                     qdr615_cmd_gnd(port, 2, OneOrZero(v));
                 }));
    table.attach(dispid_of("Port"), port_name_get, port_name_put);
    // The link's state for hosts that want it, and a host's words on the screen
    // (display only: not a setting, so not modified).
    table.attach(dispid_of("LinkState"), gets([this] { return Variant::ui4(LinkState()); }));
    table.attach(dispid_of("SampleFrames"), gets([this] { return Variant::ui4(SampleFrames()); }));
    table.attach(dispid_of("StatusText"),
                 gets([this] { return Variant::bstr(com::widen(StatusText())); }),
                 [this](Args, const Variant &value) -> HResult {
                     SetStatusText(com::narrow(value.text()));
                     return com::S_OK;
                 });
    return table;
}

void CQdr615Ctrl::AboutBox() {
    ShowAboutBox(GetWindow());
}

void CQdr615Ctrl::Beep() {
    qdr615_cmd_beep(device.port);
}

void CQdr615Ctrl::RequestSettings() {
    qdr615_cmd_req_settings(device.port);
}

void CQdr615Ctrl::DoPropExchange(com::PropertyExchange &px) {
    ExchangeVersion(px, kVersion1_0, true);
    ControlBase::DoPropExchange(px);
}
