// The entry points every component module (a shared library) exports for the loader and for
// qdr615-regsvr. Implement them in the module; they are looked up by these exact names.
#pragma once

#include <string>

#include "com/guid.h"
#include "com/hresult.h"

#define COM_MODULE_EXPORT __attribute__((visibility("default")))

extern "C" {
// The class object of `clsid` as interface `iid` (normally ClassFactory);
// CLASS_E_CLASSNOTAVAILABLE for a class the module does not hold.
COM_MODULE_EXPORT com::HResult DllGetClassObject(const com::Guid *clsid, const com::Guid *iid,
                                                 void **out);
// S_OK when no object is alive and no factory is locked (ModuleCount::can_unload), else S_FALSE.
COM_MODULE_EXPORT com::HResult DllCanUnloadNow();
COM_MODULE_EXPORT com::HResult DllRegisterServer();
COM_MODULE_EXPORT com::HResult DllUnregisterServer();
// The module's embedded type library `libid` as interface `iid` (normally TypeLibraryObject,
// com/type_library_object.h), holding one reference for the caller; TYPE_E_LIBNOTREGISTERED
// when the module holds no such library. Only modules that register a type library need it.
COM_MODULE_EXPORT com::HResult DllGetTypeLibrary(const com::Guid *libid, const com::Guid *iid,
                                                 void **out);
}

namespace com {

using GetClassObjectFn = HResult (*)(const Guid *, const Guid *, void **);
using CanUnloadNowFn = HResult (*)();
using RegisterServerFn = HResult (*)();
using GetTypeLibraryFn = HResult (*)(const Guid *, const Guid *, void **);

// Absolute, resolved path of the module holding `address_in_module` (pass the address of a
// function of the module); empty when it cannot be found. Self-registration writes this path.
std::string module_path_of(const void *address_in_module);

// Why the file at `path` cannot be loaded as a module, or empty: it must be a regular file
// (opening a FIFO would wait for ever) holding a whole shared library of this machine's word
// size (a file cut short would crash the loader when it touches the missing pages).
std::string module_file_problem(const std::string &path);

}  // namespace com
