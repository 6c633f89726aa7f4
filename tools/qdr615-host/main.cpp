// qdr615-host: creates the scope control by programmatic id through the
// registry, in its own process, and reads it by DISPID like any host.
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <string>

#include "serialport/open_failure.h"
#include "com/com.h"
#include "host_options.h"
#include "qdr615control/automation_guids.h"

namespace {

// The programmatic id is used as a C string both to look the control up and in messages.
constexpr const char *kProgId = qdr615::automation::kCtrlProgId.data();

// RTLD_NOW makes unresolved symbols fail at load time, and RTLD_LOCAL keeps the module's symbols
// away from later loads. The text from qdr615_control_version is printed unchanged, with no
// newline added. Returns 1 when the file does not load or lacks that export.
int PrintModuleVersion(const std::string &path) {
    void *module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "qdr615-host: cannot load %s: %s\n", path.c_str(), ::dlerror());
        return 1;
    }
    using VersionFn = const char *(*)();
    auto version = reinterpret_cast<VersionFn>(::dlsym(module, "qdr615_control_version"));
    if (!version) {
        std::fprintf(stderr, "qdr615-host: %s has no version information\n", path.c_str());
        return 1;
    }
    std::fputs(version(), stdout);
    return 0;
}

// Looks the property's DISPID up by name on every call and gives "?" when the read fails. Strings
// are narrowed, booleans become true or false, and any other type goes through integer().
std::string Text(com::Dispatch &control, const char *name) {
    com::Variant value;
    if (com::failed(com::get_property(control, com::id_of_name(control, name), value))) {
        return "?";
    }
    if (value.type() == com::VT_BSTR) {
        return com::narrow(value.text());
    }
    if (value.type() == com::VT_BOOL) {
        return value.as_bool() ? "true" : "false";
    }
    return std::to_string(value.integer());
}

// Reads an indexed property, with the channel as its one ui4 argument. The result is always
// formatted as an integer, and "?" means the read failed.
std::string Indexed(com::Dispatch &control, const char *name, uint32_t channel) {
    com::Variant value;
    const com::Variant index[] = {com::Variant::ui4(channel)};
    if (com::failed(com::get_property(control, com::id_of_name(control, name), value, index))) {
        return "?";
    }
    return std::to_string(value.integer());
}

// Prints "Name: value" for each scalar setting, then ProbeMode for channels 1 and 2; an unreadable
// setting shows "?".
void PrintSettings(com::Dispatch &control) {
    for (const char *name :
         {"ChannelMode", "Hold", "AutoRange", "Timebase", "TriggerMode", "TriggerEdge",
          "TriggerChannel", "TriggerLevel", "TriggerLLimit", "TriggerULimit", "VDivCh1", "VDivCh2",
          "YPosCh1", "YPosCh2", "InpCouplCh1", "InpCouplCh2", "GroundCh1", "GroundCh2"}) {
        std::printf("%s: %s\n", name, Text(control, name).c_str());
    }
    for (uint32_t channel : {1u, 2u}) {
        std::printf("ProbeMode(%u): %s\n", channel, Indexed(control, "ProbeMode", channel).c_str());
    }
}

