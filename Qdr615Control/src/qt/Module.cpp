// The control module's exports: self-registration, class objects, the unload
// test, the embedded type library, and the version information.
#include "CQdr615PropPage.h"
#include "Qdr615CtrlObject.h"
#include "Qdr615Resources.h"
#include "Qdr615TypeLib.h"
#include "qdr615control/automation_guids.h"
#include "com/module_exports.h"
#include "com/registry.h"
#include "com/type_library_object.h"

using namespace qdr615::guids;

namespace {

// One factory per class, made when the module loads, gone when it unloads.
const com::Ref<com::ClassFactory> g_control_factory =
    com::make_object<activex::ControlFactory<Qdr615CtrlObject>>();
const com::Ref<com::ClassFactory> g_page_factory =
    com::make_object<activex::ControlFactory<CQdr615PropPage>>();

std::string OwnPath() {
    return com::module_path_of(reinterpret_cast<const void *>(&DllRegisterServer));
}

}  // namespace

extern "C" com::HResult DllGetClassObject(const com::Guid *clsid, const com::Guid *iid,
                                          void **out) {
    if (!out) {
        return com::E_POINTER;
    }
    *out = nullptr;
    if (!clsid || !iid) {
        return com::E_POINTER;
    }
    if (*clsid == CLSID_Qdr615Control) {
        return g_control_factory->query_interface(*iid, out);
    }
    if (*clsid == CLSID_Qdr615PropPage) {
        return g_page_factory->query_interface(*iid, out);
    }
    return com::CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" com::HResult DllCanUnloadNow() {
    return com::ModuleCount::can_unload() ? com::S_OK : com::S_FALSE;
}

// The type library first: when it cannot be registered, no class is.
extern "C" com::HResult DllRegisterServer() {
    com::Registry registry = com::Registry::for_registration();
    const std::string path = OwnPath();
    if (path.empty() || com::failed(registry.register_type_library(
                            {LIBID_Qdr615ControlLib, qdr615::automation::kTypeLibrary.major,
                             qdr615::automation::kTypeLibrary.minor, path,
                             std::string(qdr615::automation::kTypeLibrary.name)}))) {
        return com::SELFREG_E_TYPELIB;
    }
    const com::ClassEntry control{CLSID_Qdr615Control, path,
                                  "Apartment",         kQdr615MiscStatus,
                                  IDB_QDR615,          LoadResString(IDS_QDR615).toStdString()};
    const com::ClassEntry page{
        CLSID_Qdr615PropPage, path, "Apartment", 0, 0, LoadResString(IDS_QDR615_PPG).toStdString()};
    if (com::failed(registry.register_class(control, qdr615::automation::kCtrlProgId)) ||
        com::failed(registry.register_class(page, qdr615::automation::kPropPageProgId))) {
        return com::SELFREG_E_CLASS;
    }
    return com::S_OK;
}

// The type library first: when it cannot be removed, the classes stay.
extern "C" com::HResult DllUnregisterServer() {
    com::Registry registry = com::Registry::for_registration();
    if (com::failed(registry.unregister_type_library(LIBID_Qdr615ControlLib,
                                                     qdr615::automation::kTypeLibrary.major,
                                                     qdr615::automation::kTypeLibrary.minor))) {
        return com::SELFREG_E_TYPELIB;
    }
    const com::HResult control = registry.unregister_class(CLSID_Qdr615Control);
    const com::HResult page = registry.unregister_class(CLSID_Qdr615PropPage);
    return com::failed(control) || com::failed(page) ? com::SELFREG_E_CLASS : com::S_OK;
}

extern "C" com::HResult DllGetTypeLibrary(const com::Guid *libid, const com::Guid *iid,
                                          void **out) {
    return com::serve_type_library(libid, iid, out, Qdr615TypeLibrary());
}

// The version resource as text ("Name: value" lines), for people and tools on
// a system without version resources: qdr615-host --version-of MODULE.
extern "C" COM_MODULE_EXPORT const char *qdr615_control_version() {
    return Qdr615VersionText();
}
