// Exports of Qdr615Control.ocx: class objects, the unload test, and
// self-registration for the machine (regsvr32) or, through DllInstall, for
// the user alone (regsvr32 /n /i:user).
// The interface description first: the system's macros share some of its names.
#include "Guids.h"

#include <windows.h>

#include <olectl.h>

#include <atomic>
#include <cwchar>

#include "Qdr615CtrlObject.h"
#include "ModuleCount.h"
#include "CQdr615PropPage.h"
#include "Registration.h"

namespace qdr615win {
namespace {

HMODULE g_module = nullptr;
std::atomic<long> g_use{0};

}  // namespace

void ModuleAddRef() {
    g_use.fetch_add(1, std::memory_order_relaxed);
}
void ModuleRelease() {
    g_use.fetch_sub(1, std::memory_order_acq_rel);
}
bool ModuleInUse() {
    return g_use.load(std::memory_order_acquire) != 0;
}
HMODULE ModuleHandle() {
    return g_module;
}

}  // namespace qdr615win

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        qdr615win::g_module = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

extern "C" HRESULT __stdcall DllGetClassObject(REFCLSID clsid, REFIID iid, void **out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    if (clsid == qdr615win::kCtrlClsid) {
        return qdr615win::GetControlClassObject(iid, out);
    }
    if (clsid == qdr615win::kPageClsid) {
        return qdr615win::GetPageClassObject(iid, out);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT __stdcall DllCanUnloadNow() {
    return qdr615win::ModuleInUse() ? S_FALSE : S_OK;
}

extern "C" HRESULT __stdcall DllRegisterServer() {
    return qdr615win::RegisterServer(qdr615win::g_module, qdr615win::RegistrationScope::machine);
}

extern "C" HRESULT __stdcall DllUnregisterServer() {
    return qdr615win::UnregisterServer(qdr615win::g_module, qdr615win::RegistrationScope::machine);
}

// "user" registers under the user's own classes; no text, the machine's.
extern "C" HRESULT __stdcall DllInstall(BOOL install, LPCWSTR command_line) {
    qdr615win::RegistrationScope scope = qdr615win::RegistrationScope::machine;
    if (command_line != nullptr && *command_line != L'\0') {
        if (_wcsicmp(command_line, L"user") != 0) {
            return E_INVALIDARG;
        }
        scope = qdr615win::RegistrationScope::user;
    }
    return install ? qdr615win::RegisterServer(qdr615win::g_module, scope)
                   : qdr615win::UnregisterServer(qdr615win::g_module, scope);
}
