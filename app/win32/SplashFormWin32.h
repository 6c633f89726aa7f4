// The splash form on Windows: one picture in a window without border whose outline is cut by the
// picture's key colour (rectangle regions and SetWindowRgn). It covers the start-up and serves
// again, modally, as the About box.
#pragma once

#include <windows.h>

#include "vcl/vcl.h"

namespace qdr615app {

// The outline of a 24-bit picture as a region: the whole rectangle less every run of magenta
// (red 255, green 0, blue 255 exactly) pixels of each row. The caller owns the region.
HRGN BitmapToRegion(HBITMAP bitmap);

class TSplashScreen : public vcl::TForm {
public:
    TSplashScreen();

    vcl::TImage *imgSplash;

    void FormCreate();
    void FormShow();
    void imgSplashClick();

    // Shown without being modal (the start-up).
    void ShowSplash();
    // Shown modally: the program's other windows take no input until the picture is clicked.
    void ShowModal();

private:
    bool modal_ = false;
};

// The program's one splash form, alive from start-up until the message loop has ended.
extern TSplashScreen *SplashScreen;

}  // namespace qdr615app
