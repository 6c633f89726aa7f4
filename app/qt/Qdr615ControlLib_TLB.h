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
#include "ScopeControlMembers.h"
#include "qdr615control/automation_guids.h"
#include "vcl/notify_event.h"

namespace qdr615app {

// The control's fixed identifiers and DISPIDs, from the description of its interface.
using qdr615::guids::CLSID_Qdr615Control;
using qdr615::guids::DIID__DQdr615Control;
using qdr615::guids::DIID__DQdr615ControlEvents;
using qdr615::guids::LIBID_Qdr615ControlLib;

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

class TQdr615Control : public activex::ControlSite, public ScopeControlMembers<TQdr615Control> {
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

    std::uint32_t ProbeMode(std::uint32_t chan);
    void SetProbeMode(std::uint32_t chan, std::uint32_t v);

    vcl::TNotifyEvent OnSettingsChanged;
    vcl::TNotifyEvent OnLinkLost;

private:
    friend class ScopeControlMembers<TQdr615Control>;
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
