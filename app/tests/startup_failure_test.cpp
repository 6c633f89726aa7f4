// A start-up that cannot create the scope control explains itself in a message box and ends
// non-zero; a start without a display says so in one line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "MessageBox.h"
#include "qt/Startup.h"
#include "StartupFailure.h"
#include "test_support/private_home.h"
#include "test_support/qt_application.h"

namespace qdr615app::test {
namespace {

using test_support::PrivateHome;

// Each case writes the registry file, runs the program with a hook that records message boxes
// instead of showing them, and expects exactly one box holding every expected part, a caption, and
// a non-zero exit code.
TEST(StartupFailure, TheMessageBoxNamesTheCauseAndTheRemedy) {
    PrivateHome home;
    // The registry file lives in the private home, so the cases never read or change a
    // registration outside it.
    const std::string registry = home.root().string() + "/classes";
    // The test never creates the moved directory, so loading this module fails with "No such file
    // or directory".
    const std::string missingModule = home.root().string() + "/moved/Qdr615Control.so";
    struct Case {
        const char *name;
        std::string registryText;
        std::vector<std::string> expected;  // parts of the message box's text
    };
    const Case cases[] = {
        {"not registered", "", {"The scope control is not registered", "qdr615-regsvr"}},
        {"module cannot be loaded",
         "class\t" + CLSID_Qdr615Control.to_string() + "\t" + missingModule +
             "\tApartment\t0\t0\tQdr615 Control\n",
         {"The scope control's module " + missingModule + " cannot be loaded: ",
          "No such file or directory", "qdr615-regsvr"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Truncating rewrites the file for each case; the empty text of the first case is a
        // registry with no entry for the control.
        std::ofstream(registry, std::ios::trunc) << c.registryText;
        std::vector<std::pair<QString, QString>> boxes;
        // The hook in place before is kept so it can be put back once the run is over.
        const MessageBoxHook previous =
            SetMessageBoxHook([&](const QString &text, const QString &caption) {
                boxes.emplace_back(text, caption);
            });
        int exitCode = 0;
        try {
            // The setup must throw; the catch hands the exception to ReportStartupFailure, which
            // is expected to show the single box and return the exit code.
            RunProgram(*qApp, [&](TQdr615Control &site) {
                site.CreateScopeControl(com::Registry(registry), axQdr615PersistedState);
            });
            // Reached only when RunProgram returned without throwing.
            ADD_FAILURE() << "the program ran without its control";
        } catch (const std::exception &error) {
            exitCode = ReportStartupFailure(error);
        }
        // Restored before any ASSERT, because a failing ASSERT_EQ leaves the test at once and
        // would leave the recording hook installed.
        SetMessageBoxHook(previous);
        EXPECT_NE(exitCode, 0);
        ASSERT_EQ(boxes.size(), 1u);
        for (const std::string &part : c.expected) {
            EXPECT_TRUE(boxes[0].first.contains(QString::fromStdString(part)))
                << "missing \"" << part << "\" in: " << boxes[0].first.toStdString();
        }
        EXPECT_FALSE(boxes[0].second.isEmpty());
    }
}

// Each case sets or unsets the three variables and asks DisplayProblemLine for its verdict: no
// DISPLAY or an empty one gives "no display", an unreachable X display gives that line when
// Wayland is absent or xcb is forced, and an available Wayland display or the offscreen platform
// gives an empty string.
TEST(StartupFailure, NoDisplayOrAnUnreachableOneIsOneClearLine) {
    struct Case {
        const char *platform, *display, *wayland;
        const char *words;  // null: the toolkit is left to open the display
    };
    // No X server listens on display 4711 (its socket would be /tmp/.X11-unix/X4711).
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "no display"},
        {nullptr, "", "", "no display"},
        {nullptr, ":4711", nullptr, "the display named by DISPLAY (:4711) cannot be reached"},
        {"xcb", ":4711", "wayland-0", "the display named by DISPLAY (:4711) cannot be reached"},
        {nullptr, ":4711", "wayland-0", nullptr},
        {nullptr, nullptr, "wayland-0", nullptr},
        {"offscreen", nullptr, nullptr, nullptr},
        {"offscreen", ":4711", nullptr, nullptr},
    };
    // The unreachable cases hold only while nothing listens at display 4711, so the test stops
    // here when that socket exists.
    ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X4711"));
    const char *names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    // Saved before any case changes them; a variable that was unset stays unset at the end rather
    // than becoming an empty string.
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i) {
        if (const char *value = std::getenv(names[i]))
            saved[i] = value;
    }
    for (const Case &c : cases) {
        const char *values[] = {c.platform, c.display, c.wayland};
        for (int i = 0; i < 3; ++i) {
            // A null field unsets the variable, which differs from the empty strings of the second
            // case.
            if (values[i])
                ::setenv(names[i], values[i], 1);
            else
                ::unsetenv(names[i]);
        }
        const std::string line = DisplayProblemLine();
        // The trace names the case, with "-" for each unset variable.
        SCOPED_TRACE(std::string(c.platform ? c.platform : "-") + " " +
                     (c.display ? c.display : "-") + " " + (c.wayland ? c.wayland : "-"));
        if (!c.words) {
            EXPECT_EQ(line, "");
            continue;
        }
        EXPECT_NE(line.find(c.words), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
    }
    // Only EXPECT checks run inside the loop, so once a variable has been changed this restoration
    // is always reached.
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            ::setenv(names[i], saved[i]->c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
}

}  // namespace
}  // namespace qdr615app::test
