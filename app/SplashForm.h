// The splash form: one picture in a window without border whose outline is cut by the picture's
// key colour (KeyColour.h). It covers the start-up and serves again, modally, as the About box.
#pragma once

#include "vcl/vcl.h"

namespace qdr615app {

class TSplashScreen : public vcl::TBorderlessForm {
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
};

// The program's one splash form, alive from start-up until the message loop has ended.
extern TSplashScreen *SplashScreen;

}  // namespace qdr615app
