// Host wrapper of the scope control: the control's members as typed calls by DISPID, and its two
// events, on the control site that hosts the control. No logic of its own.
#pragma once

#include <activex/host_control.h>

#include <QWidget>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "com/dispatch.h"
#include "com/guid.h"
#include "com/registry.h"
#include "qdr615control/automation_guids.h"
#include "vcl/notify_event.h"

namespace qdr615app {

// The control's fixed identifiers and DISPIDs, from the description of its interface.
using qdr615::guids::CLSID_Qdr615Control;
using qdr615::guids::DIID__DQdr615Control;
using qdr615::guids::DIID__DQdr615ControlEvents;
using qdr615::guids::LIBID_Qdr615ControlLib;

// Members of the control's dispatch interface used by the host.
namespace dispid {
using qdr615::automation::dispid_of;
using qdr615::automation::event_dispid_of;
// Each DISPID is a compile-time constant looked up by member name through dispid_of. The events
// use event_dispid_of, a separate lookup on the event interface.
inline constexpr com::DispId Connect = dispid_of("Connect");
inline constexpr com::DispId Disconnect = dispid_of("Disconnect");
inline constexpr com::DispId ComPort = dispid_of("ComPort");
inline constexpr com::DispId Hold = dispid_of("Hold");
inline constexpr com::DispId AutoRange = dispid_of("AutoRange");
inline constexpr com::DispId RequestSettings = dispid_of("RequestSettings");
inline constexpr com::DispId ChannelMode = dispid_of("ChannelMode");
inline constexpr com::DispId TriggerEdge = dispid_of("TriggerEdge");
inline constexpr com::DispId TriggerLLimit = dispid_of("TriggerLLimit");
inline constexpr com::DispId TriggerULimit = dispid_of("TriggerULimit");
inline constexpr com::DispId TriggerMode = dispid_of("TriggerMode");
inline constexpr com::DispId TriggerChannel = dispid_of("TriggerChannel");
inline constexpr com::DispId ProbeMode = dispid_of("ProbeMode");
inline constexpr com::DispId TriggerLevel = dispid_of("TriggerLevel");
inline constexpr com::DispId Timebase = dispid_of("Timebase");
inline constexpr com::DispId VDivCh1 = dispid_of("VDivCh1");
inline constexpr com::DispId VDivCh2 = dispid_of("VDivCh2");
inline constexpr com::DispId YPosCh1 = dispid_of("YPosCh1");
inline constexpr com::DispId YPosCh2 = dispid_of("YPosCh2");
inline constexpr com::DispId InpCouplCh1 = dispid_of("InpCouplCh1");
inline constexpr com::DispId InpCouplCh2 = dispid_of("InpCouplCh2");
inline constexpr com::DispId GroundCh1 = dispid_of("GroundCh1");
inline constexpr com::DispId GroundCh2 = dispid_of("GroundCh2");
inline constexpr com::DispId Port = dispid_of("Port");
inline constexpr com::DispId LinkState = dispid_of("LinkState");
inline constexpr com::DispId SampleFrames = dispid_of("SampleFrames");
inline constexpr com::DispId StatusText = dispid_of("StatusText");
// Of the event interface.
inline constexpr com::DispId SettingsChanged = event_dispid_of("SettingsChanged");
// These are the only two events the wrapper forwards, to OnSettingsChanged and OnLinkLost.
inline constexpr com::DispId LinkLost = event_dispid_of("LinkLost");
}  // namespace dispid

// Every member the wrapper calls, with the kind of call and the value type it passes and expects
// (a method: its result, VT_VOID for none; ProbeMode also takes a VT_UI4 channel index).
struct ControlMember {
    // The member's name: the same string its dispid constant is looked up by.
    const char *name;
    com::DispId dispid;
    // kMethod for Connect, Disconnect and RequestSettings; kGet for every property.
    com::InvokeKind kind;
    // For a method, its result type; for a property, its value type. Each property's type matches
    // the primitive its accessor uses: VT_BOOL with GetBool, VT_UI1 with GetUI1, VT_UI4 with
    // GetUI4, VT_BSTR with GetText.
    com::VarType type;
};
// Short names for the two invoke kinds the table uses.
inline constexpr com::InvokeKind kMethod = com::DISPATCH_METHOD;
inline constexpr com::InvokeKind kGet = com::DISPATCH_PROPERTYGET;
// Holds one entry for each member DISPID in the namespace above, the two events excepted, each
// paired with its name, call kind and type.
inline constexpr ControlMember kControlMembers[] = {
    {"Connect", dispid::Connect, kMethod, com::VT_BOOL},
    {"Disconnect", dispid::Disconnect, kMethod, com::VT_VOID},
    {"RequestSettings", dispid::RequestSettings, kMethod, com::VT_VOID},
    {"ComPort", dispid::ComPort, kGet, com::VT_BSTR},
    {"Hold", dispid::Hold, kGet, com::VT_BOOL},
    {"AutoRange", dispid::AutoRange, kGet, com::VT_BOOL},
    {"ChannelMode", dispid::ChannelMode, kGet, com::VT_UI4},
    {"TriggerEdge", dispid::TriggerEdge, kGet, com::VT_UI4},
    {"TriggerLLimit", dispid::TriggerLLimit, kGet, com::VT_UI1},
    {"TriggerULimit", dispid::TriggerULimit, kGet, com::VT_UI1},
    {"TriggerMode", dispid::TriggerMode, kGet, com::VT_UI4},
    {"TriggerChannel", dispid::TriggerChannel, kGet, com::VT_UI4},
    {"ProbeMode", dispid::ProbeMode, kGet, com::VT_UI4},
    {"TriggerLevel", dispid::TriggerLevel, kGet, com::VT_UI1},
    {"Timebase", dispid::Timebase, kGet, com::VT_UI4},
    {"VDivCh1", dispid::VDivCh1, kGet, com::VT_UI4},
    {"VDivCh2", dispid::VDivCh2, kGet, com::VT_UI4},
    {"YPosCh1", dispid::YPosCh1, kGet, com::VT_UI1},
    {"YPosCh2", dispid::YPosCh2, kGet, com::VT_UI1},
    {"InpCouplCh1", dispid::InpCouplCh1, kGet, com::VT_UI4},
    {"InpCouplCh2", dispid::InpCouplCh2, kGet, com::VT_UI4},
    {"GroundCh1", dispid::GroundCh1, kGet, com::VT_BOOL},
    {"GroundCh2", dispid::GroundCh2, kGet, com::VT_BOOL},
    {"Port", dispid::Port, kGet, com::VT_BSTR},
    {"LinkState", dispid::LinkState, kGet, com::VT_UI4},
    {"SampleFrames", dispid::SampleFrames, kGet, com::VT_UI4},
    {"StatusText", dispid::StatusText, kGet, com::VT_BSTR},
};

// A call the control refused: the status its dispatch interface answered with.
class DispatchError : public std::runtime_error {
public:
    // Keeps the refusing status beside the runtime_error message, readable through status().
    DispatchError(com::HResult status, com::DispId dispid);
    com::HResult status() const { return status_; }

private:
    com::HResult status_;
};

using qdr615::automation::LinkStateValue;

// Hosts one scope control in an activex::ControlSite and exposes it as typed C++ members. Copying
// is deleted because the control's event callback is tied to this object's address.
class TQdr615Control : public activex::ControlSite {
public:
    // An empty site; CreateScopeControl or HostScopeControl gives it its control.
    explicit TQdr615Control(QWidget *parent);
    ~TQdr615Control() override;
    TQdr615Control(const TQdr615Control &) = delete;
    TQdr615Control &operator=(const TQdr615Control &) = delete;

