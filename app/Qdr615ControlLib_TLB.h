// Host wrapper of the scope control: the control's members as typed calls by DISPID, and its one
// event, on the control site that hosts the control. No logic of its own.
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
#include "vcl/notify_event.h"

namespace qdr615app {

// The control's fixed identifiers, as its type library declares them.
// Type library Qdr615ControlLib {443AE58A-8660-4706-A402-B48F27C19959}
inline constexpr com::Guid LIBID_Qdr615ControlLib{
    0x443AE58A, 0x8660, 0x4706, {0xA4, 0x02, 0xB4, 0x8F, 0x27, 0xC1, 0x99, 0x59}};
// Coclass Qdr615Control {C1B12D20-57D1-4D94-B103-0E7AD82C7EC8}
inline constexpr com::Guid CLSID_Qdr615Control{
    0xC1B12D20, 0x57D1, 0x4D94, {0xB1, 0x03, 0x0E, 0x7A, 0xD8, 0x2C, 0x7E, 0xC8}};
// Dispatch interface _DQdr615Control {C28D3A84-3588-4675-AD18-79CF4245A650}
inline constexpr com::Guid DIID__DQdr615Control{
    0xC28D3A84, 0x3588, 0x4675, {0xAD, 0x18, 0x79, 0xCF, 0x42, 0x45, 0xA6, 0x50}};
// Event interface _DQdr615ControlEvents {48ECC561-DF3D-4F76-959F-7ADF5F086784}
inline constexpr com::Guid DIID__DQdr615ControlEvents{
    0x48ECC561, 0xDF3D, 0x4F76, {0x95, 0x9F, 0x7A, 0xDF, 0x5F, 0x08, 0x67, 0x84}};

// Members of the control's dispatch interface used by the host.
namespace dispid {
inline constexpr com::DispId Connect = 1;
inline constexpr com::DispId Disconnect = 2;
inline constexpr com::DispId ComPort = 3;
inline constexpr com::DispId Hold = 5;
inline constexpr com::DispId AutoRange = 6;
inline constexpr com::DispId RequestSettings = 7;
inline constexpr com::DispId ChannelMode = 8;
inline constexpr com::DispId TriggerEdge = 9;
inline constexpr com::DispId TriggerLLimit = 10;
inline constexpr com::DispId TriggerULimit = 11;
inline constexpr com::DispId TriggerMode = 12;
inline constexpr com::DispId TriggerChannel = 13;
inline constexpr com::DispId ProbeMode = 15;
inline constexpr com::DispId TriggerLevel = 18;
inline constexpr com::DispId Timebase = 20;
inline constexpr com::DispId VDivCh1 = 21;
inline constexpr com::DispId VDivCh2 = 22;
inline constexpr com::DispId YPosCh1 = 23;
inline constexpr com::DispId YPosCh2 = 24;
inline constexpr com::DispId InpCouplCh1 = 25;
inline constexpr com::DispId InpCouplCh2 = 26;
inline constexpr com::DispId GroundCh1 = 27;
inline constexpr com::DispId GroundCh2 = 28;
inline constexpr com::DispId Port = 29;
inline constexpr com::DispId LinkState = 30;
inline constexpr com::DispId SampleFrames = 31;
inline constexpr com::DispId StatusText = 32;
// Of the event interface.
inline constexpr com::DispId SettingsChanged = 1;
inline constexpr com::DispId LinkLost = 2;
}  // namespace dispid

// Every member the wrapper calls, with the kind of call and the value type it passes and expects
// (a method: its result, VT_VOID for none; ProbeMode also takes a VT_UI4 channel index).
struct ControlMember {
    const char *name;
    com::DispId dispid;
    com::InvokeKind kind;
    com::VarType type;
};
inline constexpr com::InvokeKind kMethod = com::DISPATCH_METHOD;
inline constexpr com::InvokeKind kGet = com::DISPATCH_PROPERTYGET;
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
    DispatchError(com::HResult status, com::DispId dispid);
    com::HResult status() const { return status_; }

private:
    com::HResult status_;
};

