// The control's properties as the command line offers them: the values each
// takes, how a set is confirmed and how a value reads in words. Names, DISPIDs,
// kinds and types come from the interface's own table; this adds the rest, so
// parsing, the checks before connecting, --labels and --help share one table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "qdr615control/automation_interface.h"

namespace qdr615cli {

// How a --set becomes true.
enum class Confirmation {
    echo,       // the scope echoes the command, which changes what the property reads
    settings,   // the scope echoes nothing: a settings request reads it back (trigger limits)
    host_side,  // held by the control itself: nothing to wait for
    not_sent,   // kept for old hosts, sends nothing: a set is refused
    read_only,  // a state of the control
    port,       // the port, chosen with --port
};

enum class ValueKind { boolean, number, text };

// Which words --labels prints for a number.
enum class LabelKind { none, choices, timebase, volts_per_div };

struct Choice {
    std::uint32_t value;
    std::string_view label;
};

struct MemberValues {
    std::string_view name;
    ValueKind kind;
    // A number's set: the choices when there are any, else min..max.
    std::uint32_t min;
    std::uint32_t max;
    std::span<const Choice> choices;
    LabelKind labels;
    Confirmation confirmation;
    std::string_view about;  // a few words for the help
};

// Every property of the interface, in its DISPID order.
std::span<const MemberValues> AllMemberValues();

// A property by name (without regard to case), nullptr for none.
const MemberValues *FindMemberValues(std::string_view name);

// The member of the interface of that name, nullptr for none.
const qdr615::automation::Member *FindMember(std::string_view name);

inline bool IsIndexed(const MemberValues &values) {
    const auto *member = FindMember(values.name);
    return member && member->kind == qdr615::automation::MemberKind::indexed_property;
}

// A value given on the command line, checked against the member's set.
struct MemberValue {
    ValueKind kind = ValueKind::number;
    bool boolean = false;
    std::uint32_t number = 0;
    std::string text;
};

// The value of `text` for `values`, or the reason it is not one (which names the set).
struct ParsedValue {
    std::optional<MemberValue> value;
    std::string error;
};
ParsedValue ParseMemberValue(const MemberValues &values, std::string_view text);

// The set in words: "0..34 (0 25ns/div .. 34 1h/div)", "1 rising, 2 falling", "true, false".
std::string ValueSetText(const MemberValues &values);

// As a --get prints it: the number, true/false or the text.
std::string PlainText(const MemberValue &value);

// As --labels prints it; `probe` is the channel's probe factor for volts/div.
std::string LabelText(const MemberValues &values, const MemberValue &value, std::uint32_t probe);

}  // namespace qdr615cli