// Connects, asks for the settings and waits (at most 3 s) for SettingsChanged.
int ConnectAndPrint(com::Dispatch &control, const std::string &port) {
    const com::Guid events_iid = qdr615::guids::DIID__DQdr615ControlEvents;
    com::Ref<com::ConnectionPoint> point;
    // The event connection point is reached through the control's container interface; without it
    // nothing could report SettingsChanged, so the call gives up with status 1.
    auto container = com::Ref<com::Dispatch>(&control).query<com::ConnectionPointContainer>();
    if (!container || com::failed(container->find_connection_point(events_iid, point))) {
        std::fprintf(stderr, "qdr615-host: the control offers no SettingsChanged\n");
        return 1;
    }
    int changes = 0;
    // The sink is advised before Port, Connect and RequestSettings, so a SettingsChanged fired
    // during any of them is counted. It increments the local changes by reference, which stays
    // valid until unadvise at the end.
    auto sink = com::make_object<com::EventSink>(events_iid);
    sink->on(qdr615::automation::event_dispid_of("SettingsChanged"),
             [&changes](const com::DispParams &) { ++changes; });
    uint32_t cookie = 0;
    point->advise(sink.get(), cookie);

    com::put_property(control, com::id_of_name(control, "Port"),
                      com::Variant::bstr(com::widen(port)));
    com::Variant connected;
    com::call_method(control, com::id_of_name(control, "Connect"), &connected);
    int status = 0;
    // Connect answers with a boolean Variant. On false, describe_open_failure supplies a reason
    // when it has one, and ": " is printed only before a reason that is not empty.
    if (!connected.as_bool()) {
        const std::string reason = serialport::describe_open_failure(port);
        std::fprintf(stderr, "qdr615-host: Unable to connect to %s%s%s\n", port.c_str(),
                     reason.empty() ? "" : ": ", reason.c_str());
        status = 1;
    } else {
        com::call_method(control, com::id_of_name(control, "RequestSettings"));
        QElapsedTimer waited;
        waited.start();
        // Waits by processing events in slices of at most 20 ms rather than sleeping, so work
        // queued on the event loop keeps running. The loop ends at the first SettingsChanged or
        // after 3000 ms.
        while (changes == 0 && waited.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        if (changes == 0) {
            std::fprintf(stderr, "qdr615-host: the scope did not answer\n");
            status = 1;
        }
        // The settings are printed even when the scope did not answer; status stays 1 in that
        // case, and Disconnect follows the printing.
        PrintSettings(control);
        com::call_method(control, com::id_of_name(control, "Disconnect"));
    }
    // The sink is unadvised whether or not the connection succeeded.
    point->unadvise(cookie);
    return status;
}

}  // namespace

int main(int argc, char **argv) {
    // Past a file-size limit a write fails like any other instead of ending the program.
    ::signal(SIGXFSZ, SIG_IGN);
    const ParsedHostOptions parsed =
        ParseHostOptions(std::vector<std::string_view>(argv + 1, argv + argc));
    // Status 2 means an argument was not understood; failures later in the run give 1.
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "qdr615-host: %s\n", parsed.error.c_str());
        return 2;
    }
    const HostOptions &options = parsed.options;
    // --help wins over every other option given with it.
    if (options.help) {
        std::fputs(HostHelpText().c_str(), stdout);
        return 0;
    }
    // The per-user registry serves both the version lookup of the registered module and the
    // creation of the control.
    const com::Registry registry = com::Registry::per_user();
    // A module file named on the command line is used before the registered one. Both version
    // modes return before QApplication is built, so they need no display.
    if (options.version_of) {
        return PrintModuleVersion(*options.version_of);
    }
    if (options.version_of_registered) {
        // A missing programmatic id and a missing class entry give the same message, which names
        // the registry file.
        const auto clsid = registry.class_of_progid(kProgId);
        const auto entry = clsid ? registry.find_class(*clsid) : std::nullopt;
        if (!entry) {
            std::fprintf(stderr, "qdr615-host: %s is not registered in %s\n", kProgId,
                         registry.file().c_str());
            return 1;
        }
        return PrintModuleVersion(entry->module_path);
    }

    // The control has a window; without a display it draws off screen.
    if (!::getenv("QT_QPA_PLATFORM") && !::getenv("DISPLAY") && !::getenv("WAYLAND_DISPLAY")) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);

    // hr starts as E_FAIL, so the message shows a code even if create does not set one.
    com::HResult hr = com::E_FAIL;
    com::Ref<com::Dispatch> control = com::create<com::Dispatch>(registry, kProgId, &hr);
    if (!control) {
        std::fprintf(stderr, "qdr615-host: cannot create %s: 0x%08X (registry %s)\n", kProgId,
                     static_cast<unsigned>(hr), registry.file().c_str());
        return 1;
    }
    // ComPort is read and printed first, with or without --connect.
    std::printf("ComPort: %s\n", Text(*control, "ComPort").c_str());
    const int status = options.connect_port ? ConnectAndPrint(*control, *options.connect_port) : 0;
    // Standard output is flushed before the status is returned.
    std::fflush(stdout);
    return status;
}
