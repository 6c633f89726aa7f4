#include "module_loader.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace com {

void *load_module(const std::string &absolute_path) {
    if (absolute_path.empty() || absolute_path.front() != '/')
        return nullptr;
    static std::mutex mutex;
    static std::map<std::string, void *> loaded;
    std::lock_guard lock(mutex);
    auto it = loaded.find(absolute_path);
    if (it != loaded.end())
        return it->second;
    void *handle = ::dlopen(absolute_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle)
        loaded.emplace(absolute_path, handle);
    return handle;
}

}  // namespace com
