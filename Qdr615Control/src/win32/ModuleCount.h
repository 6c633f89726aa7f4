// The module's count of live objects and factory locks: DllCanUnloadNow says
// yes only at zero. Objects are made and released on their apartment's
// thread, but several apartments may share the module, hence atomic.
#pragma once

#include <windows.h>

namespace qdr615win {

void ModuleAddRef();
void ModuleRelease();
bool ModuleInUse();
HMODULE ModuleHandle();

// Counts the module as in use for its own life.
class ModuleUse {
public:
    ModuleUse() { ModuleAddRef(); }
    ~ModuleUse() { ModuleRelease(); }
    ModuleUse(const ModuleUse &) { ModuleAddRef(); }
    ModuleUse &operator=(const ModuleUse &) = default;
};

}  // namespace qdr615win
