/*
 * The borderless splash form: its picture gives the window both its shape and its size, and a
 * click on the picture closes it.
 */
#include "SplashForm.h"

#include "qt/BitmapRegion.h"

namespace qdr615app {

// Set and cleared by the start-up sequence; null outside that span.
TSplashScreen *SplashScreen = nullptr;

TSplashScreen::TSplashScreen() : vcl::TBorderlessForm("SplashScreen") {
    SetCaption("SplashScreen");
    imgSplash = new vcl::TImage(this);
    imgSplash->SetPicture(QImage(":/pictures/splash.bmp"), true);
    imgSplash->OnClick = [this] { imgSplashClick(); };
    OnShow = [this] { FormShow(); };
    // Runs last, because the mask is built from the picture loaded above.
    FormCreate();
}

void TSplashScreen::FormCreate() {
    setMask(BitmapToRegion(imgSplash->Picture()));
    update();
}

void TSplashScreen::FormShow() {
    setFixedSize(imgSplash->width(), imgSplash->height());
}

void TSplashScreen::imgSplashClick() {
    Close();
}

void TSplashScreen::ShowSplash() {
    show();
}

void TSplashScreen::ShowModal() {
    exec();
}

}  // namespace qdr615app
