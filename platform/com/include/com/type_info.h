// Type information: a type library described as data, and what a host can ask of it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/dispatch.h"
#include "com/guid.h"
#include "com/variant.h"

namespace com {

// Flag values as type libraries carry them.
inline constexpr std::uint16_t LIBFLAG_FCONTROL = 0x2;
inline constexpr std::uint16_t TYPEFLAG_FCANCREATE = 0x2;
inline constexpr std::uint16_t TYPEFLAG_FCONTROL = 0x20;
inline constexpr std::uint16_t TYPEFLAG_FDISPATCHABLE = 0x1000;
inline constexpr std::uint16_t IMPLTYPEFLAG_FDEFAULT = 0x1;
inline constexpr std::uint16_t IMPLTYPEFLAG_FSOURCE = 0x2;

struct ParamDesc {
    std::string name;  // empty for the unnamed value of a property put
    VarType type = VT_EMPTY;
};

// A property of a dispinterface (read and write).
struct PropertyDesc {
    DispId id = 0;
    std::string name;
    VarType type = VT_EMPTY;
    std::string help;
    std::uint32_t help_context = 0;
};

// A function of a dispinterface: a method, or one half of an indexed property.
struct FunctionDesc {
    DispId id = 0;
    std::string name;
    std::uint16_t kind = DISPATCH_METHOD;  // one InvokeKind
    VarType result = VT_VOID;
    std::vector<ParamDesc> params;
    std::string help;
    std::uint32_t help_context = 0;
};

struct ImplementedDesc {
    std::string name;  // a dispinterface of the same library
    std::uint16_t flags = 0;
};

enum class TypeKind { dispatch, coclass };

struct TypeDesc {
    TypeKind kind = TypeKind::dispatch;
    std::string name;
    Guid guid;
    std::uint16_t flags = 0;
    std::string help;
    std::uint32_t help_context = 0;
    std::vector<PropertyDesc> properties;      // dispinterface, declared order
    std::vector<FunctionDesc> functions;       // dispinterface, declared order
    std::vector<ImplementedDesc> implemented;  // coclass
};

struct TypeLibraryDesc {
    std::string name;
    Guid guid;
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint32_t locale = 0;
    std::uint16_t flags = 0;
    std::string help;
    std::string help_file;
    std::uint32_t help_context = 0;
    std::vector<TypeDesc> types;  // declared order
};

class TypeLibrary;

// One type description of a library; lives as long as its library.
class TypeInfo {
public:
    const TypeDesc &desc() const { return *desc_; }
    const TypeLibrary &library() const { return *library_; }

    // Name lookup without regard to case, over properties and functions.
    std::optional<DispId> id_of(std::string_view name) const;
    const PropertyDesc *property(DispId id) const;
    // The function with this DISPID and kind (an indexed property has a get and a put).
    const FunctionDesc *function(DispId id, std::uint16_t kind) const;
    // Member name followed by parameter names, as hosts list them; empty if unknown.
    std::vector<std::string> names(DispId id) const;
    // For a coclass: the implemented interface carrying exactly `flags`.
    std::shared_ptr<const TypeInfo> implemented(std::uint16_t flags) const;

private:
    friend class TypeLibrary;
    TypeInfo(const TypeLibrary *library, const TypeDesc *desc) : library_(library), desc_(desc) {}
    const TypeLibrary *library_;
    const TypeDesc *desc_;
};

class TypeLibrary : public std::enable_shared_from_this<TypeLibrary> {
public:
    // Fails (null) when names, guids or DISPIDs of one type repeat, or a coclass names an
    // interface the library does not hold.
    static std::shared_ptr<const TypeLibrary> build(TypeLibraryDesc desc);

    const TypeLibraryDesc &desc() const { return desc_; }
    std::size_t count() const { return desc_.types.size(); }
    // The returned info keeps the library alive.
    std::shared_ptr<const TypeInfo> type_info(std::size_t index) const;
    std::shared_ptr<const TypeInfo> type_info_of(const Guid &guid) const;
    std::shared_ptr<const TypeInfo> type_info_of(std::string_view name) const;

private:
    explicit TypeLibrary(TypeLibraryDesc desc) : desc_(std::move(desc)) {}
    TypeLibraryDesc desc_;
};

}  // namespace com
