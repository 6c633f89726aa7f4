// qdr615-regsvr: runs a component module's self-registration (or removal).
#include <dlfcn.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "com/module_exports.h"
#include "com/registry.h"

namespace {

const char kHelp[] =
    "Usage: qdr615-regsvr [-u] [--system DATADIR] [--root ROOT] MODULE\n"
    "Register a component module (run its DllRegisterServer) in the component registry, or\n"
    "remove its registration with -u (DllUnregisterServer).\n"
    "\n"
    "  -u                 remove the module's registration\n"
    "  --system DATADIR   write DATADIR/qdr615/classes, the registry of a folder of\n"
    "                     XDG_DATA_DIRS (for example /usr/local/share), instead of the\n"
    "                     user's ${XDG_DATA_HOME:-~/.local/share}/qdr615/classes\n"
    "  --root ROOT        a staging root, as DESTDIR: MODULE and DATADIR are the paths the\n"
    "                     files will have once installed; they are read and written below\n"
    "                     ROOT, and the registry records the installed paths\n"
    "  --help             show this text\n"
    "\n"
    "The registry records the module's absolute path; hosts load it only from there, so\n"
    "register again after moving the module.\n";

// Prints the short usage line to standard error and returns 2, the status used for every argument
// error.
int usage() {
    std::fprintf(stderr, "usage: qdr615-regsvr [-u] [--system DATADIR] [--root ROOT] MODULE\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    // Past a file-size limit a write fails like any other instead of ending the program.
    ::signal(SIGXFSZ, SIG_IGN);
    bool unregister = false;
    const char *module_arg = nullptr;
    std::string system_dir, root;
    // --help is handled as soon as it is reached, but an argument error earlier on the line has
    // already returned.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        // A second -u is not accepted here; it falls to the last branch, because it starts with
        // '-', and ends in usage.
        if (arg == "-u" && !unregister) {
            unregister = true;
        } else if ((arg == "--system" || arg == "--root") && i + 1 < argc) {
            std::string &target = arg == "--system" ? system_dir : root;
            // --system and --root may each be given once, and their value must start with '/';
            // "--system relative" is refused. A flag given last, with no value after it, ends in
            // usage because it starts with '-'.
            if (!target.empty() || argv[i + 1][0] != '/') {
                std::fprintf(stderr, "qdr615-regsvr: %s takes one absolute folder\n", arg.c_str());
                return usage();
            }
            target = argv[++i];
        } else if (!module_arg && argv[i][0] != '-') {
            module_arg = argv[i];
        } else {
            return usage();
        }
    }
    if (!module_arg)
        return usage();
    // A staging root needs both --system and an absolute module path, because both are joined to
    // the root.
    if (!root.empty() && (system_dir.empty() || module_arg[0] != '/')) {
        std::fprintf(stderr, "qdr615-regsvr: --root needs --system and an absolute MODULE\n");
        return usage();
    }

    if (!root.empty()) {
        // The module knows itself by its resolved path: resolve the root the same way.
        char resolved[PATH_MAX];
        if (!::realpath(root.c_str(), resolved)) {
            std::fprintf(stderr, "qdr615-regsvr: %s: %s\n", root.c_str(), std::strerror(errno));
            return 1;
        }
        root = resolved;
        // A root of "/" is cleared, so that "/" followed by "/usr/share" does not become
        // "//usr/share".
        if (root == "/")
            root.clear();
    }

    // The self-registration reads where to write from this process's environment.
    if (!system_dir.empty()) {
        // For example, --root /tmp/stage and --system /usr/share give
        // /tmp/stage/usr/share/qdr615/classes.
        const std::string file = root + system_dir + "/qdr615/classes";
        ::setenv("QDR615_REGISTER_FILE", file.c_str(), 1);
    }
    if (!root.empty())
        ::setenv("QDR615_REGISTER_ROOT", root.c_str(), 1);

    // The registry records the module by absolute path; load it from that same path.
    const std::string staged = root + module_arg;
    char path[PATH_MAX];
    if (!::realpath(staged.c_str(), path)) {
        std::fprintf(stderr, "qdr615-regsvr: %s: %s\n", staged.c_str(), std::strerror(errno));
        return 1;
    }
    // The registry a registration would replace must be the caller's own regular file: run
    // with another user's environment, or through a link to a device, it replaces nothing.
    const std::filesystem::path registry = com::Registry::for_registration().file();
    // The registry and the module file are both checked before dlopen, so a refused run never
    // loads the module or runs its initializers.
    if (const std::string why = com::Registry::unwritable_reason(registry); !why.empty()) {
        std::fprintf(stderr, "qdr615-regsvr: cannot write the registry %s: %s\n", registry.c_str(),
                     why.c_str());
        return 1;
    }
    // A file that would block whoever opens it, or break the loader, is refused here with words
    // instead of being handed to dlopen.
    if (const std::string problem = com::module_file_problem(path); !problem.empty()) {
        std::fprintf(stderr, "qdr615-regsvr: cannot load %s: %s\n", path, problem.c_str());
        return 1;
    }
    void *module = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "qdr615-regsvr: cannot load %s: %s\n", path, ::dlerror());
        return 1;
    }
    const char *entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    // DllRegisterServer or DllUnregisterServer is looked up by name; a module without that export
    // gives status 1.
    auto run = reinterpret_cast<com::RegisterServerFn>(::dlsym(module, entry));
    if (!run) {
        std::fprintf(stderr, "qdr615-regsvr: %s has no %s\n", path, entry);
        return 1;
    }
    const com::HResult hr = run();
    // Only S_OK counts as success; any other code is printed in hex and the status is 1.
    if (hr != com::S_OK) {
        std::fprintf(stderr, "qdr615-regsvr: %s in %s failed: 0x%08X\n", entry, path,
                     static_cast<unsigned>(hr));
        return 1;
    }
    std::printf("%s in %s succeeded.\n", entry, path);
    return 0;
}
