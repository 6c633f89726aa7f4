/*
 * Creates objects and loads type libraries through the registry. The registry entry for an id
 * names a module path, load_module opens that module, and one of its exported entry points hands
 * out a class factory or a library. Each public function clears its out value first, so every
 * failure leaves it null or empty.
 */
#include "com/activation.h"

#include <dlfcn.h>

#include "com/class_factory.h"
#include "com/module_exports.h"
#include "com/type_info.h"
#include "module_loader.h"

namespace com {
namespace {

// The result of dlsym cast to the entry point's type; null when the module has no such export.
template <class Fn>
Fn export_of(void *module, const char *name) {
    return reinterpret_cast<Fn>(::dlsym(module, name));
}

}  // namespace

HResult create_instance(const Registry &registry, const Guid &clsid, const Guid &iid, void **out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    const std::optional<ClassEntry> entry = registry.find_class(clsid);
    if (!entry)
        return REGDB_E_CLASSNOTREG;
    // A relative module path fails here too, because load_module takes absolute paths only.
    void *module = load_module(entry->module_path);
    if (!module)
        return CO_E_DLLNOTFOUND;
    auto get_class_object = export_of<GetClassObjectFn>(module, "DllGetClassObject");
    if (!get_class_object)
        return CO_E_ERRORINDLL;
    Ref<ClassFactory> factory;
    HResult hr = get_class_object(&clsid, &ClassFactory::iid, factory.put_void());
    if (failed(hr))
        return hr;
    // A module that reports success but hands back no factory yields E_FAIL instead of a call
    // through null.
    if (!factory)
        return E_FAIL;
    // The factory's own reference is released when `factory` leaves scope, after the instance is
    // made.
    return factory->create_instance(nullptr, iid, out);
}

HResult create_instance(const Registry &registry, std::string_view progid, const Guid &iid,
                        void **out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    const std::optional<Guid> clsid = registry.class_of_progid(progid);
    // An unknown programmatic id is CO_E_CLASSSTRING, before any module is loaded.
    if (!clsid)
        return CO_E_CLASSSTRING;
    return create_instance(registry, *clsid, iid, out);
}

HResult load_type_library(const Registry &registry, const Guid &libid, std::uint16_t major,
                          std::uint16_t minor, std::shared_ptr<const TypeLibrary> &out) {
    out.reset();
    const std::optional<TypeLibraryEntry> entry = registry.find_type_library(libid, major, minor);
    // Every failure from here on, whether from the registry, the loader or the module, is reported
    // as TYPE_E_LIBNOTREGISTERED.
    if (!entry)
        return TYPE_E_LIBNOTREGISTERED;
    void *module = load_module(entry->module_path);
    if (!module)
        return TYPE_E_LIBNOTREGISTERED;
    auto get_type_library = export_of<GetTypeLibraryFn>(module, "DllGetTypeLibrary");
    if (!get_type_library)
        return TYPE_E_LIBNOTREGISTERED;
    std::shared_ptr<const TypeLibrary> library;
    if (failed(get_type_library(&libid, &library)) || !library)
        return TYPE_E_LIBNOTREGISTERED;
    // The module must serve exactly the version its registration named.
    if (library->desc().guid != libid || library->desc().major != major ||
        library->desc().minor != minor)
        return TYPE_E_LIBNOTREGISTERED;
    out = std::move(library);
    return S_OK;
}

}  // namespace com
