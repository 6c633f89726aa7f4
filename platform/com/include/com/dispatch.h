// Late-bound calls by DISPID: the interface every host drives a control through.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "com/unknown.h"
#include "com/variant.h"

namespace com {

using DispId = std::int32_t;

inline constexpr DispId DISPID_UNKNOWN = -1;
inline constexpr DispId DISPID_PROPERTYPUT = -3;  // names the new value of a property put

// Kinds of Invoke; a host may combine method and property get.
enum InvokeKind : std::uint16_t {
    DISPATCH_METHOD = 1,
    DISPATCH_PROPERTYGET = 2,
    DISPATCH_PROPERTYPUT = 4,
    DISPATCH_PROPERTYPUTREF = 8,
};

// Arguments of one call, in Automation's order: the LAST argument is args[0]. The first
// named.size() entries of args are the named ones; a property put names its new value
// DISPID_PROPERTYPUT, so for a put args[0] is the value and the index follows.
struct DispParams {
    std::vector<Variant> args;
    std::vector<DispId> named;
};

class TypeInfo;

inline constexpr Guid IID_IDispatch{
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class Dispatch : public Unknown {
public:
    static constexpr const Guid &iid = IID_IDispatch;

    // 1 when the object describes itself through type_info, else 0.
    virtual HResult type_info_count(std::uint32_t &count) = 0;
    virtual HResult type_info(std::uint32_t index, std::uint32_t locale,
                              std::shared_ptr<const TypeInfo> &out) = 0;
    // names[0] is a member (compared without regard to case), further names are its
    // parameters. Every id is written; unknown ones get DISPID_UNKNOWN and the call
    // returns DISP_E_UNKNOWNNAME.
    virtual HResult ids_of_names(std::span<const std::string_view> names, std::uint32_t locale,
                                 std::span<DispId> ids) = 0;
    // `kind` is a combination of InvokeKind. `result` may be null. On a conversion failure
    // *arg_error (if given) is the index into params.args of the offending argument.
    virtual HResult invoke(DispId member, std::uint16_t kind, const DispParams &params,
                           Variant *result, std::uint32_t *arg_error) = 0;

protected:
    ~Dispatch() = default;
};

// Host-side conveniences over Dispatch::invoke.
HResult get_property(Dispatch &target, DispId member, Variant &value,
                     std::span<const Variant> index = {});
// index in natural order (first index first); builds the put's argument list and name.
HResult put_property(Dispatch &target, DispId member, const Variant &value,
                     std::span<const Variant> index = {});
// args in natural order (first argument first).
HResult call_method(Dispatch &target, DispId member, Variant *result = nullptr,
                    std::span<const Variant> args = {});
// DISPID of one member by name, DISPID_UNKNOWN when there is none.
DispId id_of_name(Dispatch &target, std::string_view name);

}  // namespace com
