#include "StartupFailure.h"

#include <cstdio>
#include <cstdlib>
#include <xcb/xcb.h>

#include "MessageBox.h"

namespace qdr615app {

int ReportStartupFailure(const std::exception &error) {
    std::string text = error.what();
    std::fprintf(stderr, "Qdr615: %s\n", text.c_str());
    if (const auto *unavailable = dynamic_cast<const ControlUnavailable *>(&error))
        text += "\n\n" + unavailable->remedy();
    ShowMessageBox(QString::fromStdString(text), "Qdr615", {}, BoxIcon::Error);
    return 1;
}

std::string DisplayProblemLine() {
    auto value = [](const char *name) -> std::string {
        const char *text = std::getenv(name);
        return text ? text : "";
    };
    const std::string platform = value("QT_QPA_PLATFORM");
    const std::string display = value("DISPLAY");
    const bool xcbChosen = platform.rfind("xcb", 0) == 0;
    // Another platform chosen by the caller, or a Wayland session the toolkit may use.
    if ((!platform.empty() && !xcbChosen) || (!xcbChosen && !value("WAYLAND_DISPLAY").empty()))
        return {};
    if (display.empty())
        return "Qdr615: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): start it from a "
               "desktop session.";
    // The toolkit would abort with advice that does not fit; say what is wrong instead.
    xcb_connection_t *connection = xcb_connect(display.c_str(), nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (reached)
        return {};
    return "Qdr615: the display named by DISPLAY (" + display +
           ") cannot be reached: its X server is not running or does not let this user in.";
}

}  // namespace qdr615app
