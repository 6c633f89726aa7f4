// Creating objects and loading type libraries through the registry.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "com/registry.h"
#include "com/unknown.h"

namespace com {

class TypeLibrary;

// Loads the class's registered module (only from the absolute path its registration wrote,
// RTLD_NOW | RTLD_LOCAL; modules stay loaded for the life of the process), asks its class
// object and creates an instance answering `iid`.
// REGDB_E_CLASSNOTREG when the class is not registered, CO_E_DLLNOTFOUND when the module does
// not load, CO_E_ERRORINDLL when it lacks DllGetClassObject, else the factory's result.
HResult create_instance(const Registry &registry, const Guid &clsid, const Guid &iid, void **out);
// Same, by programmatic id (CO_E_CLASSSTRING when the id is not registered).
HResult create_instance(const Registry &registry, std::string_view progid, const Guid &iid,
                        void **out);

// Why the last create_instance on this thread failed, for people: the module it tried (empty when
// none was named) and the reason in words. Both empty after a success.
struct ActivationFailure {
    std::string module_path;
    std::string reason;
};
const ActivationFailure &last_activation_failure();

template <class T>
Ref<T> create(const Registry &registry, const Guid &clsid, HResult *hr = nullptr) {
    Ref<T> out;
    const HResult result = create_instance(registry, clsid, T::iid, out.put_void());
    if (hr)
        *hr = result;
    return out;
}
template <class T>
Ref<T> create(const Registry &registry, std::string_view progid, HResult *hr = nullptr) {
    Ref<T> out;
    const HResult result = create_instance(registry, progid, T::iid, out.put_void());
    if (hr)
        *hr = result;
    return out;
}

// The registered type library `libid` of exactly that version, from its module.
// TYPE_E_LIBNOTREGISTERED when it is not registered or its module does not serve it.
HResult load_type_library(const Registry &registry, const Guid &libid, std::uint16_t major,
                          std::uint16_t minor, std::shared_ptr<const TypeLibrary> &out);

}  // namespace com
