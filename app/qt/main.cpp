// The program Qdr615: splash screen, then the main window hosting the scope control.
#include <QApplication>
#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "ProgramOptions.h"
#include "StartupFailure.h"
#include "ScopeForm.h"
#include "qt/Startup.h"

namespace {

// The scope control, created by its class id from the module the current user registered.
void CreateScopeControl(qdr615app::TQdr615Control &site) {
    site.CreateScopeControl(com::Registry::per_user(), qdr615app::axQdr615PersistedState);
}

}  // namespace

int main(int argc, char *argv[]) {
    // Past a file-size limit a write fails like any other instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    if (const std::optional<int> code =
            qdr615app::HandleProgramArguments(argc, argv, stdout, stderr))
        return *code;
    if (const std::string line = qdr615app::DisplayProblemLine(); !line.empty()) {
        std::fprintf(stderr, "%s\n", line.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    try {
        return qdr615app::RunProgram(app, CreateScopeControl);
    } catch (const std::exception &error) {
        return qdr615app::ReportStartupFailure(error);
    }
}
