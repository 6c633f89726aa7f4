// The built control module, loaded as a host loads it.
#pragma once

#include <dlfcn.h>

#include "com/module_exports.h"

namespace module_test {

// The module's exports, looked up by name in the built file.
struct Module {
    Module() {
        handle = ::dlopen(QDR615_CONTROL_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (handle) {
            register_server = Find<com::RegisterServerFn>("DllRegisterServer");
            unregister_server = Find<com::RegisterServerFn>("DllUnregisterServer");
            get_class_object = Find<com::GetClassObjectFn>("DllGetClassObject");
            can_unload_now = Find<com::CanUnloadNowFn>("DllCanUnloadNow");
            version = Find<const char *(*)()>("qdr615_control_version");
        }
    }
    // Modules stay loaded for the life of the process, as the component layer keeps them.

    template <class Fn>
    Fn Find(const char *name) const {
        return reinterpret_cast<Fn>(::dlsym(handle, name));
    }
    bool ok() const {
        return handle && register_server && unregister_server && get_class_object &&
               can_unload_now && version;
    }

    void *handle = nullptr;
    com::RegisterServerFn register_server = nullptr;
    com::RegisterServerFn unregister_server = nullptr;
    com::GetClassObjectFn get_class_object = nullptr;
    com::CanUnloadNowFn can_unload_now = nullptr;
    const char *(*version)() = nullptr;
};

}  // namespace module_test
