// Host-side helpers: build Automation's argument order so callers write natural order.
#include <algorithm>

#include "com/dispatch.h"

namespace com {
namespace {

// Automation passes arguments last first: natural (a, b, c) becomes (c, b, a).
std::vector<Variant> reversed(std::span<const Variant> natural) {
    return std::vector<Variant>(natural.rbegin(), natural.rend());
}

}  // namespace

HResult get_property(Dispatch &target, DispId member, Variant &value,
                     std::span<const Variant> index) {
    const DispParams params{reversed(index), {}};
    return target.invoke(member, DISPATCH_PROPERTYGET, params, &value, nullptr);
}

HResult put_property(Dispatch &target, DispId member, const Variant &value,
                     std::span<const Variant> index) {
    // The new value goes first, under the named id DISPID_PROPERTYPUT, and the index follows in
    // reverse. For example, index (i, j) gives args (value, j, i).
    DispParams params{{value}, {DISPID_PROPERTYPUT}};
    for (auto it = index.rbegin(); it != index.rend(); ++it)
        params.args.push_back(*it);
    return target.invoke(member, DISPATCH_PROPERTYPUT, params, nullptr, nullptr);
}

HResult call_method(Dispatch &target, DispId member, Variant *result,
                    std::span<const Variant> args) {
    const DispParams params{reversed(args), {}};
    return target.invoke(member, DISPATCH_METHOD, params, result, nullptr);
}

// Asks the target for one name with locale 0. Any failure of the lookup gives DISPID_UNKNOWN.
DispId id_of_name(Dispatch &target, std::string_view name) {
    DispId id = DISPID_UNKNOWN;
    const std::string_view names[] = {name};
    if (failed(target.ids_of_names(names, 0, std::span<DispId>(&id, 1))))
        return DISPID_UNKNOWN;
    return id;
}

}  // namespace com
