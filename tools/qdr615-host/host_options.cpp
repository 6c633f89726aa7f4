/*
 * Turns qdr615-host's arguments into HostOptions in one pass from left to right. It stops at the
 * first unknown option, or at a --connect with nothing after it, and returns the options read so
 * far with an error text; an empty error means every argument was understood. HostHelpText returns
 * the fixed usage text that --help prints.
 */
#include "host_options.h"

ParsedHostOptions ParseHostOptions(const std::vector<std::string_view> &args) {
    HostOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // has_value only says that another argument follows. --connect takes it whatever it looks
        // like, so "--connect --help" sets connect_port to "--help"; when --connect is given
        // twice, the last port is kept.
        const bool has_value = i + 1 < args.size();
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--connect") {
            if (!has_value) {
                return {o, "--connect needs a port name (COM1, a device path, ...)"};
            }
            o.connect_port = std::string(args[++i]);
        } else if (arg == "--module-version") {
            // The value is optional: the next argument is read as the module file unless it starts
            // with "--", so "--module-version --help" sets version_of_registered and help instead.
            if (has_value && args[i + 1].substr(0, 2) != "--") {
                o.version_of = std::string(args[++i]);
            } else {
                o.version_of_registered = true;
            }
        } else {
            return {o, "unknown option " + std::string(arg) + " (see --help)"};
        }
    }
    return {o, {}};
}

std::string HostHelpText() {
    return R"(Usage: qdr615-host [options]

Creates the scope control "QDR615CONTROL.Qdr615Ctrl.1" through the per-user
component registry, as any host does, and prints its ComPort.

  --connect PORT          also connect to PORT (COMn or a device path), ask the
                          scope for its settings and print every setting
  --module-version [SO]   print the version information of the control module
                          (the registered one, or the file SO) and exit
  --help                  show this text

Exit status 0 on success, 1 when the control cannot be created or connected.
)";
}
