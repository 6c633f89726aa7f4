// qdr615-cli: the scope from the command line, for scripts and test rigs.
#include <stdlib.h>
#include <signal.h>

#include <QApplication>
#include <cstdio>

#include "cli_options.h"
#include "cli_run.h"
#include "qdr615control/atomic_file.h"

int main(int argc, char **argv) {
    // Past a file-size limit a write fails like any other instead of ending the program.
    ::signal(SIGXFSZ, SIG_IGN);
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << qdr615control::ArgumentText(argv[i]);  // file names stay bytes
    }
    const qdr615cli::ParsedCli parsed = qdr615cli::ParseCli(arguments);
    if (!parsed.error.isEmpty()) {
        std::fprintf(stderr, "qdr615-cli: %s\n(see qdr615-cli --help)\n",
                     parsed.error.toLocal8Bit().constData());
        return 2;
    }
    const qdr615cli::CliOptions &options = parsed.options;
    if (options.help) {
        std::fputs(qdr615cli::CliHelpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("qdr615-cli %s\n", QDR615_VERSION);
        return 0;
    }
    if (options.list_ports) {
        return qdr615cli::ListPortsTo(stdout);
    }
    // The control has a window; without a display it draws off screen.
    if (!::getenv("QT_QPA_PLATFORM") && !::getenv("DISPLAY") && !::getenv("WAYLAND_DISPLAY")) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    return qdr615cli::RunScope(options, stdout, stderr);
}
