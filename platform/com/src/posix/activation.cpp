/*
 * Creates objects and loads type libraries from the modules named in a Registry. create_instance
 * turns a programmatic id into a class id and looks up the class. It then loads the class's
 * module, asks its DllGetClassObject export for a class factory, and has the factory create the
 * object. Each failure after the pointer check stores the module and a reason in a per-thread
 * ActivationFailure, read back through last_activation_failure. load_type_library takes the same
 * route through DllGetTypeLibrary and reports every failure as TYPE_E_LIBNOTREGISTERED without
 * recording a reason.
 */
#include "com/activation.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "com/class_factory.h"
#include "com/module_exports.h"
#include "com/type_info.h"
#include "com/type_library_object.h"
#include "module_loader.h"

namespace com {
namespace {

template <class Fn>
Fn export_of(void *module, const char *name) {
    // Null when the module exports no symbol of that name.
    return reinterpret_cast<Fn>(::dlsym(module, name));
}

ActivationFailure &failure_of_this_thread() {
    // One record per thread, so activations running on different threads do not overwrite each
    // other's reasons.
    thread_local ActivationFailure failure;
    return failure;
}

HResult fail(HResult hr, std::string module_path, std::string reason) {
    failure_of_this_thread() = {std::move(module_path), std::move(reason)};
    return hr;
}

std::string code_text(HResult hr) {
    char text[16];
    // Formats the code as, for example, 0x80004005; sixteen bytes hold "0x", eight digits and the
    // terminator.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

}  // namespace

const ActivationFailure &last_activation_failure() {
    return failure_of_this_thread();
}

HResult create_instance(const Registry &registry, const Guid &clsid, const Guid &iid, void **out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Cleared at the start, so a successful call leaves no stale reason from an earlier failure.
    failure_of_this_thread() = {};
    const std::optional<ClassEntry> entry = registry.find_class(clsid);
    if (!entry)
        return fail(REGDB_E_CLASSNOTREG, {},
                    "the class " + clsid.to_string() + " is not registered");
    std::string reason;
    void *module = load_module(entry->module_path, &reason);
    if (!module)
        return fail(CO_E_DLLNOTFOUND, entry->module_path, reason);
    auto get_class_object = export_of<GetClassObjectFn>(module, "DllGetClassObject");
    if (!get_class_object)
        return fail(CO_E_ERRORINDLL, entry->module_path, "the module has no DllGetClassObject");
    Ref<ClassFactory> factory;
    HResult hr = get_class_object(&clsid, &ClassFactory::iid, factory.put_void());
    // A call that reports success but yields no factory is still treated as a failure, with
    // E_FAIL.
    if (failed(hr) || !factory)
        return fail(failed(hr) ? hr : E_FAIL, entry->module_path,
                    "the module has no class object for it (" + code_text(hr) + ")");
    hr = factory->create_instance(nullptr, iid, out);
    if (failed(hr))
        return fail(hr, entry->module_path, "its class object failed (" + code_text(hr) + ")");
    return hr;
}

HResult create_instance(const Registry &registry, std::string_view progid, const Guid &iid,
                        void **out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    const std::optional<Guid> clsid = registry.class_of_progid(progid);
    if (!clsid)
        return fail(CO_E_CLASSSTRING, {}, "\"" + std::string(progid) + "\" is not registered");
    return create_instance(registry, *clsid, iid, out);
}

HResult load_type_library(const Registry &registry, const Guid &libid, std::uint16_t major,
                          std::uint16_t minor, std::shared_ptr<const TypeLibrary> &out) {
    out.reset();
    const std::optional<TypeLibraryEntry> entry = registry.find_type_library(libid, major, minor);
    if (!entry)
        return TYPE_E_LIBNOTREGISTERED;
    void *module = load_module(entry->module_path);
    if (!module)
        return TYPE_E_LIBNOTREGISTERED;
    auto get_type_library = export_of<GetTypeLibraryFn>(module, "DllGetTypeLibrary");
    if (!get_type_library)
        return TYPE_E_LIBNOTREGISTERED;
    Ref<TypeLibraryObject> served;
    if (failed(get_type_library(&libid, &TypeLibraryObject::iid, served.put_void())) || !served)
        return TYPE_E_LIBNOTREGISTERED;
    // The library must also match the registered libid and version exactly; a module serving
    // another version counts as unregistered.
    std::shared_ptr<const TypeLibrary> library = served->library();
    if (!library)
        return TYPE_E_LIBNOTREGISTERED;
    // The module must serve exactly the version its registration named.
    if (library->desc().guid != libid || library->desc().major != major ||
        library->desc().minor != minor)
        return TYPE_E_LIBNOTREGISTERED;
    out = std::move(library);
    return S_OK;
}

}  // namespace com
