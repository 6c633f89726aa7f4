#include "qt/Startup.h"

#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QEventLoop>
#include <QTimer>

#include "qt/ApplicationTitle.h"
#include "qt/FormFont.h"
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
    // Message boxes, tool tips and any other window made later use the forms' font.
    QApplication::setFont(FormFont());
}

}  // namespace

int StartupSequence::Run(QApplication &app, const ControlSetup &setupControl) {
    CreateSplash();
    ShowSplash();
    InitApplication(app);
    RepaintSplash();
    Wait(kSplashTime);
    SetTitle(kTitle);
    std::unique_ptr<TfrmMain> frmMain;
    try {
        frmMain = CreateMainWindow(setupControl);
    } catch (...) {
        FreeSplash();
        throw;
    }
    HideSplash();
    const int exitCode = RunMessageLoop(app, *frmMain);
    frmMain.reset();
    FreeSplash();
    return exitCode;
}

void StartupSequence::CreateSplash() {
    // The toolkit's application object already exists: it has to precede every window.
    SplashScreen = new TSplashScreen();
}

void StartupSequence::ShowSplash() {
    SplashScreen->ShowSplash();
}

void StartupSequence::InitApplication(QApplication &app) {
    UseClassicLook(app);
}

void StartupSequence::RepaintSplash() {
    // No message loop runs yet: let the window system map the splash and paint it now.
    SplashScreen->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void StartupSequence::Wait(std::chrono::milliseconds time) {
    // The splash stays painted: a window manager may expose it again after the first paint, so
    // paint and window-system events are served while the time runs; user input waits.
    QEventLoop wait;
    QTimer::singleShot(time, Qt::PreciseTimer, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

void StartupSequence::SetTitle(const QString &title) {
    SetApplicationTitle(title);
}

std::unique_ptr<TfrmMain> StartupSequence::CreateMainWindow(const ControlSetup &setupControl) {
    return std::make_unique<TfrmMain>(setupControl);
}

void StartupSequence::HideSplash() {
    SplashScreen->hide();
}

int StartupSequence::RunMessageLoop(QApplication &app, TfrmMain &mainWindow) {
    mainWindow.show();
    return app.exec();
}

void StartupSequence::FreeSplash() {
    delete std::exchange(SplashScreen, nullptr);
}

int RunProgram(QApplication &app, const ControlSetup &setupControl) {
    StartupSequence sequence;
    return sequence.Run(app, setupControl);
}

}  // namespace qdr615app
