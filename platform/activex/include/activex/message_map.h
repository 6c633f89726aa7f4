// A control's table from window-message number to handler.
#pragma once

#include <cstdint>
#include <span>

namespace activex {

class ControlBase;

struct MessageMapEntry {
    uint32_t message;
    intptr_t (*handler)(ControlBase &control, uintptr_t wparam, intptr_t lparam);
};

using MessageMap = std::span<const MessageMapEntry>;

// An entry that calls Control::Handler(wparam, lparam) on the control.
template <class Control, intptr_t (Control::*Handler)(uintptr_t, intptr_t)>
constexpr MessageMapEntry OnMessage(uint32_t message) {
    return {message, [](ControlBase &control, uintptr_t wparam, intptr_t lparam) {
                return (static_cast<Control &>(control).*Handler)(wparam, lparam);
            }};
}

}  // namespace activex
