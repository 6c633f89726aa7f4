#include "Startup.h"

#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>

#include "ScopeForm.h"
#include "SplashForm.h"

namespace qdr615app {

namespace {

// Raised buttons, sunken boxes and the button-face grey the forms were laid out for.
void UseClassicLook(QApplication &app) {
    if (QStyle *style = QStyleFactory::create("Windows"))
        QApplication::setStyle(style);
    QPalette palette = QApplication::style()->standardPalette();
    const QColor face(0xD4, 0xD0, 0xC8);
    palette.setColor(QPalette::Window, face);
    palette.setColor(QPalette::Button, face);
    app.setPalette(palette);
}

}  // namespace

int RunProgram(QApplication &app, const ControlSetup &setupControl) {
    UseClassicLook(app);
    // The toolkit's application object already exists: it has to precede every window.
    SplashScreen = new TSplashScreen();
    SplashScreen->show();
    // No message loop runs yet: let the window system map the splash and paint it now.
    SplashScreen->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QThread::msleep(2000);
    // The program's title: the name the desktop shows for its windows in the task list. (A
    // display name would be appended to every window caption by the toolkit instead.)
    QCoreApplication::setApplicationName("QDR615");

    std::unique_ptr<TfrmMain> frmMain;
    try {
        frmMain = std::make_unique<TfrmMain>(setupControl);
    } catch (...) {
        delete std::exchange(SplashScreen, nullptr);
        throw;
    }
    SplashScreen->hide();
    frmMain->show();
    const int exitCode = app.exec();
    delete std::exchange(SplashScreen, nullptr);
    return exitCode;
}

}  // namespace qdr615app
