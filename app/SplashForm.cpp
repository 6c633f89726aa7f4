#include "SplashForm.h"

#include <QGuiApplication>
#include <QScreen>

#include "BitmapRegion.h"

namespace qdr615app {

TSplashScreen *SplashScreen = nullptr;

TSplashScreen::TSplashScreen(QWidget *owner) : QDialog(owner, Qt::FramelessWindowHint) {
    setObjectName("SplashScreen");
    setWindowTitle("SplashScreen");
    imgSplash = new vcl::TImage(this);
    imgSplash->SetPicture(QImage(":/pictures/splash.bmp"), true);
    imgSplash->OnClick = [this] { imgSplashClick(); };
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
    close();
}

void TSplashScreen::ShowModal() {
    exec();
}

void TSplashScreen::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Mapping a window again keeps its old stacking place, under the main window created after
    // it; the About box must come on top.
    raise();
}

void TSplashScreen::setVisible(bool visible) {
    if (visible && !isVisible()) {
        FormShow();
        // Centred the first time only; the About box comes back where the splash was.
        if (!FPlaced) {
            FPlaced = true;
            if (const QScreen *screen = QGuiApplication::primaryScreen()) {
                QRect place(QPoint(), size());
                place.moveCenter(screen->availableGeometry().center());
                move(place.topLeft());
            }
        }
    }
    QDialog::setVisible(visible);
}

}  // namespace qdr615app
