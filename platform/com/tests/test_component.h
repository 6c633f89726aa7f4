// A small component driven only by name and DISPID: a few properties of each type, an
// indexed property, methods and one event. Used in-process and from the test module.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "com/com.h"

namespace com_test {

inline constexpr com::Guid kLibId{
    0x5A0C1E01, 0x7D2B, 0x4C11, {0x9A, 0x41, 0x0E, 0x6B, 0x11, 0x20, 0x33, 0x01}};
inline constexpr com::Guid kDispatchIid{
    0x5A0C1E02, 0x7D2B, 0x4C11, {0x9A, 0x41, 0x0E, 0x6B, 0x11, 0x20, 0x33, 0x01}};
inline constexpr com::Guid kEventsIid{
    0x5A0C1E03, 0x7D2B, 0x4C11, {0x9A, 0x41, 0x0E, 0x6B, 0x11, 0x20, 0x33, 0x01}};
inline constexpr com::Guid kClsid{
    0x5A0C1E04, 0x7D2B, 0x4C11, {0x9A, 0x41, 0x0E, 0x6B, 0x11, 0x20, 0x33, 0x01}};
inline constexpr const char *kProgId = "QDR615TEST.Gadget.1";

enum Dispid : com::DispId {
    kFlag = 1,     // VT_BOOL
    kLevel = 2,    // VT_UI1
    kCount = 3,    // VT_UI4
    kOffset = 4,   // VT_I4
    kLabel = 5,    // VT_BSTR
    kGain = 6,     // VT_UI1, indexed by dwChan (1 or 2)
    kReset = 7,    // method, no result
    kAdd = 8,      // method (a UI4, b UI4) -> UI4: a * 1000 + b shows the argument order
    kPing = 9,     // method -> BOOL, fires Changed
    kChanged = 1,  // event
};

// The component's state, visible to tests.
struct GadgetState {
    std::int16_t flag = 0;  // what the put stored: 1 for true, 0 for false
    std::uint8_t level = 0;
    std::uint32_t count = 0;
    std::int32_t offset = 0;
    std::u16string label = u"none";
    std::array<std::uint8_t, 2> gain{};
    int accessor_calls = 0;  // every accessor and method body counts here
};

class Gadget final : public com::Object<com::Dispatch, com::ConnectionPointContainer> {
public:
    Gadget();

    GadgetState &state() { return state_; }
    com::EventSource &events() { return *events_; }

    com::HResult type_info_count(std::uint32_t &count) override;
    com::HResult type_info(std::uint32_t index, std::uint32_t locale,
                           std::shared_ptr<const com::TypeInfo> &out) override;
    com::HResult ids_of_names(std::span<const std::string_view> names, std::uint32_t locale,
                              std::span<com::DispId> ids) override;
    com::HResult invoke(com::DispId member, std::uint16_t kind, const com::DispParams &params,
                        com::Variant *result, std::uint32_t *arg_error) override;
    com::HResult find_connection_point(const com::Guid &event_iid,
                                       com::Ref<com::ConnectionPoint> &out) override;

private:
    GadgetState state_;
    com::DispatchTable table_;
    com::Ref<com::EventSource> events_;
};

// The component's type library, built once.
std::shared_ptr<const com::TypeLibrary> gadget_type_library();

}  // namespace com_test
