// The built control module, loaded as a host loads it, and a fresh per-user
// registry for each test.
#pragma once

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "com/module_exports.h"
#include "com/registry.h"

namespace module_test {

// Sets XDG_DATA_HOME to a new empty folder (and no system folder) for the test's life.
class FreshRegistry {
public:
    FreshRegistry() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qdr615-registry-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            root_ = pattern;
        }
        ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
        // No system-wide registration of this machine takes part.
        ::setenv("XDG_DATA_DIRS", (root_ / "no-system").c_str(), 1);
    }
    ~FreshRegistry() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    FreshRegistry(const FreshRegistry &) = delete;
    FreshRegistry &operator=(const FreshRegistry &) = delete;

    const std::filesystem::path &root() const { return root_; }
    com::Registry registry() const { return com::Registry::per_user(); }

private:
    std::filesystem::path root_;
};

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
