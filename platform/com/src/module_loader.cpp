/*
 * Opens each shared library once per process by absolute path. Handles stay in a mutex-guarded
 * map, and repeat calls return the stored handle.
 */
#include "module_loader.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string_view>

namespace com {

void *load_module(const std::string &absolute_path, std::string *reason) {
    if (absolute_path.empty() || absolute_path.front() != '/') {
        if (reason)
            *reason = "the path is not absolute";
        return nullptr;
    }
    static std::mutex mutex;
    static std::map<std::string, void *> loaded;
    std::lock_guard lock(mutex);
    auto it = loaded.find(absolute_path);
    if (it != loaded.end())
        return it->second;
    // RTLD_NOW resolves every symbol at load time, so a missing symbol fails here. Failed loads
    // are not stored, so a later call tries again.
    void *handle = ::dlopen(absolute_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle) {
        loaded.emplace(absolute_path, handle);
    } else if (reason) {
        const char *error = ::dlerror();
        std::string_view text = error ? error : "unknown error";
        // The path prefix is cut from dlerror's text, leaving only the reason.
        if (text.starts_with(absolute_path + ": "))
            text.remove_prefix(absolute_path.size() + 2);
        *reason = text;
    }
    return handle;
}

}  // namespace com
