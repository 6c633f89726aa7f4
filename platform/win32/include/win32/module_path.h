// Where a loaded module lives: its full file name, however long.
#pragma once

#include <string>

namespace win32 {

// The module (DLL or program) that holds `address`; nullptr if none does.
void *module_of(const void *address);

// The full path of `module` (nullptr: the program itself); empty when the system cannot tell.
std::wstring module_path(void *module);

}  // namespace win32
