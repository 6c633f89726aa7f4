/*
 * Implements the typed wrapper over the control site: creating or hosting the control, subscribing
 * to its events, and reading, writing or calling members by DISPID. A failed status becomes an
 * exception. Creation failures become a ControlUnavailable with a cause and a remedy, and every
 * other refusal becomes a DispatchError with the status. A created or hosted control counts only
 * once ListenToEvents has advised its events interface. If that advise fails, the control is
 * released, so the site never keeps a control whose events go unheard.
 */
#include "Qdr615ControlLib_TLB.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "StartupFailure.h"
#include "com/activation.h"

namespace qdr615app {

namespace {

// The cause in words, and what the user can do about it.
ControlUnavailable CreationFailure(com::HResult status, const com::ActivationFailure &failure) {
    // Sixteen bytes hold "0x", eight hex digits and the terminator; the unsigned cast prints a
    // negative status as all eight of its hex digits.
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(status));
    const std::string registerHint =
        "register the control module for your user with qdr615-regsvr PATH/Qdr615Control.so";
    // Three outcomes: class not registered; module not loadable, naming the path and the loader's
    // reason; anything else, which adds a reason only when one was given.
    if (status == com::REGDB_E_CLASSNOTREG) {
        return {std::string("The scope control is not registered (") + code +
                    ": class not registered).",
                "Install the qdr615 package, or " + registerHint + "."};
    }
    if (status == com::CO_E_DLLNOTFOUND) {
        return {"The scope control's module " + failure.module_path +
                    " cannot be loaded: " + failure.reason + ".",
                "Reinstall the qdr615 package, or " + registerHint + " from where it is now."};
    }
    return {std::string("The scope control cannot be created (") + code + ")" +
                (failure.reason.empty() ? "" : ": " + failure.reason) + ".",
            "Reinstall the qdr615 package, or " + registerHint + "."};
}

}  // namespace

// The message gives the DISPID and the status in decimal; status() keeps the raw value for callers
// that test it.
DispatchError::DispatchError(com::HResult status, com::DispId dispid)
    : std::runtime_error("dispatch call " + std::to_string(dispid) + " failed with status " +
                         std::to_string(status)),
      status_(status) {}

TQdr615Control::TQdr615Control(QWidget *parent) : ControlSite(parent, QRect()) {}

TQdr615Control::~TQdr615Control() {
    // The event handler refers to this object's members: it goes before they do.
    UnadviseEvents();
}

void TQdr615Control::CreateScopeControl(const com::Registry &registry,
                                        std::span<const std::uint8_t> state) {
    const com::HResult status = CreateControl(registry, CLSID_Qdr615Control, state);
    if (com::failed(status))
        throw CreationFailure(status, com::last_activation_failure());
    ListenToEvents();
}

void TQdr615Control::HostScopeControl(com::Ref<com::Unknown> control,
                                      std::span<const std::uint8_t> state) {
    const com::HResult status = Host(std::move(control), state);
    // DISPID 0 here marks a failure that belongs to no member.
    if (com::failed(status))
        throw DispatchError(status, 0);
    ListenToEvents();
}

void TQdr615Control::ListenToEvents() {
    // Only the two event DISPIDs are acted on. Any other event the control raises is ignored, and
    // event parameters are never read.
    const com::HResult status = AdviseEvents(DIID__DQdr615ControlEvents,
                                             [this](com::DispId event, const com::DispParams &) {
                                                 if (event == dispid::SettingsChanged)
                                                     vcl::Fire(OnSettingsChanged);
                                                 else if (event == dispid::LinkLost)
                                                     vcl::Fire(OnLinkLost);
                                             });
    if (com::failed(status)) {
        ReleaseControl();  // a control the window cannot hear is no control for it
        throw DispatchError(status, 0);
    }
}

com::Variant TQdr615Control::Get(com::DispId id, std::span<const com::Variant> index) {
    com::Variant value;
    const com::HResult status = GetProperty(id, value, index);
    if (com::failed(status))
        throw DispatchError(status, id);
    return value;
}

void TQdr615Control::Put(com::DispId id, const com::Variant &value,
                         std::span<const com::Variant> index) {
    const com::HResult status = PutProperty(id, value, index);
    if (com::failed(status))
        throw DispatchError(status, id);
}

com::Variant TQdr615Control::Call(com::DispId id) {
    com::Variant result;
    const com::HResult status = CallMethod(id, &result);
    if (com::failed(status))
        throw DispatchError(status, id);
    return result;
}

bool TQdr615Control::Connect() {
    // Connect's result is read as a number, so any non-zero value, VARIANT_TRUE (-1) included,
    // counts as connected.
    return Call(dispid::Connect).integer() != 0;
}

void TQdr615Control::Disconnect() {
    Call(dispid::Disconnect);
}

void TQdr615Control::RequestSettings() {
    Call(dispid::RequestSettings);
}

std::uint32_t TQdr615Control::ProbeMode(std::uint32_t chan) {
    // ProbeMode is the only indexed member: the channel travels as a one-element VT_UI4 index,
    // both when reading and when writing.
    const com::Variant index[] = {com::Variant::ui4(chan)};
    return static_cast<std::uint32_t>(Get(dispid::ProbeMode, index).integer());
}

void TQdr615Control::SetProbeMode(std::uint32_t chan, std::uint32_t v) {
    const com::Variant index[] = {com::Variant::ui4(chan)};
    Put(dispid::ProbeMode, com::Variant::ui4(v), index);
}

}  // namespace qdr615app
