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
    // A get that produces `read()`.
    auto gets = [](auto read) -> com::GetFn {
        return [read](Args, Variant &out) -> HResult {
            out = read();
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
    const com::ParamDesc dwChan{"dwChan", com::VT_UI4};
    const channel_state *ch1 = &device.channel[0];
    const channel_state *ch2 = &device.channel[1];

    com::DispatchTable table;
    table
        .add_method("AboutBox", dispidAboutBox, com::VT_VOID,
                    [this](Args, Variant &) {
                        AboutBox();
                        return com::S_OK;
                    })
        .add_method("Connect", dispidConnect, com::VT_BOOL,
                    [this](Args, Variant &out) {
                        out = Variant::from_bool(Connect() != 0);
                        return com::S_OK;
                    })
        .add_method("Disconnect", dispidDisconnect, com::VT_VOID,
                    [this](Args, Variant &) {
                        Disconnect();
                        return com::S_OK;
                    })
        .add_property("ComPort", dispidComPort, com::VT_BSTR, port_name_get, port_name_put)
        .add_method("Beep", dispidBeep, com::VT_VOID,
                    [this](Args, Variant &) {
                        Beep();
                        return com::S_OK;
                    })
        .add_property("Hold", dispidHold, com::VT_BOOL,
                      gets([this] { return FlagIsSet(device.hold); }),
                      sends([](qdr615_handle port, Args, const Variant &v) {
                          qdr615_cmd_hold(port, OneOrZero(v));
                      }))
        .add_property("AutoRange", dispidAutoRange, com::VT_BOOL,
                      gets([this] { return FlagIsSet(device.autorange); }),
                      sends([](qdr615_handle port, Args, const Variant &v) {
                          qdr615_cmd_autorange(port, OneOrZero(v));
                      }))
        .add_method("RequestSettings", dispidRequestSettings, com::VT_VOID,
                    [this](Args, Variant &) {
                        RequestSettings();
                        return com::S_OK;
                    })
        .add_property("ChannelMode", dispidChannelMode, com::VT_UI4, gets([ch1, ch2] {
                          return Variant::ui4((QDR615_LOAD(ch1->enabled) != 0 ? 1u : 0u) +
                                              (QDR615_LOAD(ch2->enabled) != 0 ? 2u : 0u));
                      }),
                      sends([](qdr615_handle port, Args, const Variant &v) {
                          qdr615_cmd_channel_mode(port, AsInt(v));
                      }))
        .add_property("TriggerEdge", dispidTriggerEdge, com::VT_UI4,
                      gets([this] { return Variant::ui4(QDR615_LOAD(device.trigger_edge)); }),
                      sends([](qdr615_handle port, Args, const Variant &v) {
                          qdr615_cmd_trigger_edge(port, AsInt(v));
                      }))
        // The scope takes both limits in one command: the other one goes as the
        // record holds it now.
        .add_property("TriggerLLimit", dispidTriggerLLimit, com::VT_UI1, gets([this] {
                          return Variant::ui1(QDR615_LOAD(device.trigger_lower_limit));
                      }),
                      sends([this](qdr615_handle port, Args, const Variant &v) {
                          qdr615_cmd_trigger_limits(port, v.as_ui1(),
                                                    QDR615_LOAD(device.trigger_upper_limit));
                      }))
        .add_property("TriggerULimit", dispidTriggerULimit, com::VT_UI1, gets([this] {
                          return Variant::ui1(QDR615_LOAD(device.trigger_upper_limit));
                      }),
                      sends([this](qdr615_handle port, Args, const Variant &v) {
                          qdr615_cmd_trigger_limits(port, QDR615_LOAD(device.trigger_lower_limit),
                                                    v.as_ui1());
                      }))
        .add_property("TriggerMode", dispidTriggerMode, com::VT_UI4,
                      gets([this] { return Variant::ui4(QDR615_LOAD(device.trigger_mode)); }),
                      sends([](qdr615_handle port, Args, const Variant &v) {
                          qdr615_cmd_trigger_mode(port, v.as_ui4());
                      }))
        .add_property("TriggerChannel", dispidTriggerChannel, com::VT_UI4,
                      gets([this] { return Variant::ui4(QDR615_LOAD(device.trigger_channel)); }),
                      sends([](qdr615_handle port, Args, const Variant &v) {
                          qdr615_cmd_trigger_chan(port, AsInt(v));
                      }))
        .add_indexed_property("InputCoupling", dispidInputCoupling, com::VT_UI4, dwChan,
                              gets_channel([](const channel_state &c) {
                                  return Variant::ui4(QDR615_LOAD(c.coupling));
                              }),
                              sends([](qdr615_handle port, Args index, const Variant &v) {
                                  qdr615_cmd_input_coupling(port, AsInt(index[0]), AsInt(v));
                              }))
        .add_indexed_property(
            "ProbeMode", dispidProbeMode, com::VT_UI4, dwChan,
            gets_channel([](const channel_state &c) { return Variant::ui4(QDR615_LOAD(c.probe)); }),
            sends([](qdr615_handle port, Args index, const Variant &v) {
                qdr615_cmd_probe_mode(port, AsInt(index[0]), AsInt(v));
            }))
        // YPos and ChanYPos stay in the interface but do nothing: the vertical
        // positions go through YPosCh1 and YPosCh2.
        .add_indexed_property("YPos", dispidYPos, com::VT_UI1, dwChan,
                              gets([] { return Variant::ui1(0); }),
                              sends([](qdr615_handle, Args, const Variant &) {}))
        .add_indexed_property("VoltDiv", dispidVoltDiv, com::VT_UI1, dwChan,
                              gets_channel([](const channel_state &c) {
                                  return Variant::ui1(QDR615_LOAD(c.volt_div));
                              }),
                              // dwChan is a set of channel bits here: 3 sets both.
                              sends([](qdr615_handle port, Args index, const Variant &v) {
                                  qdr615_cmd_volt_div(port, AsInt(index[0]), v.as_ui1());
                              }))
        .add_property("TriggerLevel", dispidTriggerLevel, com::VT_UI1,
                      gets([this] { return Variant::ui1(QDR615_LOAD(device.trigger_level)); }),
                      sends([](qdr615_handle port, Args, const Variant &v) {
                          qdr615_cmd_trigger_level(port, v.as_ui1());
                      }))
        .add_indexed_property("ChanYPos", dispidChanYPos, com::VT_UI1, dwChan,
                              gets([] { return Variant::ui1(0); }),
                              sends([](qdr615_handle, Args, const Variant &) {}))
        .add_property("Timebase", dispidTimebase, com::VT_UI4,
                      gets([this] { return Variant::ui4(QDR615_LOAD(device.timebase)); }),
                      sends([](qdr615_handle port, Args, const Variant &v) {
                          qdr615_cmd_timebase(port, AsInt(v));
                      }))
        .add_property("VDivCh1", dispidVDivCh1, com::VT_UI4,
                      gets([ch1] { return Variant::ui4(QDR615_LOAD(ch1->volt_div)); }),
                      sends([](qdr615_handle port, Args, const Variant &v) {
                          qdr615_cmd_volt_div(port, 1, AsInt(v));
                      }))
        .add_property("VDivCh2", dispidVDivCh2, com::VT_UI4,
                      gets([ch2] { return Variant::ui4(QDR615_LOAD(ch2->volt_div)); }),
                      sends([](qdr615_handle port, Args, const Variant &v) {
                          qdr615_cmd_volt_div(port, 2, AsInt(v));
                      }))
        .add_property("YPosCh1", dispidYPosCh1, com::VT_UI1,
                      gets([ch1] { return Variant::ui1(QDR615_LOAD(ch1->y_pos)); }),
                      sends([](qdr615_handle port, Args, const Variant &v) {
                          qdr615_cmd_y_pos(port, 1, v.as_ui1());
                      }))
        .add_property("YPosCh2", dispidYPosCh2, com::VT_UI1,
                      gets([ch2] { return Variant::ui1(QDR615_LOAD(ch2->y_pos)); }),
                      sends([](qdr615_handle port, Args, const Variant &v) {
                          qdr615_cmd_y_pos(port, 2, v.as_ui1());
                      }))
        .add_property("InpCouplCh1", dispidInpCouplCh1, com::VT_UI4,
                      gets([ch1] { return Variant::ui4(QDR615_LOAD(ch1->coupling)); }),
                      sends([](qdr615_handle port, Args, const Variant &v) {
                          qdr615_cmd_input_coupling(port, 1, AsInt(v));
                      }))
        .add_property("InpCouplCh2", dispidInpCouplCh2, com::VT_UI4,
                      gets([ch2] { return Variant::ui4(QDR615_LOAD(ch2->coupling)); }),
                      sends([](qdr615_handle port, Args, const Variant &v) {
                          qdr615_cmd_input_coupling(port, 2, AsInt(v));
                      }))
        .add_property("GroundCh1", dispidGroundCh1, com::VT_BOOL,
                      gets([ch1] { return FlagIsSet(ch1->ground); }),
                      sends([](qdr615_handle port, Args, const Variant &v) {
                          qdr615_cmd_gnd(port, 1, OneOrZero(v));
                      }))
        .add_property("GroundCh2", dispidGroundCh2, com::VT_BOOL,
                      gets([ch2] { return FlagIsSet(ch2->ground); }),
                      sends([](qdr615_handle port, Args, const Variant &v) {
                          qdr615_cmd_gnd(port, 2, OneOrZero(v));
                      }))
        .add_property("Port", dispidPort, com::VT_BSTR, port_name_get, port_name_put)
        // Added members: the link's state for hosts that want it, and a host's
        // words on the screen (display only: not a setting, so not modified).
        .add_property("LinkState", dispidLinkState, com::VT_UI4,
                      gets([this] { return Variant::ui4(LinkState()); }), nullptr)
        .add_property("SampleFrames", dispidSampleFrames, com::VT_UI4,
                      gets([this] { return Variant::ui4(SampleFrames()); }), nullptr)
        .add_property("StatusText", dispidStatusText, com::VT_BSTR,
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
