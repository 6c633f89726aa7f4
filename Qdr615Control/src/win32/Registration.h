// Self-registration of the module on Windows: the type library embedded as
// resource 1, then the control class and its property page class, under the
// machine's classes (HKEY_CLASSES_ROOT) or the user's own
// (HKEY_CURRENT_USER\Software\Classes, for a user who is not an administrator).
#pragma once

#include <windows.h>

namespace qdr615win {

enum class RegistrationScope { machine, user };

// SELFREG_E_TYPELIB when the type library cannot be registered (then no class
// is), SELFREG_E_CLASS when a class cannot, S_OK otherwise.
HRESULT RegisterServer(HMODULE module, RegistrationScope scope);

// Removes what RegisterServer wrote. SELFREG_E_TYPELIB when the type library's
// registration cannot be removed (the classes then stay), SELFREG_E_CLASS when
// a class's cannot, S_OK otherwise.
HRESULT UnregisterServer(HMODULE module, RegistrationScope scope);

}  // namespace qdr615win
