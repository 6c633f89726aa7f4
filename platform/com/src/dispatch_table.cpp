/*
 * Keeps an ordered list of dispatch members and runs Automation calls against it. Each member is a
 * property, indexed property or method with a getter and an optional putter. invoke finds the
 * member by id, checks the call kind and argument layout, converts the arguments to the declared
 * types in natural order, calls the callback and converts its value to the declared type.
 * TableDispatch forwards to its table and offers its single type description when it has one.
 */
#include "com/dispatch_table.h"

#include <algorithm>

#include "names.h"

namespace com {
namespace {

// The argument list an accessor sees, converted, in natural order. `args` is in Automation
// order and starts after any named value.
HResult convert_args(const std::vector<ParamDesc> &declared, std::span<const Variant> args,
                     std::size_t first_index, std::vector<Variant> &out, std::uint32_t *arg_error) {
    out.resize(declared.size());
    for (std::size_t i = 0; i < declared.size(); ++i) {
        // Natural parameter i sits at the mirrored place in Automation order.
        const std::size_t at = args.size() - 1 - i;
        // With three arguments in Automation order (c, b, a), i = 0 reads args[2], which is a, and
        // stores it in out[0]. invoke has already checked that args holds exactly one value per
        // declared parameter.
        const HResult hr = change_type(args[at], declared[i].type, out[i]);
        if (failed(hr)) {
            // The position counts in the caller's full list. For a put, the value holds place 0,
            // so positional place 0 is reported as 1.
            if (arg_error)
                *arg_error = static_cast<std::uint32_t>(first_index + at);
            return hr;
        }
    }
    return S_OK;
}

HResult finish_result(const Member &member, Variant &produced, Variant *result) {
    // Methods declared VT_VOID return an empty value, whatever the callback produced.
    if (member.type == VT_VOID) {
        if (result)
            *result = Variant();
        return S_OK;
    }
    Variant converted;
    // The conversion runs even when result is null, so a value that cannot take the declared type
    // still fails the call. On failure *result is left as it was.
    const HResult hr = change_type(produced, member.type, converted);
    if (failed(hr))
        return hr;
    if (result)
        *result = std::move(converted);
    return S_OK;
}

}  // namespace

DispatchTable &DispatchTable::add(Member member) {
    // Ids are not checked for repeats. find returns the first match, so a later member with an id
    // already in use is never reached by id.
    members_.push_back(std::move(member));
    return *this;
}

DispatchTable &DispatchTable::add_property(std::string name, DispId id, VarType type, GetFn get,
                                           PutFn put) {
    return add(Member{
        std::move(name), id, Member::Kind::property, type, {}, std::move(get), std::move(put)});
}

DispatchTable &DispatchTable::add_indexed_property(std::string name, DispId id, VarType type,
                                                   ParamDesc index, GetFn get, PutFn put) {
    return add(Member{std::move(name),
                      id,
                      Member::Kind::property,
                      type,
                      {std::move(index)},
                      std::move(get),
                      std::move(put)});
}

DispatchTable &DispatchTable::add_method(std::string name, DispId id, VarType result, GetFn body,
                                         std::vector<ParamDesc> params) {
    return add(Member{
        std::move(name), id, Member::Kind::method, result, std::move(params), std::move(body), {}});
}

// Replaces both callbacks of the first member with this id. Returns false when no member has the
// id.
bool DispatchTable::attach(DispId id, GetFn get, PutFn put) {
    auto it = std::find_if(members_.begin(), members_.end(),
                           [id](const Member &m) { return m.id == id; });
    if (it == members_.end())
        return false;
    it->get = std::move(get);
    it->put = std::move(put);
    return true;
}

const Member *DispatchTable::find(DispId id) const {
    auto it = std::find_if(members_.begin(), members_.end(),
                           [id](const Member &m) { return m.id == id; });
    return it == members_.end() ? nullptr : &*it;
}

const Member *DispatchTable::find(std::string_view name) const {
    auto it = std::find_if(members_.begin(), members_.end(),
                           [name](const Member &m) { return same_name(m.name, name); });
    return it == members_.end() ? nullptr : &*it;
}

HResult DispatchTable::ids_of_names(std::span<const std::string_view> names,
                                    std::span<DispId> ids) const {
    if (names.empty() || ids.size() < names.size())
        return E_INVALIDARG;
    // Every requested slot starts as DISPID_UNKNOWN, and unknown names leave it there. Slots past
    // names.size() stay untouched.
    std::fill(ids.begin(), ids.begin() + names.size(), DISPID_UNKNOWN);
    const Member *member = find(names[0]);
    if (!member)
        return DISP_E_UNKNOWNNAME;
    ids[0] = member->id;
    HResult hr = S_OK;
    // A parameter's id is its position in the declared list.
    for (std::size_t n = 1; n < names.size(); ++n) {
        auto it = std::find_if(member->params.begin(), member->params.end(),
                               [&](const ParamDesc &p) { return same_name(p.name, names[n]); });
        // An unknown parameter name sets DISP_E_UNKNOWNNAME, but the remaining names are still
        // resolved. For parameters (row, col), the names (member, col) give (member id, 1).
        if (it == member->params.end())
            hr = DISP_E_UNKNOWNNAME;
        else
            ids[n] = static_cast<DispId>(it - member->params.begin());
    }
    return hr;
}

HResult DispatchTable::invoke(DispId id, std::uint16_t kind, const DispParams &params,
                              Variant *result, std::uint32_t *arg_error) const {
    const Member *member = find(id);
    if (!member)
        return DISP_E_MEMBERNOTFOUND;

    // A kind with both a put bit and a get bit is handled as a put. DISPATCH_PROPERTYGET and
    // DISPATCH_METHOD both select the getter, so a method can be invoked as a property get and a
    // property as a method.
    const bool put = (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    const bool get = (kind & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) != 0;
    const bool is_property = member->kind == Member::Kind::property;
    if (put ? !is_property || !member->put : !get || !member->get)
        return DISP_E_MEMBERNOTFOUND;

    std::span<const Variant> args(params.args);
    std::size_t named_values = 0;
    if (put) {
        // A put accepts exactly one named argument, DISPID_PROPERTYPUT, which names the value at
        // args[0]. Gets and methods accept none.
        if (params.named.size() > 1 ||
            (params.named.size() == 1 && params.named[0] != DISPID_PROPERTYPUT))
            return DISP_E_NONAMEDARGS;
        if (params.named.empty() || args.empty())
            return DISP_E_PARAMNOTOPTIONAL;
        named_values = 1;
    } else if (!params.named.empty()) {
        return DISP_E_NONAMEDARGS;
    }
    if (params.named.size() > args.size())
        return DISP_E_BADPARAMCOUNT;
    const std::span<const Variant> positional = args.subspan(named_values);
    // There are no optional parameters. An indexed put with args (value, i) has one positional
    // argument for its one declared index.
    if (positional.size() != member->params.size())
        return DISP_E_BADPARAMCOUNT;

    std::vector<Variant> converted;
    HResult hr = convert_args(member->params, positional, named_values, converted, arg_error);
    if (failed(hr))
        return hr;

    if (put) {
        Variant value;
        // The value is converted after the index arguments, and a failure here reports argument 0.
        hr = change_type(args[0], member->type, value);
        if (failed(hr)) {
            if (arg_error)
                *arg_error = 0;
            return hr;
        }
        return member->put(converted, value);
    }
    Variant produced;
    // A failing callback's HResult is returned unchanged, and result is not touched.
    hr = member->get(converted, produced);
    if (failed(hr))
        return hr;
    return finish_result(*member, produced, result);
}

// There is one type description when info_ is set and none otherwise. type_info ignores the locale
// and accepts index 0 only.
HResult TableDispatch::type_info_count(std::uint32_t &count) {
    count = info_ ? 1 : 0;
    return S_OK;
}

HResult TableDispatch::type_info(std::uint32_t index, std::uint32_t,
                                 std::shared_ptr<const TypeInfo> &out) {
    out.reset();
    if (!info_ || index != 0)
        return TYPE_E_ELEMENTNOTFOUND;
    out = info_;
    return S_OK;
}

HResult TableDispatch::ids_of_names(std::span<const std::string_view> names, std::uint32_t,
                                    std::span<DispId> ids) {
    return table_.ids_of_names(names, ids);
}

HResult TableDispatch::invoke(DispId member, std::uint16_t kind, const DispParams &params,
                              Variant *result, std::uint32_t *arg_error) {
    return table_.invoke(member, kind, params, result, arg_error);
}

}  // namespace com
