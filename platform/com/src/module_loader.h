// Loads component modules by absolute path, once per process.
#pragma once

#include <string>

namespace com {

// The handle of the loaded module, or null. Modules stay loaded: objects and type
// information handed out by them may outlive every reference the loader knows about.
void *load_module(const std::string &absolute_path);

}  // namespace com
