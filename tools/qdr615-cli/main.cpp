// qdr615-cli: the scope from the command line, for scripts and test rigs.
#include <fcntl.h>
#include <stdlib.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli_options.h"
#include "cli_run.h"
#include "qdr615control/atomic_file.h"

namespace {

// A standard descriptor the caller closed is taken by /dev/null, so that no
// port or file opened later becomes "standard output"; true when it was closed.
bool HoldClosedDescriptor(int fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
        return false;
    }
    const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
        ::dup2(null, fd);
        ::close(null);
    }
    return true;
}

// Everything written must have reached standard output: a failed flush or
// close is a failed run.
int Finish(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        const int error = errno;
        if (status == 0) {
            std::fprintf(stderr, "qdr615-cli: cannot write to standard output: %s\n",
                         std::strerror(error));
            status = 1;
        }
    }
    if (std::fclose(stdout) != 0 && status == 0) {
        std::fprintf(stderr, "qdr615-cli: cannot write to standard output: %s\n",
                     std::strerror(errno));
        status = 1;
    }
    return status;
}

bool WritesToStandardOutput(const qdr615cli::CliOptions &o) {
    return o.help || o.version || o.list_ports || !o.gets.empty() || o.measure ||
           (o.frames > 0 && o.output == "-");
}

}  // namespace

int main(int argc, char **argv) {
    // Past a file-size limit a write fails like any other instead of ending the program.
    ::signal(SIGXFSZ, SIG_IGN);
    HoldClosedDescriptor(STDIN_FILENO);
    const bool stdout_closed = HoldClosedDescriptor(STDOUT_FILENO);
    HoldClosedDescriptor(STDERR_FILENO);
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
    if (stdout_closed && WritesToStandardOutput(options)) {
        std::fprintf(stderr, "qdr615-cli: standard output is closed\n");
        return 1;
    }
    if (options.help) {
        std::fputs(qdr615cli::CliHelpText().toLocal8Bit().constData(), stdout);
        return Finish(0);
    }
    if (options.version) {
        std::printf("qdr615-cli %s\n", QDR615_VERSION);
        return Finish(0);
    }
    if (options.list_ports) {
        return Finish(qdr615cli::ListPortsTo(stdout, stderr));
    }
    // The control has a window; without a display it draws off screen.
    if (!::getenv("QT_QPA_PLATFORM") && !::getenv("DISPLAY") && !::getenv("WAYLAND_DISPLAY")) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    return Finish(qdr615cli::RunScope(options, stdout, stderr));
}
