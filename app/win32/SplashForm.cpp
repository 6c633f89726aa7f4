/*
 * Builds the splash form from the program's splash picture and clips its window to the region
 * BitmapToRegion derives from that picture. Before each showing, it sizes the window to the
 * picture. ShowSplash only shows the form, while ShowModal runs its own message loop until the
 * form is closed; a click on the picture closes it.
 */
#include "SplashForm.h"

#include "win32/BitmapRegion.h"

#include <vector>

namespace qdr615app {

TSplashScreen *SplashScreen = nullptr;

namespace {
// Gathers only windows that are both visible and enabled, so the ones re-enabled afterwards are
// exactly those this form turned off.
BOOL CALLBACK CollectEnabled(HWND window, LPARAM list) {
    if (IsWindowVisible(window) && IsWindowEnabled(window))
        reinterpret_cast<std::vector<HWND> *>(list)->push_back(window);
    return TRUE;
}
}  // namespace

TSplashScreen::TSplashScreen() : vcl::TBorderlessForm("SplashScreen") {
    SetCaption("SplashScreen");
    imgSplash = new vcl::TImage(this);
    vcl::SetPlace(imgSplash, 0, 0);
    imgSplash->SetPicture(vcl::ProgramPicture("splash"), true);
    imgSplash->OnClick = [this] { imgSplashClick(); };
    FormCreate();
}

void TSplashScreen::FormCreate() {
    // Once set, the window owns the region.
    SetWindowRgn(Handle(), BitmapToRegion(imgSplash->Picture()), TRUE);
}

void TSplashScreen::FormShow() {
    const RECT picture = imgSplash->Bounds();
    SetWindowPos(Handle(), nullptr, 0, 0, picture.right - picture.left,
                 picture.bottom - picture.top, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

void TSplashScreen::imgSplashClick() {
    Close();
}

void TSplashScreen::ShowSplash() {
    FormShow();
    Show();
}

void TSplashScreen::ShowModal() {
    // Every other window of the thread is disabled meanwhile.
    std::vector<HWND> disabled;
    EnumThreadWindows(GetCurrentThreadId(), CollectEnabled, reinterpret_cast<LPARAM>(&disabled));
    for (HWND window : disabled)
        if (window != Handle())
            EnableWindow(window, FALSE);
    FormShow();
    Show();
    SetForegroundWindow(Handle());
    MSG message;
    // Pumps the thread's messages until Closed() holds. A negative GetMessageW result also leaves
    // the loop, so the other windows are re-enabled either way.
    while (!Closed()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam));  // the program is ending
            break;
        }
        if (got < 0)
            break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    for (HWND window : disabled)
        if (window != Handle())
            EnableWindow(window, TRUE);
    Hide();
}

}  // namespace qdr615app
