/*
 * Adapts a control hosted in a control site to the window's ControlDispatch. Calls go by DISPID
 * through InvokeByDispid on the site's hosted dispatch, and events go through the site's sink,
 * which passes each event's DISPID to the handler.
 */
#include "com/SiteControl.h"

#include "com/ComControl.h"

namespace qdr615app {

SiteControl::~SiteControl() {
    // Detaches only when the last Advise succeeded with a handler.
    if (advised_)
        site_.UnadviseEvents();
}

AutoValue SiteControl::Invoke(int dispid, InvokeKind kind, const std::vector<AutoValue> &args) {
    com::Dispatch *control = site_.HostedDispatch();
    // With no hosted dispatch, the call fails with E_UNEXPECTED and the member's DISPID.
    if (control == nullptr)
        throw DispatchError(activex::E_UNEXPECTED, dispid);
    return InvokeByDispid(*control, dispid, kind, args);
}

void SiteControl::Advise(EventHandler handler) {
    if (!handler) {
        site_.UnadviseEvents();
        advised_ = false;
        return;
    }
    const com::HResult status = site_.AdviseEvents(
        eventsIid_, [handler](com::DispId event, const com::DispParams &) { handler(event); });
    if (com::failed(status))
        throw DispatchError(status, 0);
    advised_ = true;
}

}  // namespace qdr615app