    // Creates the control CLSID_Qdr615Control through `registry` in this site with the saved
    // `state`, and listens to its events. Throws std::runtime_error when it cannot be created.
    void CreateScopeControl(const com::Registry &registry, std::span<const std::uint8_t> state);
    // Hosts `control`, made elsewhere, the same way. Throws DispatchError when it is refused
    // (the site then stays empty).
    void HostScopeControl(com::Ref<com::Unknown> control, std::span<const std::uint8_t> state);

    // Connect reports the control's result as a bool; Disconnect and RequestSettings discard any
    // result.
    bool Connect();
    void Disconnect();
    void RequestSettings();

    // Each property is a get/put pair over one DISPID. The value type picks the primitive, and a
    // refused call surfaces as a DispatchError from Get or Put.
    bool Hold() { return GetBool(dispid::Hold); }
    void SetHold(bool v) { PutBool(dispid::Hold, v); }
    bool AutoRange() { return GetBool(dispid::AutoRange); }
    void SetAutoRange(bool v) { PutBool(dispid::AutoRange, v); }
    // ScopeActivity treats this as a bit set, bit 0 for channel 1 and bit 1 for channel 2;
    // NoSignalLimit counts only those two bits.
    std::uint32_t ChannelMode() { return GetUI4(dispid::ChannelMode); }
    void SetChannelMode(std::uint32_t v) { PutUI4(dispid::ChannelMode, v); }
    std::uint32_t TriggerEdge() { return GetUI4(dispid::TriggerEdge); }
    void SetTriggerEdge(std::uint32_t v) { PutUI4(dispid::TriggerEdge, v); }
    // The trigger limits, the trigger level and the vertical positions are single bytes (VT_UI1 in
    // kControlMembers).
    std::uint8_t TriggerLLimit() { return GetUI1(dispid::TriggerLLimit); }
    void SetTriggerLLimit(std::uint8_t v) { PutUI1(dispid::TriggerLLimit, v); }
    std::uint8_t TriggerULimit() { return GetUI1(dispid::TriggerULimit); }
    void SetTriggerULimit(std::uint8_t v) { PutUI1(dispid::TriggerULimit, v); }
    // ScopeActivity codes this value as the control reports it: 0 normal, 1 run, 2 once, 3 roll.
    std::uint32_t TriggerMode() { return GetUI4(dispid::TriggerMode); }
    void SetTriggerMode(std::uint32_t v) { PutUI4(dispid::TriggerMode, v); }
    std::uint32_t TriggerChannel() { return GetUI4(dispid::TriggerChannel); }
    void SetTriggerChannel(std::uint32_t v) { PutUI4(dispid::TriggerChannel, v); }
    // ProbeMode is the one indexed property: the channel goes as a VT_UI4 index ahead of the
    // value.
    std::uint32_t ProbeMode(std::uint32_t chan);
    void SetProbeMode(std::uint32_t chan, std::uint32_t v);
    std::uint8_t TriggerLevel() { return GetUI1(dispid::TriggerLevel); }
    void SetTriggerLevel(std::uint8_t v) { PutUI1(dispid::TriggerLevel, v); }
    std::uint32_t Timebase() { return GetUI4(dispid::Timebase); }
    void SetTimebase(std::uint32_t v) { PutUI4(dispid::Timebase, v); }
    // VDiv and the other Ch1/Ch2 pairs use a separate DISPID per channel, unlike ProbeMode's
    // index.
    std::uint32_t VDivCh1() { return GetUI4(dispid::VDivCh1); }
    void SetVDivCh1(std::uint32_t v) { PutUI4(dispid::VDivCh1, v); }
    std::uint32_t VDivCh2() { return GetUI4(dispid::VDivCh2); }
    void SetVDivCh2(std::uint32_t v) { PutUI4(dispid::VDivCh2, v); }
    std::uint8_t YPosCh1() { return GetUI1(dispid::YPosCh1); }
    void SetYPosCh1(std::uint8_t v) { PutUI1(dispid::YPosCh1, v); }
    std::uint8_t YPosCh2() { return GetUI1(dispid::YPosCh2); }
    void SetYPosCh2(std::uint8_t v) { PutUI1(dispid::YPosCh2, v); }
    std::uint32_t InpCouplCh1() { return GetUI4(dispid::InpCouplCh1); }
    void SetInpCouplCh1(std::uint32_t v) { PutUI4(dispid::InpCouplCh1, v); }
    std::uint32_t InpCouplCh2() { return GetUI4(dispid::InpCouplCh2); }
    void SetInpCouplCh2(std::uint32_t v) { PutUI4(dispid::InpCouplCh2, v); }
    bool GroundCh1() { return GetBool(dispid::GroundCh1); }
    void SetGroundCh1(bool v) { PutBool(dispid::GroundCh1, v); }
    bool GroundCh2() { return GetBool(dispid::GroundCh2); }
    void SetGroundCh2(bool v) { PutBool(dispid::GroundCh2, v); }
    // Port and ComPort are separate text properties with their own DISPIDs.
    std::u16string Port() { return GetText(dispid::Port); }
    void SetPort(const std::u16string &v) { PutText(dispid::Port, v); }
    std::u16string ComPort() { return GetText(dispid::ComPort); }
    void SetComPort(const std::u16string &v) { PutText(dispid::ComPort, v); }
    // The raw number is cast to LinkStateValue without a check, so a number outside the enum's
    // names passes through as it is.
    LinkStateValue LinkState() { return static_cast<LinkStateValue>(GetUI4(dispid::LinkState)); }
    // A count of frames since the connect; NoSignalWatch::Silent compares it between calls to
    // notice a new frame.
    std::uint32_t SampleFrames() { return GetUI4(dispid::SampleFrames); }
    std::u16string StatusText() { return GetText(dispid::StatusText); }
    void SetStatusText(const std::u16string &v) { PutText(dispid::StatusText, v); }

