// The program Qdr615: splash screen, then the main window hosting the scope control.
#include <QApplication>
#include <exception>

#include "ErrorReport.h"
#include "Qdr615Guids.h"
#include "ScopeForm.h"
#include "Startup.h"

namespace {

// The scope control, created by its class id from the module the current user registered.
void CreateScopeControl(qdr615app::TQdr615Control &site) {
    site.CreateScopeControl(com::Registry::per_user(), CLSID_Qdr615Control,
                            DIID__DQdr615ControlEvents, qdr615app::axQdr615PersistedState);
}

}  // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    try {
        return qdr615app::RunProgram(app, CreateScopeControl);
    } catch (const std::exception &error) {
        qdr615app::ReportError(error);
        return 1;
    }
}
