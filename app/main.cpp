// The program Qdr615: splash screen, then the main window hosting the scope control.
#include <QApplication>
#include <exception>

#include "ErrorReport.h"
#include "Startup.h"

namespace {

// Creating the scope control by its class id goes through the component layer's host class,
// which the program does not have yet.
std::shared_ptr<qdr615app::ControlDispatch> CreateScopeControl() {
    throw std::runtime_error("the scope control cannot be created: class not registered");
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
