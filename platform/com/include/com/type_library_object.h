// A type library as a component object: what a module's DllGetTypeLibrary hands out, so that
// only an interface pointer with its own reference crosses the module's C entry point.
#pragma once

#include <memory>

#include "com/object.h"

namespace com {

class TypeLibrary;

inline constexpr Guid IID_TypeLibraryObject{
    0x181A006C, 0x5F05, 0x4D89, {0xB6, 0x6D, 0xCA, 0xC5, 0x5A, 0x85, 0x8F, 0x40}};

class TypeLibraryObject : public Unknown {
public:
    static constexpr const Guid &iid = IID_TypeLibraryObject;

    // The library; it stays valid after the object is released.
    virtual std::shared_ptr<const TypeLibrary> library() const = 0;

protected:
    ~TypeLibraryObject() = default;
};

// The body of a module's DllGetTypeLibrary: `library` as interface `iid` when `libid` names it
// (TYPE_E_LIBNOTREGISTERED otherwise). *out is null on every failure; while the object lives it
// counts in the module, like any object the module made.
HResult serve_type_library(const Guid *libid, const Guid *iid, void **out,
                           const std::shared_ptr<const TypeLibrary> &library);

}  // namespace com
