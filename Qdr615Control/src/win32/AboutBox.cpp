// The control's About box: dialog resource 1 of the module.
#include "ScreenToolkit.h"
#include "win32/module_path.h"

#include <windows.h>

#include "Qdr615ResourceText.h"

namespace {

// Returning TRUE on WM_INITDIALOG lets the dialog set the default focus; OK or Cancel closes it
// with that button's id as the result.
INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

void ShowAboutBox(activex::Window parent) {
    // The module is found from AboutProc's address, so the template comes from this module and not
    // the host's executable.
    DialogBoxParamW(
        static_cast<HMODULE>(win32::module_of(reinterpret_cast<const void *>(&AboutProc))),
        MAKEINTRESOURCEW(IDD_ABOUTBOX_QDR615), parent, AboutProc, 0);
}
