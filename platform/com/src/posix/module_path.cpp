/*
 * Returns the resolved absolute path of the loaded file that contains the given address, or an
 * empty string when dladdr or realpath fails.
 */
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include "com/module_exports.h"

namespace com {

std::string module_path_of(const void *address_in_module) {
    Dl_info info{};
    if (!::dladdr(address_in_module, &info) || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (!::realpath(info.dli_fname, resolved))
        return {};
    return resolved;
}

}  // namespace com
