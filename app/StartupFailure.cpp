#include "StartupFailure.h"

#include <cstdio>
#include <cstdlib>

#include "MessageBox.h"

namespace qdr615app {

int ReportStartupFailure(const std::exception &error) {
    std::string text = error.what();
    std::fprintf(stderr, "Qdr615: %s\n", text.c_str());
    if (const auto *unavailable = dynamic_cast<const ControlUnavailable *>(&error))
        text += "\n\n" + unavailable->remedy();
    ShowMessageBox(vcl::FromUtf8(text), "Qdr615");
    return 1;
}

const char *MissingDisplayLine() {
    auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && value[0];
    };
    if (set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY"))
        return nullptr;
    return "Qdr615: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): start it from a "
           "desktop session.";
}

}  // namespace qdr615app
