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
// (a method: its result, VT_VOID for none; ProbeMode also takes a VT_UI4 channel index), as the
// interface's description gives them.
struct ControlMember {
    const char *name;
    com::DispId dispid;
    com::InvokeKind kind;
    com::VarType type;
};
inline constexpr com::InvokeKind kMethod = com::DISPATCH_METHOD;
inline constexpr com::InvokeKind kGet = com::DISPATCH_PROPERTYGET;

namespace members {
namespace automation = qdr615::automation;

// The description's value types are Automation's own numbers, as com::VarType's are.
static_assert(com::VT_VOID == static_cast<std::uint16_t>(automation::ValueType::none));
static_assert(com::VT_BSTR == static_cast<std::uint16_t>(automation::ValueType::bstr));
static_assert(com::VT_BOOL == static_cast<std::uint16_t>(automation::ValueType::boolean));
static_assert(com::VT_UI1 == static_cast<std::uint16_t>(automation::ValueType::ui1));
static_assert(com::VT_UI4 == static_cast<std::uint16_t>(automation::ValueType::ui4));

// A member of the description by DISPID: a method is called, a property read.
consteval ControlMember Described(com::DispId id) {
    const automation::Member &member = automation::member_of(id);
    return {member.name.data(), member.dispid,
            member.kind == automation::MemberKind::method ? kMethod : kGet,
            static_cast<com::VarType>(member.type)};
}

}  // namespace members

inline constexpr ControlMember kControlMembers[] = {
    members::Described(dispid::Connect),
    members::Described(dispid::Disconnect),
    members::Described(dispid::RequestSettings),
    members::Described(dispid::ComPort),
    members::Described(dispid::Hold),
    members::Described(dispid::AutoRange),
    members::Described(dispid::ChannelMode),
    members::Described(dispid::TriggerEdge),
    members::Described(dispid::TriggerLLimit),
    members::Described(dispid::TriggerULimit),
    members::Described(dispid::TriggerMode),
    members::Described(dispid::TriggerChannel),
    members::Described(dispid::ProbeMode),
    members::Described(dispid::TriggerLevel),
    members::Described(dispid::Timebase),
    members::Described(dispid::VDivCh1),
    members::Described(dispid::VDivCh2),
    members::Described(dispid::YPosCh1),
    members::Described(dispid::YPosCh2),
    members::Described(dispid::InpCouplCh1),
    members::Described(dispid::InpCouplCh2),
    members::Described(dispid::GroundCh1),
    members::Described(dispid::GroundCh2),
    members::Described(dispid::Port),
    members::Described(dispid::LinkState),
    members::Described(dispid::SampleFrames),
    members::Described(dispid::StatusText),
};
// The one indexed property is read by channel (ProbeMode below).
static_assert(qdr615::automation::member_of(dispid::ProbeMode).kind ==
              qdr615::automation::MemberKind::indexed_property);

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
