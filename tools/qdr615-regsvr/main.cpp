// qdr615-regsvr [-u] MODULE: runs a component module's self-registration (or removal).
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "com/module_exports.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: qdr615-regsvr [-u] MODULE\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    bool unregister = false;
    const char *module_arg = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0 && !unregister && !module_arg)
            unregister = true;
        else if (!module_arg && argv[i][0] != '-')
            module_arg = argv[i];
        else
            return usage();
    }
    if (!module_arg)
        return usage();

    // The registry records the module by absolute path; load it from that same path.
    char path[PATH_MAX];
    if (!::realpath(module_arg, path)) {
        std::fprintf(stderr, "qdr615-regsvr: %s: %s\n", module_arg, std::strerror(errno));
        return 1;
    }
    void *module = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "qdr615-regsvr: cannot load %s: %s\n", path, ::dlerror());
        return 1;
    }
    const char *entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto run = reinterpret_cast<com::RegisterServerFn>(::dlsym(module, entry));
    if (!run) {
        std::fprintf(stderr, "qdr615-regsvr: %s has no %s\n", path, entry);
        return 1;
    }
    const com::HResult hr = run();
    if (hr != com::S_OK) {
        std::fprintf(stderr, "qdr615-regsvr: %s in %s failed: 0x%08X\n", entry, path,
                     static_cast<unsigned>(hr));
        return 1;
    }
    std::printf("%s in %s succeeded.\n", entry, path);
    return 0;
}
