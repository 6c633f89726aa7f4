// A tiny component module: serves Gadget through the standard exports and registers itself
// the way a control module does (type library first, then the class).
#include "com/module_exports.h"
#include "com/type_library_object.h"
#include "test_component.h"

namespace {

com::ClassFactory &factory() {
    // One factory for the module's lifetime, created on its first request. Callers get it by
    // reference and query it for the interface they need.
    static const com::Ref<com::ClassFactory> instance =
        com::make_object<com::FactoryOf<com_test::Gadget>>();
    return *instance;
}

std::string own_path() {
    // The address of an exported function of this module lets module_path_of find the file it was
    // loaded from. Both registrations record that path.
    return com::module_path_of(reinterpret_cast<const void *>(&DllRegisterServer));
}

}  // namespace

extern "C" com::HResult DllGetClassObject(const com::Guid *clsid, const com::Guid *iid,
                                          void **out) {
    if (!out)
        return com::E_POINTER;
    *out = nullptr;
    if (!clsid || !iid)
        return com::E_POINTER;
    if (*clsid != com_test::kClsid)
        return com::CLASS_E_CLASSNOTAVAILABLE;
    return factory().query_interface(*iid, out);
}

extern "C" com::HResult DllCanUnloadNow() {
    // Answers S_FALSE while ModuleCount says the module is still needed.
    return com::ModuleCount::can_unload() ? com::S_OK : com::S_FALSE;
}

extern "C" com::HResult DllRegisterServer() {
    com::Registry registry = com::Registry::for_registration();
    const std::string path = own_path();
    // The type library is registered before the class, and each step's failure maps to its own
    // SELFREG code.
    if (com::failed(registry.register_type_library({com_test::kLibId, 1, 0, path, "GadgetLib"})))
        return com::SELFREG_E_TYPELIB;
    if (com::failed(registry.register_class(
            {com_test::kClsid, path, "Apartment", 0x20191, 1, "Gadget"}, com_test::kProgId)))
        return com::SELFREG_E_CLASS;
    return com::S_OK;
}

extern "C" com::HResult DllUnregisterServer() {
    com::Registry registry = com::Registry::for_registration();
    // Unregistration keeps the same order as registration: type library first, then the class.
    if (com::failed(registry.unregister_type_library(com_test::kLibId, 1, 0)))
        return com::SELFREG_E_TYPELIB;
    if (com::failed(registry.unregister_class(com_test::kClsid)))
        return com::SELFREG_E_CLASS;
    return com::S_OK;
}

extern "C" com::HResult DllGetTypeLibrary(const com::Guid *libid, const com::Guid *iid,
                                          void **out) {
    return com::serve_type_library(libid, iid, out, com_test::gadget_type_library());
}
