// The program's start-up sequence, with the scope control's creation passed in.
#pragma once

#include <QApplication>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "ScopeForm.h"

namespace qdr615app {

// The steps of start-up, run by Run in their fixed order. Each step does the real thing; a test
// overrides steps to watch the order and the state the program is in at each of them.
class StartupSequence {
public:
    virtual ~StartupSequence() = default;

    // Splash, two seconds, title, main window, message loop; returns the loop's exit code.
    int Run(QApplication &app, const ControlSetup &setupControl);

    static constexpr std::chrono::milliseconds kSplashTime{2000};
    static inline const QString kTitle = QStringLiteral("QDR615");

protected:
    // The splash form, owned by the program (the global SplashScreen) until FreeSplash.
    virtual void CreateSplash();
    virtual void ShowSplash();
    virtual void InitApplication(QApplication &app);
    virtual void RepaintSplash();
    // Nothing the user does is handled meanwhile; the splash keeps being painted.
    virtual void Wait(std::chrono::milliseconds time);
    virtual void SetTitle(const QString &title);
    virtual std::unique_ptr<TfrmMain> CreateMainWindow(const ControlSetup &setupControl);
    virtual void HideSplash();
    // Shows the main window and runs the loop until it is closed.
    virtual int RunMessageLoop(QApplication &app, TfrmMain &mainWindow);
    virtual void FreeSplash();
};

// The program's start-up as it runs.
int RunProgram(QApplication &app, const ControlSetup &setupControl);

}  // namespace qdr615app
