// Runs the program's start-up with the fake scope control in place of the real one, to look at
// the windows: form_preview [connect|about]
//   connect: connects after start-up and shows a refresh of typical settings
//   about:   opens the About box after start-up
#include <QApplication>
#include <QTimer>
#include <cstring>

#include "ScopeForm.h"
#include "qt/Startup.h"
#include "form_fixture.h"

namespace {

using namespace qdr615app;

TfrmMain *MainWindow() {
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *form = dynamic_cast<TfrmMain *>(top))
            return form;
    return nullptr;
}

}  // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const char *mode = argc > 1 ? argv[1] : "";
    auto scope = std::make_shared<test::FakeScopeControl>();
    test::ReportTypicalSettings(*scope);
    scope->connectResult = true;
    QTimer::singleShot(2500, [&] {
        TfrmMain *form = MainWindow();
        if (!form)
            return;
        if (std::strcmp(mode, "connect") == 0) {
            form->itConnect->trigger();
            scope->Fire(dispid::SettingsChanged);
        } else if (std::strcmp(mode, "about") == 0) {
            form->itAbout->trigger();
        }
    });
    return RunProgram(app, [scope](TQdr615Control &site) { scope->HostIn(site); });
}
