// The program Qdr615 on Windows: splash screen, then the main window hosting the scope control.
#include <windows.h>

#include <objbase.h>
#include <ole2.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

#include "ProgramOptions.h"
#include "ScopeForm.h"
#include "StartupFailure.h"
#include "SplashForm.h"

namespace {

using qdr615app::SplashScreen;
using qdr615app::TfrmMain;
using qdr615app::TSplashScreen;

constexpr DWORD kSplashTimeMs = 2000;

int RunMessageLoop(TfrmMain &frmMain) {
    MSG message;
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        if (frmMain.HandleKeys(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return got == 0 ? static_cast<int>(message.wParam) : 1;
}

int Run() {
    // 1-2: the splash form, its region set at creation, shown centred at the picture's size.
    SplashScreen = new TSplashScreen();
    SplashScreen->ShowSplash();
    // 3: COM on this thread as a single-threaded apartment (OLE's in-place embedding needs it).
    const HRESULT com = OleInitialize(nullptr);
    if (FAILED(com)) {
        delete std::exchange(SplashScreen, nullptr);
        return qdr615app::ReportStartupFailure(std::runtime_error("COM cannot be initialised."));
    }
    // 4-5: painted now, then the thread sleeps; nothing is handled meanwhile.
    RedrawWindow(SplashScreen->Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(kSplashTimeMs);
    int exitCode = 1;
    {
        // 7: the main window with the scope control, created by its class id.
        std::unique_ptr<TfrmMain> frmMain;
        try {
            frmMain = std::make_unique<TfrmMain>([](qdr615app::TQdr615Control &site) {
                site.CreateScopeControl(qdr615app::axQdr615PersistedState);
            });
        } catch (const std::exception &error) {
            SplashScreen->Hide();
            exitCode = qdr615app::ReportStartupFailure(error);
        }
        if (frmMain) {
            // 6: the title the task bar shows is the main window's; 8-9.
            frmMain->SetMainForm(true);
            SplashScreen->Hide();
            frmMain->Show();
            exitCode = RunMessageLoop(*frmMain);
        }
    }
    // 10.
    delete std::exchange(SplashScreen, nullptr);
    OleUninitialize();
    return exitCode;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // A program of the window subsystem has no console: the answers to --help and --version go
    // to the console it was started from, unless its output is redirected.
    if (__argc > 1 && !GetStdHandle(STD_OUTPUT_HANDLE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
    if (const std::optional<int> code =
            qdr615app::HandleProgramArguments(__argc, __argv, stdout, stderr))
        return *code;
    return Run();
}
