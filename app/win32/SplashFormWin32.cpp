/*
 * Shapes and runs the splash form. BitmapToRegion turns the splash picture into a window region by
 * cutting out its magenta pixels, and the constructor installs that region. FormShow resizes the
 * window to the picture. ShowModal disables the thread's other windows while it pumps messages
 * until the form closes.
 */
#include "win32/SplashFormWin32.h"

#include <vector>

namespace qdr615app {

TSplashScreen *SplashScreen = nullptr;

namespace {
BOOL CALLBACK CollectEnabled(HWND window, LPARAM list) {
    if (IsWindowVisible(window) && IsWindowEnabled(window))
        reinterpret_cast<std::vector<HWND> *>(list)->push_back(window);
    return TRUE;
}
}  // namespace

HRGN BitmapToRegion(HBITMAP bitmap) {
    BITMAP info{};
    // A null or unreadable bitmap gives an empty region.
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info))
        return CreateRectRgn(0, 0, 0, 0);
    const int width = info.bmWidth;
    const int height = info.bmHeight;
    // The rows as 24-bit blue, green, red triples, top row first, whatever the bitmap's format.
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    // A negative height asks GetDIBits for a top-down layout, so row y of the buffer is row y of
    // the picture.
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 24;
    format.bmiHeader.biCompression = BI_RGB;
    // DIB rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded to 16.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<BYTE> pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
    HDC dc = GetDC(nullptr);
    const int rows =
        GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    HRGN region = CreateRectRgn(0, 0, width, height);
    // If not every row was read, the full rectangle is kept uncut.
    if (rows != height)
        return region;
    // Removes the one-pixel-high run from left up to, but not including, right on row top.
    auto cut = [region](int left, int top, int right) {
        HRGN run = CreateRectRgn(left, top, right, top + 1);
        CombineRgn(region, region, run, RGN_DIFF);
        DeleteObject(run);  // also when the subtraction failed
    };
    for (int y = 0; y < height; ++y) {
        const BYTE *row = pixels.data() + static_cast<std::ptrdiff_t>(y) * stride;
        // runStart is the first key-colour pixel of the current run, or -1 outside a run; a row of
        // pixels N M M N cuts x from 1 to 3.
        int runStart = -1;
        for (int x = 0; x < width; ++x) {
            const BYTE *pixel = row + 3 * x;
            // The bytes are blue, green, red, so only exact 255, 0, 255 counts as the key colour
            // and near-magenta stays.
            const bool key = pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 255;
            if (key) {
                if (runStart < 0)
                    runStart = x;
            } else if (runStart >= 0) {
                cut(runStart, y, x);
                runStart = -1;
            }
        }
        // A run that reaches the right edge is cut here, since no other pixel ended it.
        if (runStart >= 0)
            cut(runStart, y, width);
    }
    return region;
}

TSplashScreen::TSplashScreen() : vcl::TForm("SplashScreen", vcl::TForm::Border::None) {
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