// Values of LinkState.
enum class LinkStateValue : std::uint32_t { NotConnected = 0, Connected = 1, Lost = 2 };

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

    bool Connect();
    void Disconnect();
    void RequestSettings();

    bool Hold() { return GetBool(dispid::Hold); }
    void SetHold(bool v) { PutBool(dispid::Hold, v); }
    bool AutoRange() { return GetBool(dispid::AutoRange); }
    void SetAutoRange(bool v) { PutBool(dispid::AutoRange, v); }
    std::uint32_t ChannelMode() { return GetUI4(dispid::ChannelMode); }
    void SetChannelMode(std::uint32_t v) { PutUI4(dispid::ChannelMode, v); }
    std::uint32_t TriggerEdge() { return GetUI4(dispid::TriggerEdge); }
    void SetTriggerEdge(std::uint32_t v) { PutUI4(dispid::TriggerEdge, v); }
    std::uint8_t TriggerLLimit() { return GetUI1(dispid::TriggerLLimit); }
    void SetTriggerLLimit(std::uint8_t v) { PutUI1(dispid::TriggerLLimit, v); }
    std::uint8_t TriggerULimit() { return GetUI1(dispid::TriggerULimit); }
    void SetTriggerULimit(std::uint8_t v) { PutUI1(dispid::TriggerULimit, v); }
    std::uint32_t TriggerMode() { return GetUI4(dispid::TriggerMode); }
    void SetTriggerMode(std::uint32_t v) { PutUI4(dispid::TriggerMode, v); }
    std::uint32_t TriggerChannel() { return GetUI4(dispid::TriggerChannel); }
    void SetTriggerChannel(std::uint32_t v) { PutUI4(dispid::TriggerChannel, v); }
    std::uint32_t ProbeMode(std::uint32_t chan);
    void SetProbeMode(std::uint32_t chan, std::uint32_t v);
    std::uint8_t TriggerLevel() { return GetUI1(dispid::TriggerLevel); }
    void SetTriggerLevel(std::uint8_t v) { PutUI1(dispid::TriggerLevel, v); }
    std::uint32_t Timebase() { return GetUI4(dispid::Timebase); }
    void SetTimebase(std::uint32_t v) { PutUI4(dispid::Timebase, v); }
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
    std::u16string Port() { return GetText(dispid::Port); }
    void SetPort(const std::u16string &v) { PutText(dispid::Port, v); }
    std::u16string ComPort() { return GetText(dispid::ComPort); }
    void SetComPort(const std::u16string &v) { PutText(dispid::ComPort, v); }
    LinkStateValue LinkState() { return static_cast<LinkStateValue>(GetUI4(dispid::LinkState)); }
    std::uint32_t SampleFrames() { return GetUI4(dispid::SampleFrames); }
    std::u16string StatusText() { return GetText(dispid::StatusText); }
    void SetStatusText(const std::u16string &v) { PutText(dispid::StatusText, v); }

    vcl::TNotifyEvent OnSettingsChanged;
    vcl::TNotifyEvent OnLinkLost;

private:
    void ListenToEvents();
    // By DISPID through the hosted control's dispatch interface; throw DispatchError when refused.
    com::Variant Get(com::DispId id, std::span<const com::Variant> index = {});
    void Put(com::DispId id, const com::Variant &value, std::span<const com::Variant> index = {});
    com::Variant Call(com::DispId id);
    // Values are read as the host's types: any non-zero number is true; text only from a string.
    bool GetBool(com::DispId id) { return Get(id).integer() != 0; }
    std::uint8_t GetUI1(com::DispId id) { return static_cast<std::uint8_t>(Get(id).integer()); }
    std::uint32_t GetUI4(com::DispId id) { return static_cast<std::uint32_t>(Get(id).integer()); }
    std::u16string GetText(com::DispId id) { return Get(id).text(); }
    void PutBool(com::DispId id, bool v) { Put(id, com::Variant::from_bool(v)); }
    void PutUI1(com::DispId id, std::uint8_t v) { Put(id, com::Variant::ui1(v)); }
    void PutUI4(com::DispId id, std::uint32_t v) { Put(id, com::Variant::ui4(v)); }
    void PutText(com::DispId id, const std::u16string &v) { Put(id, com::Variant::bstr(v)); }
};

}  // namespace qdr615app
