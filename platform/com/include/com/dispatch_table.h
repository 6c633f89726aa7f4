// A dispatch implementation driven by a table of members, for controls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/type_info.h"

namespace com {

// Arguments handed to an accessor: already converted to the declared types, in natural
// order (first parameter first; for an indexed property, the index values).
using Args = std::span<const Variant>;
// Property get or method. `result` is converted to the declared type afterwards.
using GetFn = std::function<HResult(Args args, Variant &result)>;
using PutFn = std::function<HResult(Args index, const Variant &value)>;

struct Member {
    enum class Kind { method, property };

    std::string name;
    DispId id = 0;
    Kind kind = Kind::property;
    // Property type, or a method's result (VT_VOID for none).
    VarType type = VT_VOID;
    // Index parameters of a property, or a method's parameters.
    std::vector<ParamDesc> params;
    GetFn get;  // property get, or the method body
    PutFn put;  // property put; empty for a read-only property
};

// Member lookup and Invoke semantics. Every refusal happens before any accessor runs:
//   no such DISPID, or a kind the member does not have    DISP_E_MEMBERNOTFOUND
//   named arguments other than a put's DISPID_PROPERTYPUT  DISP_E_NONAMEDARGS
//   a put without its DISPID_PROPERTYPUT value             DISP_E_PARAMNOTOPTIONAL
//   wrong number of arguments                              DISP_E_BADPARAMCOUNT
//   an argument that does not convert                      DISP_E_TYPEMISMATCH / DISP_E_OVERFLOW
// A property answers DISPATCH_PROPERTYGET (alone or with DISPATCH_METHOD) and
// DISPATCH_PROPERTYPUT; a method answers DISPATCH_METHOD (alone or with PROPERTYGET).
class DispatchTable {
public:
    DispatchTable() = default;
    explicit DispatchTable(std::vector<Member> members) : members_(std::move(members)) {}

    DispatchTable &add(Member member);
    DispatchTable &add_property(std::string name, DispId id, VarType type, GetFn get, PutFn put);
    DispatchTable &add_indexed_property(std::string name, DispId id, VarType type, ParamDesc index,
                                        GetFn get, PutFn put);
    DispatchTable &add_method(std::string name, DispId id, VarType result, GetFn body,
                              std::vector<ParamDesc> params = {});

    // Gives the member of DISPID `id` its accessors (a method's body is its `get`); false, and
    // nothing changes, when the table has no such member. For a table whose members come from
    // a description of the interface, without accessors: such a member refuses every call.
    bool attach(DispId id, GetFn get, PutFn put = nullptr);

    const Member *find(DispId id) const;
    const Member *find(std::string_view name) const;  // without regard to case
    const std::vector<Member> &members() const { return members_; }

    HResult ids_of_names(std::span<const std::string_view> names, std::span<DispId> ids) const;
    HResult invoke(DispId id, std::uint16_t kind, const DispParams &params, Variant *result,
                   std::uint32_t *arg_error) const;

private:
    std::vector<Member> members_;
};

// A ready Dispatch object over a table, with optional type information (count 1 when given).
class TableDispatch : public Object<Dispatch> {
public:
    // A control whose accessors capture `this` fills table() in its own constructor.
    explicit TableDispatch(DispatchTable table = {}, std::shared_ptr<const TypeInfo> info = nullptr)
        : table_(std::move(table)), info_(std::move(info)) {}

    HResult type_info_count(std::uint32_t &count) override;
    HResult type_info(std::uint32_t index, std::uint32_t locale,
                      std::shared_ptr<const TypeInfo> &out) override;
    HResult ids_of_names(std::span<const std::string_view> names, std::uint32_t locale,
                         std::span<DispId> ids) override;
    HResult invoke(DispId member, std::uint16_t kind, const DispParams &params, Variant *result,
                   std::uint32_t *arg_error) override;

    DispatchTable &table() { return table_; }
    const DispatchTable &table() const { return table_; }
    void set_type_info(std::shared_ptr<const TypeInfo> info) { info_ = std::move(info); }

protected:
    DispatchTable table_;
    std::shared_ptr<const TypeInfo> info_;
};

}  // namespace com
