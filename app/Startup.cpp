#include "Startup.h"

#include <QThread>

#include "ScopeForm.h"
#include "SplashForm.h"

namespace qdr615app {

int RunProgram(QApplication &app, const ControlFactory &createControl) {
    // The toolkit's application object already exists: it has to precede every window.
    SplashScreen = new TSplashScreen();
    SplashScreen->show();
    // No message loop runs yet: let the window system map the splash and paint it now.
    SplashScreen->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QThread::msleep(2000);
    QGuiApplication::setApplicationDisplayName("QDR615");

    std::unique_ptr<TfrmMain> frmMain;
    try {
        frmMain = std::make_unique<TfrmMain>(createControl());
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
