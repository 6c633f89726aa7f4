/*
 * Builds immutable type libraries from descriptions and answers member lookups on their types.
 * TypeLibrary::build accepts a description only when type names and guids are distinct, each type
 * uses its dispatch ids consistently, and every implemented name is a type in the library;
 * otherwise it returns null. The TypeInfo objects the library hands out share ownership of it, so
 * they stay valid after the caller drops the library pointer. TypeInfo::implemented resolves names
 * through that library. Name lookups use same_name, while id lookups compare exactly.
 */
#include "com/type_info.h"

#include <algorithm>
#include <map>
#include <set>

#include "names.h"

namespace com {
namespace {

// Rejects a type in which two properties share an id, a function reuses a property's id, two
// functions with different names share an id, or two functions share both id and kind. For
// example, a get and a put named Item with id 5 pass, but a function Count with id 5 beside them
// fails.
bool unique_members(const TypeDesc &type) {
    // A DISPID names one member: a property, a method, or the get/put pair of an indexed
    // property (same name, different kinds).
    std::map<DispId, std::string> owner;
    for (const PropertyDesc &p : type.properties) {
        if (!owner.emplace(p.id, p.name).second)
            return false;
    }
    std::set<std::pair<DispId, std::uint16_t>> functions;
    for (const FunctionDesc &f : type.functions) {
        const bool is_property = std::any_of(type.properties.begin(), type.properties.end(),
                                             [&](const PropertyDesc &p) { return p.id == f.id; });
        auto [it, fresh] = owner.emplace(f.id, f.name);
        if (is_property || (!fresh && it->second != f.name) ||
            !functions.insert({f.id, f.kind}).second)
            return false;
    }
    return true;
}

}  // namespace

// Properties are searched before functions, and the first name match wins; for a get/put pair
// either match gives the same id.
std::optional<DispId> TypeInfo::id_of(std::string_view name) const {
    for (const PropertyDesc &p : desc_->properties) {
        if (same_name(p.name, name))
            return p.id;
    }
    for (const FunctionDesc &f : desc_->functions) {
        if (same_name(f.name, name))
            return f.id;
    }
    return std::nullopt;
}

const PropertyDesc *TypeInfo::property(DispId id) const {
    auto it = std::find_if(desc_->properties.begin(), desc_->properties.end(),
                           [id](const PropertyDesc &p) { return p.id == id; });
    return it == desc_->properties.end() ? nullptr : &*it;
}

// kind tells apart functions that share an id, such as the get and put of an indexed property.
const FunctionDesc *TypeInfo::function(DispId id, std::uint16_t kind) const {
    auto it = std::find_if(desc_->functions.begin(), desc_->functions.end(),
                           [&](const FunctionDesc &f) { return f.id == id && f.kind == kind; });
    return it == desc_->functions.end() ? nullptr : &*it;
}

// Returns the member name followed by its named parameters; a property contributes its name alone.
// For a shared id, the first function found supplies the list. The result is empty for an unknown
// id.
std::vector<std::string> TypeInfo::names(DispId id) const {
    if (const PropertyDesc *p = property(id))
        return {p->name};
    for (const FunctionDesc &f : desc_->functions) {
        if (f.id != id)
            continue;
        std::vector<std::string> out{f.name};
        for (const ParamDesc &param : f.params) {
            if (!param.name.empty())
                out.push_back(param.name);
        }
        return out;
    }
    return {};
}

// Takes the first implemented entry whose flags equal flags exactly; a value with extra or missing
// bits does not match.
std::shared_ptr<const TypeInfo> TypeInfo::implemented(std::uint16_t flags) const {
    for (const ImplementedDesc &impl : desc_->implemented) {
        if (impl.flags == flags)
            return library_->type_info_of(std::string_view(impl.name));
    }
    return nullptr;
}

// Every check runs before any TypeLibrary exists, so a null result means nothing was built.
std::shared_ptr<const TypeLibrary> TypeLibrary::build(TypeLibraryDesc desc) {
    std::set<std::string> names;
    std::set<Guid> guids;
    for (const TypeDesc &type : desc.types) {
        if (!names.insert(type.name).second || !guids.insert(type.guid).second ||
            !unique_members(type))
            return nullptr;
    }
    for (const TypeDesc &type : desc.types) {
        for (const ImplementedDesc &impl : type.implemented) {
            if (!names.count(impl.name))
                return nullptr;
        }
    }
    // shared_from_this in type_info relies on the library being owned by a shared_ptr, which this
    // line sets up.
    return std::shared_ptr<const TypeLibrary>(new TypeLibrary(std::move(desc)));
}

std::shared_ptr<const TypeInfo> TypeLibrary::type_info(std::size_t index) const {
    if (index >= desc_.types.size())
        return nullptr;
    // Aliasing: the info shares ownership of its library.
    auto holder = std::make_shared<std::pair<std::shared_ptr<const TypeLibrary>, TypeInfo>>(
        shared_from_this(), TypeInfo(this, &desc_.types[index]));
    // The result points at the TypeInfo but keeps the whole pair alive, and with it the library
    // that owns desc_.
    return std::shared_ptr<const TypeInfo>(holder, &holder->second);
}

// Returns the first type with this guid; build has already made guids distinct.
std::shared_ptr<const TypeInfo> TypeLibrary::type_info_of(const Guid &guid) const {
    for (std::size_t i = 0; i < desc_.types.size(); ++i) {
        if (desc_.types[i].guid == guid)
            return type_info(i);
    }
    return nullptr;
}

std::shared_ptr<const TypeInfo> TypeLibrary::type_info_of(std::string_view name) const {
    for (std::size_t i = 0; i < desc_.types.size(); ++i) {
        if (same_name(desc_.types[i].name, name))
            return type_info(i);
    }
    return nullptr;
}

}  // namespace com
