/*
 * Holds one row per property of the automation interface, giving its value kind, accepted set,
 * label words and how a set is confirmed. A compile-time check ties the rows to the interface's
 * own member table, so a property added there without a matching row, or with a row whose kind
 * does not fit its type, fails the build. Lookups match names without regard to ASCII case.
 * ParseMemberValue turns command-line text into a MemberValue checked against a row, and builds
 * its error from ValueSetText; PlainText and LabelText turn a value back into words for --get and
 * --labels.
 */
#include "member_values.h"

#include <charconv>
#include <limits>

#include "qdr615control/scope_labels.h"

namespace qdr615cli {
namespace {

namespace automation = qdr615::automation;

// Each choice pairs the number a property reads with the word --labels prints and a --set accepts
// in its place; a non-empty list replaces min..max as the set InSet checks.
constexpr Choice kChannelModes[] = {{1, "ch1"}, {2, "ch2"}, {3, "both"}};
constexpr Choice kEdges[] = {{1, "rising"}, {2, "falling"}};
constexpr Choice kTriggerModes[] = {{0, "normal"}, {1, "run"}, {2, "once"}, {3, "roll"}};
constexpr Choice kChannels[] = {{1, "ch1"}, {2, "ch2"}};
constexpr Choice kCouplings[] = {{1, "AC"}, {2, "DC"}};
// With choices present, ProbeMode's 1..10 range is not used: 5 is refused, only 1 and 10 pass.
constexpr Choice kProbes[] = {{1, "x1"}, {10, "x10"}};
constexpr Choice kLinkStates[] = {{0, "not connected"}, {1, "connected"}, {2, "link lost"}};

// With N labels the steps run 0..N-1, so the largest step is size minus one.
constexpr std::uint32_t kTimebaseSteps = qdr615labels::TimebaseLabels.size() - 1;
constexpr std::uint32_t kVDivSteps = qdr615labels::VDivLabelsX1.size() - 1;
// SampleFrames is a count that may take any uint32 value, so its range excludes nothing.
constexpr std::uint32_t kAny = std::numeric_limits<std::uint32_t>::max();

using enum ValueKind;
using enum LabelKind;
using enum Confirmation;

// Rows follow MemberValues' field order; text rows leave min and max at 0, and rows with {}
// choices check min..max instead.
constexpr MemberValues kTable[] = {
    {"ComPort", text, 0, 0, {}, none, port, "the port name"},
    {"Hold", boolean, 0, 1, {}, none, echo, "no new sample frames"},
    {"AutoRange", boolean, 0, 1, {}, none, echo, "autorange"},
    {"ChannelMode", number, 1, 3, kChannelModes, choices, echo, "channels on; reads 0 with none"},
    {"TriggerEdge", number, 1, 2, kEdges, choices, echo, "trigger edge"},
    {"TriggerLLimit", number, 0, 255, {}, none, settings, "lower trigger limit"},
    {"TriggerULimit", number, 0, 255, {}, none, settings, "upper trigger limit"},
    {"TriggerMode", number, 0, 3, kTriggerModes, choices, echo, "trigger mode"},
    {"TriggerChannel", number, 1, 2, kChannels, choices, echo, "trigger channel"},
    {"InputCoupling", number, 1, 2, kCouplings, choices, echo, "input coupling"},
    {"ProbeMode", number, 1, 10, kProbes, choices, echo, "probe factor"},
    {"YPos", number, 0, 255, {}, none, not_sent, "use YPosCh1, YPosCh2"},
    {"VoltDiv", number, 0, kVDivSteps, {}, volts_per_div, echo, "volts/div"},
    {"TriggerLevel", number, 0, 255, {}, none, echo, "trigger level"},
    {"ChanYPos", number, 0, 255, {}, none, not_sent, "use YPosCh1, YPosCh2"},
    {"Timebase", number, 0, kTimebaseSteps, {}, timebase, echo, "timebase"},
    {"VDivCh1", number, 0, kVDivSteps, {}, volts_per_div, echo, "ch1 volts/div"},
    {"VDivCh2", number, 0, kVDivSteps, {}, volts_per_div, echo, "ch2 volts/div"},
    {"YPosCh1", number, 0, 255, {}, none, echo, "ch1 position"},
    {"YPosCh2", number, 0, 255, {}, none, echo, "ch2 position"},
    {"InpCouplCh1", number, 1, 2, kCouplings, choices, echo, "ch1 coupling"},
    {"InpCouplCh2", number, 1, 2, kCouplings, choices, echo, "ch2 coupling"},
    {"GroundCh1", boolean, 0, 1, {}, none, echo, "ch1 input grounded"},
    {"GroundCh2", boolean, 0, 1, {}, none, echo, "ch2 input grounded"},
    {"Port", text, 0, 0, {}, none, port, "the port name"},
    {"LinkState", number, 0, 2, kLinkStates, choices, read_only, "the link"},
    {"SampleFrames", number, 0, kAny, {}, none, read_only, "sample frames since Connect"},
    {"StatusText", text, 0, 0, {}, none, host_side, "words shown on the screen"},
};

// Folds only A-Z to a-z (32 apart in ASCII) and compares every other byte exactly, so "ComPort"
// matches "comport" but non-ASCII letters must match byte for byte.
constexpr bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Every property of the interface has exactly one entry, of a kind that fits its type.
constexpr bool CoversTheInterface() {
    // Methods have no row; every other member counts, so the table must have exactly that many
    // rows.
    std::size_t properties = 0;
    for (const automation::Member &member : automation::kMembers) {
        if (member.kind != automation::MemberKind::method) {
            ++properties;
        }
    }
    if (properties != std::size(kTable)) {
        return false;
    }
    // Members by value, not by pointer: the sanitizer builds cannot compare such
    // pointers with null in a constant expression.
    for (const MemberValues &values : kTable) {
        std::size_t found = 0;
        for (const automation::Member &member : automation::kMembers) {
            if (member.name != values.name) {
                continue;
            }
            ++found;
            // A ui1 property fits only a number row whose max is at most 255: TriggerLevel's
            // 0..255 fits, a max of 256 would fail the build.
            const bool fits = member.type == automation::ValueType::boolean ? values.kind == boolean
                              : member.type == automation::ValueType::bstr  ? values.kind == text
                              : member.type == automation::ValueType::ui1
                                  ? values.kind == number && values.max <= 255
                                  : values.kind == number;
            // A row may not name a method, and its read_only confirmation must agree with the
            // interface's read-only flag in both directions.
            if (member.kind == automation::MemberKind::method || !fits ||
                member.read_only != (values.confirmation == read_only)) {
                return false;
            }
        }
        // Zero means the row names nothing in the interface; two means the name appears twice
        // there.
        if (found != 1) {
            return false;
        }
    }
    return true;
}
static_assert(CoversTheInterface(), "every property needs one entry that fits its type");

std::string Number(std::uint32_t value) {
    return std::to_string(value);
}

// The whole text must be decimal digits: "", "12x", "+1", "-1" and " 7" are refused, and
// "4294967296" is refused by the range check after parsing into 64 bits.
std::optional<std::uint32_t> WholeNumber(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        value > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// The choice list, when present, is the whole set and min..max is ignored.
bool InSet(const MemberValues &values, std::uint32_t number) {
    if (!values.choices.empty()) {
        for (const Choice &choice : values.choices) {
            if (choice.value == number) {
                return true;
            }
        }
        return false;
    }
    return number >= values.min && number <= values.max;
}

}  // namespace

std::span<const MemberValues> AllMemberValues() {
    return kTable;
}

const MemberValues *FindMemberValues(std::string_view name) {
    for (const MemberValues &values : kTable) {
        if (SameName(values.name, name)) {
            return &values;
        }
    }
    return nullptr;
}

const automation::Member *FindMember(std::string_view name) {
    return automation::find_member(name);
}

// Text is taken as given, even empty. A boolean accepts "true" or "false" in any case, or "1" or
// "0". A number is tried as decimal, then as a choice label, then as a timebase label, and the
// result must be in the set: TriggerEdge "Falling" gives 2, while "3" fails with "TriggerEdge
// takes 1 rising, 2 falling, not 3".
ParsedValue ParseMemberValue(const MemberValues &values, std::string_view given) {
    MemberValue value;
    value.kind = values.kind;
    switch (values.kind) {
        case text:
            value.text = std::string(given);
            return {value, {}};
        case boolean:
            if (SameName(given, "true") || given == "1") {
                value.boolean = true;
                return {value, {}};
            }
            if (SameName(given, "false") || given == "0") {
                value.boolean = false;
                return {value, {}};
            }
            break;
        case number: {
            std::optional<std::uint32_t> number = WholeNumber(given);
            // A choice or a timebase step may also be given by its label.
            for (const Choice &choice : values.choices) {
                // A decimal reading wins over any label, and the first matching label stops the
                // search.
                if (!number && SameName(choice.label, given)) {
                    number = choice.value;
                }
            }
            // Timebase labels are compared exactly, with case, unlike choice labels; the loop
            // stops at the first match.
            if (values.labels == timebase) {
                for (std::uint32_t i = 0; i < qdr615labels::TimebaseLabels.size() && !number; ++i) {
                    if (given == qdr615labels::TimebaseLabels[i]) {
                        number = i;
                    }
                }
            }
            if (number && InSet(values, *number)) {
                value.number = *number;
                return {value, {}};
            }
            break;
        }
    }
    // Reached by an unrecognised boolean, an unparsable number or one outside the set.
    return {std::nullopt, std::string(values.name) + " takes " + ValueSetText(values) + ", not " +
                              std::string(given)};
}

std::string ValueSetText(const MemberValues &values) {
    if (values.kind == boolean) {
        return "true or false";
    }
    if (values.kind == text) {
        return "text";
    }
    if (!values.choices.empty()) {
        std::string out;
        for (const Choice &choice : values.choices) {
            out +=
                (out.empty() ? "" : ", ") + Number(choice.value) + " " + std::string(choice.label);
        }
        return out;
    }
    // A range row reads as min..max, then for timebase and volts/div the labels of both ends;
    // volts/div labels are taken for probe factor 1.
    std::string out = Number(values.min) + ".." + Number(values.max);
    if (values.labels == timebase) {
        out += " (" + qdr615labels::TimebaseLabel(values.min) + " .. " +
               qdr615labels::TimebaseLabel(values.max) + ")";
    } else if (values.labels == volts_per_div) {
        out += " (" + qdr615labels::VDivLabel(1, values.min) + " .. " +
               qdr615labels::VDivLabel(1, values.max) + " with a x1 probe)";
    }
    return out;
}

// Numbers print in decimal, so a --get value can be fed back to --set unchanged.
std::string PlainText(const MemberValue &value) {
    switch (value.kind) {
        case boolean:
            return value.boolean ? "true" : "false";
        case text:
            return value.text;
        case number:
            break;
    }
    return Number(value.number);
}

// Only numbers get words; booleans and text read as PlainText. For volts/div the label depends on
// `probe`, so the same step reads differently with a x10 probe.
std::string LabelText(const MemberValues &values, const MemberValue &value, std::uint32_t probe) {
    if (value.kind != number) {
        return PlainText(value);
    }
    switch (values.labels) {
        case timebase:
            return qdr615labels::TimebaseLabel(value.number);
        case volts_per_div:
            return qdr615labels::VDivLabel(probe, value.number);
        case choices:
            for (const Choice &choice : values.choices) {
                if (choice.value == value.number) {
                    return std::string(choice.label);
                }
            }
            // A value outside the choice list, such as ChannelMode reading 0 with no channel on,
            // prints as "#0".
            return "#" + Number(value.number);
        case none:
            break;
    }
    return Number(value.number);
}

}  // namespace qdr615cli
