/*
 * Parses the command line before anything else runs. It prints help, version or usage to the
 * streams it is given and returns an exit code, or returns nothing so the program starts.
 */
#include "ProgramOptions.h"

#include <cstring>

namespace qdr615app {

namespace {

constexpr const char *kUsage = "Usage: Qdr615 [--help | --version]";

// The closing lines differ by platform: the non-Windows text also names serial devices and
// qdr615-sim, and points to the manual page.
constexpr const char *kHelp =
    "Shows the live traces of a QDR615 two-channel oscilloscope on a serial port and sets it.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
#ifdef _WIN32
    "Type or pick the port (COM1 to COM4 or another COM port of this computer) at the bottom\n"
    "right and choose Device > Connect.\n"
    "Right-click the scope screen to copy or save the picture or save the samples as CSV.\n"
    "See README.md in the program's folder.\n";
#else
    "Type or pick the port (COM1 to COM4, a serial device such as /dev/ttyUSB0, or the name\n"
    "of a running qdr615-sim) at the bottom right and choose Device > Connect.\n"
    "Right-click the scope screen to copy or save the picture or save the samples as CSV.\n"
    "See Qdr615(1).\n";
#endif

}  // namespace

std::optional<int> HandleProgramArguments(int argc, const char *const argv[], std::FILE *out,
                                          std::FILE *err) {
    if (argc <= 1)
        return std::nullopt;
    // Each flag counts only when it stands alone: "--help --version", or any extra argument, falls
    // through to the usage line with code 2.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(out, "%s\n%s", kUsage, kHelp);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fprintf(out, "Qdr615 %s\n", QDR615_VERSION);
        return 0;
    }
    std::fprintf(err, "%s\n", kUsage);
    return 2;
}

}  // namespace qdr615app
