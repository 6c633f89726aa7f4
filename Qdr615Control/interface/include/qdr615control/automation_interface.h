// The control's Automation interface, written once: its five identifiers,
// programmatic ids, the type library's attributes, the link-state values and
// every member of _DQdr615Control and _DQdr615ControlEvents with its DISPID,
// kind and type. The type library (on Linux and, through the generated IDL,
// on Windows), the control's dispatch table, the program's wrapper and the
// command-line tools all read it from here; nothing restates it.
//
// Plain C++ with no platform header, so a Windows build, a host-side
// generator and a test can all include it.
#pragma once

#include <cstdint>
#include <string_view>

namespace qdr615::automation {

// A 128-bit identifier in the registry's field order.
struct Identifier {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

// Chosen once; never change them: hosts, registrations and saved layouts
// depend on them.
inline constexpr Identifier LIBID_Qdr615ControlLib{
    0x443AE58A, 0x8660, 0x4706, {0xA4, 0x02, 0xB4, 0x8F, 0x27, 0xC1, 0x99, 0x59}};
inline constexpr Identifier CLSID_Qdr615Control{
    0xC1B12D20, 0x57D1, 0x4D94, {0xB1, 0x03, 0x0E, 0x7A, 0xD8, 0x2C, 0x7E, 0xC8}};
inline constexpr Identifier CLSID_Qdr615PropPage{
    0x52690DEE, 0x85B0, 0x4464, {0x99, 0x3B, 0x15, 0x7A, 0x6B, 0xB1, 0x75, 0x27}};
inline constexpr Identifier DIID__DQdr615Control{
    0xC28D3A84, 0x3588, 0x4675, {0xAD, 0x18, 0x79, 0xCF, 0x42, 0x45, 0xA6, 0x50}};
inline constexpr Identifier DIID__DQdr615ControlEvents{
    0x48ECC561, 0xDF3D, 0x4F76, {0x95, 0x9F, 0x7A, 0xDF, 0x5F, 0x08, 0x67, 0x84}};

inline constexpr std::string_view kCtrlProgId = "QDR615CONTROL.Qdr615Ctrl.1";
inline constexpr std::string_view kPropPageProgId = "QDR615CONTROL.Qdr615PropPage.1";

// The type library and its three type descriptions, in the library's order.
struct TypeLibraryAttributes {
    std::string_view name;
    std::uint16_t major;
    std::uint16_t minor;
    std::uint32_t locale;
    std::string_view help;
    std::string_view help_file;
    std::string_view dispatch_name;
    std::string_view dispatch_help;
    std::string_view events_name;
    std::string_view events_help;
    std::string_view coclass_name;
    std::string_view coclass_help;
};
inline constexpr TypeLibraryAttributes kTypeLibrary{
    "Qdr615ControlLib",
    1,
    0,
    0x0409,
    "Qdr615Control ActiveX Control module",
    "Qdr615Control.hlp",
    "_DQdr615Control",
    "Dispatch interface for Qdr615 Control",
    "_DQdr615ControlEvents",
    "Event interface for Qdr615 Control",
    "Qdr615Control",
    "Qdr615 Control",
};

// Automation variant types of the members (the values are Automation's own).
enum class ValueType : std::uint16_t {
    none = 24,     // VT_VOID: a method without a result
    bstr = 8,      // VT_BSTR
    boolean = 11,  // VT_BOOL: true is -1
    ui1 = 17,      // VT_UI1
    ui4 = 19,      // VT_UI4
};

enum class MemberKind : std::uint8_t {
    method,
    property,          // no index
    indexed_property,  // one index, dwChan (UI4): channel 1 or 2
};

struct Member {
    std::string_view name;
    std::int32_t dispid;
    MemberKind kind;
    ValueType type;  // the property's type, or the method's result
    bool read_only;
};

// The standard DISPID every ActiveX control gives its About box.
inline constexpr std::int32_t kAboutBoxDispId = -552;
// The index parameter's name of every indexed property.
inline constexpr std::string_view kIndexName = "dwChan";

// Every member of _DQdr615Control, in DISPID order. DISPIDs 1 to 29, the
// About box's and the event ids are the interface as hosts first knew it and
// never change; a member added later takes the next free DISPID at the end of
// this list.
inline constexpr Member kMembers[] = {
    {"AboutBox", kAboutBoxDispId, MemberKind::method, ValueType::none, false},
    {"Connect", 1, MemberKind::method, ValueType::boolean, false},
    {"Disconnect", 2, MemberKind::method, ValueType::none, false},
    {"ComPort", 3, MemberKind::property, ValueType::bstr, false},
    {"Beep", 4, MemberKind::method, ValueType::none, false},
    {"Hold", 5, MemberKind::property, ValueType::boolean, false},
    {"AutoRange", 6, MemberKind::property, ValueType::boolean, false},
    {"RequestSettings", 7, MemberKind::method, ValueType::none, false},
    {"ChannelMode", 8, MemberKind::property, ValueType::ui4, false},
    {"TriggerEdge", 9, MemberKind::property, ValueType::ui4, false},
    {"TriggerLLimit", 10, MemberKind::property, ValueType::ui1, false},
    {"TriggerULimit", 11, MemberKind::property, ValueType::ui1, false},
    {"TriggerMode", 12, MemberKind::property, ValueType::ui4, false},
    {"TriggerChannel", 13, MemberKind::property, ValueType::ui4, false},
    {"InputCoupling", 14, MemberKind::indexed_property, ValueType::ui4, false},
    {"ProbeMode", 15, MemberKind::indexed_property, ValueType::ui4, false},
    {"YPos", 16, MemberKind::indexed_property, ValueType::ui1, false},
    {"VoltDiv", 17, MemberKind::indexed_property, ValueType::ui1, false},
    {"TriggerLevel", 18, MemberKind::property, ValueType::ui1, false},
    {"ChanYPos", 19, MemberKind::indexed_property, ValueType::ui1, false},
    {"Timebase", 20, MemberKind::property, ValueType::ui4, false},
    {"VDivCh1", 21, MemberKind::property, ValueType::ui4, false},
    {"VDivCh2", 22, MemberKind::property, ValueType::ui4, false},
    {"YPosCh1", 23, MemberKind::property, ValueType::ui1, false},
    {"YPosCh2", 24, MemberKind::property, ValueType::ui1, false},
    {"InpCouplCh1", 25, MemberKind::property, ValueType::ui4, false},
    {"InpCouplCh2", 26, MemberKind::property, ValueType::ui4, false},
    {"GroundCh1", 27, MemberKind::property, ValueType::boolean, false},
    {"GroundCh2", 28, MemberKind::property, ValueType::boolean, false},
    {"Port", 29, MemberKind::property, ValueType::bstr, false},
    // LinkState: 0 not connected, 1 connected, 2 link lost until the next
    // successful Connect.
    {"LinkState", 30, MemberKind::property, ValueType::ui4, true},
    // SampleFrames: sample frames since the last successful Connect.
    {"SampleFrames", 31, MemberKind::property, ValueType::ui4, true},
    // StatusText: a host's words on the screen, "\n" between lines.
    {"StatusText", 32, MemberKind::property, ValueType::bstr, false},
};

// Where the type library declares a member. Its properties section holds the
// plain properties that can be written; its functions follow in this order:
// the methods, each indexed property as a get then (unless read-only) a put,
// and each read-only plain property as a get. Within a group, list order.
enum class Declaration : std::uint8_t { property, method, indexed, read_only };
constexpr Declaration declaration_of(const Member &member) {
    switch (member.kind) {
        case MemberKind::method:
            return Declaration::method;
        case MemberKind::indexed_property:
            return Declaration::indexed;
        case MemberKind::property:
            break;
    }
    return member.read_only ? Declaration::read_only : Declaration::property;
}
inline constexpr Declaration kFunctionDeclarations[] = {
    Declaration::method, Declaration::indexed, Declaration::read_only};

// The help string's first word, followed by the member's name: "method " or
// "property ". A standard member (negative DISPID: the About box) has no help.
constexpr std::string_view help_prefix(const Member &member) {
    if (member.dispid < 0) return {};
    return member.kind == MemberKind::method ? "method " : "property ";
}

// The one member of a name or DISPID; nullptr when there is none. Names
// compare without regard to ASCII case, as Automation does.
constexpr const Member *find_member(std::int32_t dispid) {
    for (const Member &member : kMembers)
        if (member.dispid == dispid) return &member;
    return nullptr;
}
constexpr const Member *find_member(std::string_view name) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const Member &member : kMembers) {
        if (member.name.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = lower(member.name[i]) == lower(name[i]);
        if (same) return &member;
    }
    return nullptr;
}
// The member of a DISPID, for compile-time use; a DISPID of none fails the build. A
// reference, not find_member's pointer: a compiler with the undefined-behaviour checks on
// cannot compare a pointer into the table with null at compile time.
consteval const Member &member_of(std::int32_t dispid) {
    for (const Member &member : kMembers)
        if (member.dispid == dispid) return member;
    throw "no member of this DISPID";
}
// DISPID of a member by its exact name, for compile-time use; a typo fails the build.
consteval std::int32_t dispid_of(std::string_view name) {
    for (const Member &member : kMembers)
        if (member.name == name) return member.dispid;
    throw "no such member";
}

// Events of _DQdr615ControlEvents: no parameters, no result.
struct Event {
    std::string_view name;
    std::int32_t dispid;
};
inline constexpr Event kEvents[] = {
    {"SettingsChanged", 1},
    {"LinkLost", 2},
};
consteval std::int32_t event_dispid_of(std::string_view name) {
    for (const Event &event : kEvents)
        if (event.name == name) return event.dispid;
    throw "no such event";
}

// Values of LinkState.
enum class LinkStateValue : std::uint32_t { NotConnected = 0, Connected = 1, Lost = 2 };

}  // namespace qdr615::automation
