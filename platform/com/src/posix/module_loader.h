// Loads component modules by absolute path, once per process.
#pragma once

#include <string>

namespace com {

// The handle of the loaded module, or null. Modules stay loaded: objects and type
// information handed out by them may outlive every reference the loader knows about.
// On failure `reason` (if given) gets the loader's words, without the path it starts with.
void *load_module(const std::string &absolute_path, std::string *reason = nullptr);

}  // namespace com
