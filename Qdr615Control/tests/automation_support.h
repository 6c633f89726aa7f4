// Driving a control through its dispatch interface by name, as a host does,
// and the device library's trace file as the witness of what was sent.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "com/dispatch.h"
#include "com/variant.h"

namespace com {

// Readable values in test failures.
inline void PrintTo(const Variant &value, std::ostream *out) {
    *out << "VT " << value.type() << " ";
    if (value.type() == VT_BSTR) {
        *out << '"' << narrow(value.text()) << '"';
    } else {
        *out << value.integer();
    }
}

}  // namespace com

namespace automation_test {

// DISPID of `name`; DISPID_UNKNOWN when the control does not know it.
inline com::DispId IdOf(com::Dispatch &control, std::string_view name) {
    return com::id_of_name(control, name);
}

inline com::HResult Get(com::Dispatch &control, std::string_view name, com::Variant &value,
                        std::optional<uint32_t> dwChan = std::nullopt) {
    const com::Variant index[] = {com::Variant::ui4(dwChan.value_or(0))};
    return com::get_property(
        control, IdOf(control, name), value,
        dwChan ? std::span<const com::Variant>(index) : std::span<const com::Variant>());
}

inline com::Variant GetValue(com::Dispatch &control, std::string_view name,
                             std::optional<uint32_t> dwChan = std::nullopt) {
    com::Variant value;
    if (com::failed(Get(control, name, value, dwChan))) {
        return com::Variant::bstr(u"<get failed>");
    }
    return value;
}

inline com::HResult Put(com::Dispatch &control, std::string_view name, const com::Variant &value,
                        std::optional<uint32_t> dwChan = std::nullopt) {
    const com::Variant index[] = {com::Variant::ui4(dwChan.value_or(0))};
    return com::put_property(
        control, IdOf(control, name), value,
        dwChan ? std::span<const com::Variant>(index) : std::span<const com::Variant>());
}

// Everything the device library has traced so far in this test program's
// private state folder.
inline std::string TraceText() {
    const char *state = std::getenv("XDG_STATE_HOME");
    std::ifstream in(std::string(state ? state : "/nonexistent") + "/qdr615/qdr615dbg.log");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace automation_test
