// The seam between the host wrapper and the scope control: calls by DISPID with Automation
// values. The component layer's dispatch interface is adapted to it; tests put a fake behind it.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qdr615app {

// Variant type codes of the values the window passes (the Automation numbers).
enum class AutoType : std::uint16_t { Empty = 0, BStr = 8, Bool = 11, UI1 = 17, UI4 = 19 };

struct AutoValue {
    AutoType type = AutoType::Empty;
    std::uint32_t number = 0;  // Bool: 0xFFFF for true (VARIANT_TRUE), 0 for false
    std::u16string text;

    static AutoValue Bool(bool value) { return {AutoType::Bool, value ? 0xFFFFu : 0u, {}}; }
    static AutoValue UI1(std::uint8_t value) { return {AutoType::UI1, value, {}}; }
    static AutoValue UI4(std::uint32_t value) { return {AutoType::UI4, value, {}}; }
    static AutoValue BStr(std::u16string value) { return {AutoType::BStr, 0, std::move(value)}; }

    friend bool operator==(const AutoValue &, const AutoValue &) = default;
};

enum class InvokeKind { Method = 1, PropertyGet = 2, PropertyPut = 4 };

// A failed call: the status code the control's dispatch answered with.
class DispatchError : public std::runtime_error {
public:
    DispatchError(std::int32_t status, int dispid)
        : std::runtime_error("dispatch call " + std::to_string(dispid) + " failed with status " +
                             std::to_string(status)),
          status_(status) {}
    std::int32_t status() const { return status_; }

private:
    std::int32_t status_;
};

class ControlDispatch {
public:
    virtual ~ControlDispatch() = default;
    // args in natural order: an indexed put passes the index, then the new value.
    // Throws DispatchError when the control refuses the call.
    virtual AutoValue Invoke(int dispid, InvokeKind kind, const std::vector<AutoValue> &args) = 0;

    // Runs for each event the control fires, with the event's DISPID.
    using EventHandler = std::function<void(int eventDispid)>;
    // Attaches `handler` to the control's events, replacing any earlier one; an empty handler
    // detaches.
    virtual void Advise(EventHandler handler) = 0;
};

}  // namespace qdr615app
