// The splash form: one picture in a borderless window shaped by the picture's key colour. It
// covers the start-up and serves again, modally, as the About box.
#pragma once

#include <QDialog>

#include "vcl/image.h"

namespace qdr615app {

class TSplashScreen : public QDialog {
public:
    explicit TSplashScreen(QWidget *owner = nullptr);

    vcl::TImage *imgSplash;

    // Shown modally; returns when the picture has been clicked.
    void ShowModal();

    void FormCreate();
    void FormShow();
    void imgSplashClick();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool FPlaced = false;
};

// The program's one splash form, alive from start-up until the message loop has ended.
extern TSplashScreen *SplashScreen;

}  // namespace qdr615app
