// The scope control's members as the main window uses them, typed, each one property get or put
// by DISPID. One source for every host of the control: `Host` supplies the primitives
// GetBool/GetUI1/GetUI4/GetText and PutBool/PutUI1/PutUI4/PutText over its own dispatch calls;
// which one a member takes follows from its type in the interface's description.
#pragma once

#include <cstdint>
#include <string>

#include "qdr615control/automation_interface.h"

namespace qdr615app {

// Members of the control's dispatch interface used by the hosts.
namespace dispid {
using qdr615::automation::dispid_of;
using qdr615::automation::event_dispid_of;
// Each is a compile-time constant from dispid_of, which lets it serve as the Id template argument
// of Get, Put and ValueOf below.
inline constexpr std::int32_t Connect = dispid_of("Connect");
inline constexpr std::int32_t Disconnect = dispid_of("Disconnect");
inline constexpr std::int32_t ComPort = dispid_of("ComPort");
inline constexpr std::int32_t Hold = dispid_of("Hold");
inline constexpr std::int32_t AutoRange = dispid_of("AutoRange");
// Connect, Disconnect and RequestSettings have no typed accessor in this class.
inline constexpr std::int32_t RequestSettings = dispid_of("RequestSettings");
inline constexpr std::int32_t ChannelMode = dispid_of("ChannelMode");
inline constexpr std::int32_t TriggerEdge = dispid_of("TriggerEdge");
inline constexpr std::int32_t TriggerLLimit = dispid_of("TriggerLLimit");
inline constexpr std::int32_t TriggerULimit = dispid_of("TriggerULimit");
inline constexpr std::int32_t TriggerMode = dispid_of("TriggerMode");
inline constexpr std::int32_t TriggerChannel = dispid_of("TriggerChannel");
inline constexpr std::int32_t ProbeMode = dispid_of("ProbeMode");
inline constexpr std::int32_t TriggerLevel = dispid_of("TriggerLevel");
inline constexpr std::int32_t Timebase = dispid_of("Timebase");
inline constexpr std::int32_t VDivCh1 = dispid_of("VDivCh1");
inline constexpr std::int32_t VDivCh2 = dispid_of("VDivCh2");
inline constexpr std::int32_t YPosCh1 = dispid_of("YPosCh1");
inline constexpr std::int32_t YPosCh2 = dispid_of("YPosCh2");
inline constexpr std::int32_t InpCouplCh1 = dispid_of("InpCouplCh1");
inline constexpr std::int32_t InpCouplCh2 = dispid_of("InpCouplCh2");
inline constexpr std::int32_t GroundCh1 = dispid_of("GroundCh1");
inline constexpr std::int32_t GroundCh2 = dispid_of("GroundCh2");
inline constexpr std::int32_t Port = dispid_of("Port");
inline constexpr std::int32_t LinkState = dispid_of("LinkState");
inline constexpr std::int32_t SampleFrames = dispid_of("SampleFrames");
inline constexpr std::int32_t StatusText = dispid_of("StatusText");
// Of the event interface.
inline constexpr std::int32_t SettingsChanged = event_dispid_of("SettingsChanged");
// These two are for matching incoming events and never go through ValueOf.
inline constexpr std::int32_t LinkLost = event_dispid_of("LinkLost");
}  // namespace dispid

using qdr615::automation::LinkStateValue;

// A property's value as the host passes it, by the property's type in the description.
namespace member_value {
using qdr615::automation::ValueType;
// Declared but never defined: only the four value types specialized below map to a C++ type, and
// any other ValueType fails to compile when ValueOf is formed.
template <ValueType Type>
struct Of;
template <>
struct Of<ValueType::boolean> {
    using type = bool;
};
template <>
struct Of<ValueType::ui1> {
    using type = std::uint8_t;
};
template <>
struct Of<ValueType::ui4> {
    using type = std::uint32_t;
};
// Text comes as UTF-16, the same u16string the site wrapper's GetText returns.
template <>
struct Of<ValueType::bstr> {
    using type = std::u16string;
};
// This runs only at compile time. The throw for a method is not a constant expression, so ValueOf
// of a method's DISPID stops the build instead of failing at run time.
consteval ValueType TypeOf(std::int32_t id) {
    // member_of looks the DISPID up in the interface description; the kind and type come from
    // there, not from the C++ accessors.
    const qdr615::automation::Member &member = qdr615::automation::member_of(id);
    if (member.kind == qdr615::automation::MemberKind::method)
        throw "not a property of the interface";
    return member.type;
}
}  // namespace member_value

// The C++ type of property Id as the description types it: a ui1 property gives std::uint8_t, a
// bstr property std::u16string.
template <std::int32_t Id>
using ValueOf = typename member_value::Of<member_value::TypeOf(Id)>::type;

// Host derives from ScopeControlMembers<Host> and provides the eight primitives. This base holds
// no data and only adds the typed members, so each accessor comes down to one primitive call
// chosen at compile time.
template <typename Host>
class ScopeControlMembers {
public:
    // Each accessor's type follows from the description, so a changed property type there changes
    // the signature here and the primitive used, with no edit to this list.
    ValueOf<dispid::Hold> Hold() { return Get<dispid::Hold>(); }
    void SetHold(const ValueOf<dispid::Hold> &v) { Put<dispid::Hold>(v); }
    ValueOf<dispid::AutoRange> AutoRange() { return Get<dispid::AutoRange>(); }
    void SetAutoRange(const ValueOf<dispid::AutoRange> &v) { Put<dispid::AutoRange>(v); }
    ValueOf<dispid::ChannelMode> ChannelMode() { return Get<dispid::ChannelMode>(); }
    void SetChannelMode(const ValueOf<dispid::ChannelMode> &v) { Put<dispid::ChannelMode>(v); }
    ValueOf<dispid::TriggerEdge> TriggerEdge() { return Get<dispid::TriggerEdge>(); }
    void SetTriggerEdge(const ValueOf<dispid::TriggerEdge> &v) { Put<dispid::TriggerEdge>(v); }
    ValueOf<dispid::TriggerLLimit> TriggerLLimit() { return Get<dispid::TriggerLLimit>(); }
    void SetTriggerLLimit(const ValueOf<dispid::TriggerLLimit> &v) {
        Put<dispid::TriggerLLimit>(v);
    }
    ValueOf<dispid::TriggerULimit> TriggerULimit() { return Get<dispid::TriggerULimit>(); }
    void SetTriggerULimit(const ValueOf<dispid::TriggerULimit> &v) {
        Put<dispid::TriggerULimit>(v);
    }
    ValueOf<dispid::TriggerMode> TriggerMode() { return Get<dispid::TriggerMode>(); }
    void SetTriggerMode(const ValueOf<dispid::TriggerMode> &v) { Put<dispid::TriggerMode>(v); }
    ValueOf<dispid::TriggerChannel> TriggerChannel() { return Get<dispid::TriggerChannel>(); }
    void SetTriggerChannel(const ValueOf<dispid::TriggerChannel> &v) {
        Put<dispid::TriggerChannel>(v);
    }
    ValueOf<dispid::TriggerLevel> TriggerLevel() { return Get<dispid::TriggerLevel>(); }
    void SetTriggerLevel(const ValueOf<dispid::TriggerLevel> &v) { Put<dispid::TriggerLevel>(v); }
    ValueOf<dispid::Timebase> Timebase() { return Get<dispid::Timebase>(); }
    void SetTimebase(const ValueOf<dispid::Timebase> &v) { Put<dispid::Timebase>(v); }
    ValueOf<dispid::VDivCh1> VDivCh1() { return Get<dispid::VDivCh1>(); }
    void SetVDivCh1(const ValueOf<dispid::VDivCh1> &v) { Put<dispid::VDivCh1>(v); }
    ValueOf<dispid::VDivCh2> VDivCh2() { return Get<dispid::VDivCh2>(); }
    void SetVDivCh2(const ValueOf<dispid::VDivCh2> &v) { Put<dispid::VDivCh2>(v); }
    ValueOf<dispid::YPosCh1> YPosCh1() { return Get<dispid::YPosCh1>(); }
    void SetYPosCh1(const ValueOf<dispid::YPosCh1> &v) { Put<dispid::YPosCh1>(v); }
    ValueOf<dispid::YPosCh2> YPosCh2() { return Get<dispid::YPosCh2>(); }
    void SetYPosCh2(const ValueOf<dispid::YPosCh2> &v) { Put<dispid::YPosCh2>(v); }
    ValueOf<dispid::InpCouplCh1> InpCouplCh1() { return Get<dispid::InpCouplCh1>(); }
    void SetInpCouplCh1(const ValueOf<dispid::InpCouplCh1> &v) { Put<dispid::InpCouplCh1>(v); }
    ValueOf<dispid::InpCouplCh2> InpCouplCh2() { return Get<dispid::InpCouplCh2>(); }
    void SetInpCouplCh2(const ValueOf<dispid::InpCouplCh2> &v) { Put<dispid::InpCouplCh2>(v); }
    ValueOf<dispid::GroundCh1> GroundCh1() { return Get<dispid::GroundCh1>(); }
    void SetGroundCh1(const ValueOf<dispid::GroundCh1> &v) { Put<dispid::GroundCh1>(v); }
    ValueOf<dispid::GroundCh2> GroundCh2() { return Get<dispid::GroundCh2>(); }
    void SetGroundCh2(const ValueOf<dispid::GroundCh2> &v) { Put<dispid::GroundCh2>(v); }
    ValueOf<dispid::Port> Port() { return Get<dispid::Port>(); }
    void SetPort(const ValueOf<dispid::Port> &v) { Put<dispid::Port>(v); }
    ValueOf<dispid::ComPort> ComPort() { return Get<dispid::ComPort>(); }
    void SetComPort(const ValueOf<dispid::ComPort> &v) { Put<dispid::ComPort>(v); }
    // LinkState is read as its ValueOf type and then cast to LinkStateValue, with no check of the
    // number.
    LinkStateValue LinkState() { return static_cast<LinkStateValue>(Get<dispid::LinkState>()); }
    ValueOf<dispid::SampleFrames> SampleFrames() { return Get<dispid::SampleFrames>(); }
    ValueOf<dispid::StatusText> StatusText() { return Get<dispid::StatusText>(); }
    void SetStatusText(const ValueOf<dispid::StatusText> &v) { Put<dispid::StatusText>(v); }

private:
    // Downcasts to the deriving host. This is valid only when Host really derives from this class,
    // as the CRTP use requires.
    Host &host() { return static_cast<Host &>(*this); }
    template <std::int32_t Id>
    ValueOf<Id> Get() {
        // Computed at compile time from the DISPID, so exactly one branch below is instantiated
        // for each Id.
        constexpr member_value::ValueType type = member_value::TypeOf(Id);
        // The final else takes every remaining type, which, once ValueOf<Id> has compiled, can
        // only be bstr.
        if constexpr (type == member_value::ValueType::boolean)
            return host().GetBool(Id);
        else if constexpr (type == member_value::ValueType::ui1)
            return host().GetUI1(Id);
        else if constexpr (type == member_value::ValueType::ui4)
            return host().GetUI4(Id);
        else
            return host().GetText(Id);
    }
    // Takes the value by const reference, so this layer adds no copy of a text property's
    // u16string on its way to the host.
    template <std::int32_t Id>
    void Put(const ValueOf<Id> &v) {
        constexpr member_value::ValueType type = member_value::TypeOf(Id);
        // Same dispatch as Get; the host's put primitive receives the DISPID and the value
        // unchanged.
        if constexpr (type == member_value::ValueType::boolean)
            host().PutBool(Id, v);
        else if constexpr (type == member_value::ValueType::ui1)
            host().PutUI1(Id, v);
        else if constexpr (type == member_value::ValueType::ui4)
            host().PutUI4(Id, v);
        else
            host().PutText(Id, v);
    }
};

}  // namespace qdr615app
