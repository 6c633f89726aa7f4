/*
 * Ties the site wrapper to a scope control, which is either created from the registry or handed
 * in, then attached as the site's one dispatch target. The control's events are routed back to the
 * wrapper's OnSettingsChanged and OnLinkLost. Each typed call becomes one Invoke by DISPID. A
 * failed creation turns into a ControlUnavailable that carries a cause and a remedy for the user.
 */
#include "Qdr615ControlLib_TLB.h"

#include <cstdio>
#include <stdexcept>

#include "StartupFailure.h"
#include "com/SiteControl.h"
#include "com/activation.h"

namespace qdr615app {

namespace {

// The cause in words, and what the user can do about it.
ControlUnavailable CreationFailure(com::HResult status, const com::ActivationFailure &failure) {
    // Room for "0x", eight hex digits and the terminator.
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(status));
    const std::string registerHint =
        "register the control module for your user with qdr615-regsvr PATH/Qdr615Control.so";
    // "Class not registered" and "module not loadable" get their own texts. Any other status gets
    // the generic text, with the activation reason added when there is one.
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

TQdr615Control::TQdr615Control(QWidget *parent) : ControlSite(parent, QRect()) {}

TQdr615Control::TQdr615Control(std::shared_ptr<ControlDispatch> control, QWidget *parent)
    : TQdr615Control(parent) {
    Attach(std::move(control));
}

// The control is unadvised first so it cannot call HandleControlEvent on a site that is being
// destroyed.
TQdr615Control::~TQdr615Control() {
    if (control_)
        control_->Advise({});
    // The adapter refers to this site: it goes before the site releases the control.
    control_.reset();
}

void TQdr615Control::CreateScopeControl(const com::Registry &registry, const com::Guid &clsid,
                                        const com::Guid &eventsIid,
                                        std::span<const std::uint8_t> state) {
    const com::HResult status = CreateControl(registry, clsid, state);
    if (com::failed(status))
        throw CreationFailure(status, com::last_activation_failure());
    Attach(std::make_shared<SiteControl>(*this, eventsIid));
}

void TQdr615Control::Attach(std::shared_ptr<ControlDispatch> control) {
    // A replaced control is unadvised before it is dropped, so only the current control's events
    // reach this site. The lambda holds this, and stays valid only while the site lives.
    if (control_)
        control_->Advise({});
    control_ = std::move(control);
    control_->Advise([this](int eventDispid) { HandleControlEvent(eventDispid); });
}

bool TQdr615Control::Connect() {
    // Any non-zero result counts as connected.
    return control_->Invoke(dispid::Connect, InvokeKind::Method, {}).number != 0;
}

void TQdr615Control::Disconnect() {
    control_->Invoke(dispid::Disconnect, InvokeKind::Method, {});
}

void TQdr615Control::RequestSettings() {
    control_->Invoke(dispid::RequestSettings, InvokeKind::Method, {});
}

std::uint32_t TQdr615Control::ProbeMode(std::uint32_t chan) {
    return control_->Invoke(dispid::ProbeMode, InvokeKind::PropertyGet, {AutoValue::UI4(chan)})
        .number;
}

void TQdr615Control::SetProbeMode(std::uint32_t chan, std::uint32_t v) {
    control_->Invoke(dispid::ProbeMode, InvokeKind::PropertyPut,
                     {AutoValue::UI4(chan), AutoValue::UI4(v)});
}

// Event DISPIDs other than these two are ignored.
void TQdr615Control::HandleControlEvent(int eventDispid) {
    if (eventDispid == dispid::SettingsChanged)
        vcl::Fire(OnSettingsChanged);
    else if (eventDispid == dispid::LinkLost)
        vcl::Fire(OnLinkLost);
}

}  // namespace qdr615app