    // Fired from HandleControlEvent when the control raises SettingsChanged or LinkLost.
    vcl::TNotifyEvent OnSettingsChanged;
    vcl::TNotifyEvent OnLinkLost;

private:
    void ListenToEvents();
    // By DISPID through the hosted control's dispatch interface; throw DispatchError when refused.
    com::Variant Get(com::DispId id, std::span<const com::Variant> index = {});
    // The index defaults to none, for properties that take no argument.
    void Put(com::DispId id, const com::Variant &value, std::span<const com::Variant> index = {});
    // Call is for methods, which take no arguments here.
    com::Variant Call(com::DispId id);
    // Values are read as the host's types: any non-zero number is true; text only from a string.
    bool GetBool(com::DispId id) { return Get(id).integer() != 0; }
    // The cast keeps the low 8 bits, so an integer of 300 reads as 44.
    std::uint8_t GetUI1(com::DispId id) { return static_cast<std::uint8_t>(Get(id).integer()); }
    // A negative integer wraps modulo 2^32, so -1 reads as 4294967295.
    std::uint32_t GetUI4(com::DispId id) { return static_cast<std::uint32_t>(Get(id).integer()); }
    std::u16string GetText(com::DispId id) { return Get(id).text(); }
    // Each setter wraps the value in the variant kind of its declared type before Put sends it.
    void PutBool(com::DispId id, bool v) { Put(id, com::Variant::from_bool(v)); }
    void PutUI1(com::DispId id, std::uint8_t v) { Put(id, com::Variant::ui1(v)); }
    void PutUI4(com::DispId id, std::uint32_t v) { Put(id, com::Variant::ui4(v)); }
    void PutText(com::DispId id, const std::u16string &v) { Put(id, com::Variant::bstr(v)); }
};

}  // namespace qdr615app
