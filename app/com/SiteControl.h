// The scope control hosted in a control site: the window's calls by DISPID go through the
// site's dispatch calls, and the control's events through the site's event sink.
#pragma once

#include <activex/host_control.h>

#include "ControlDispatch.h"

namespace qdr615app {

class SiteControl : public ControlDispatch {
public:
    // `site` hosts the control and outlives this object; `eventsIid`: the control's events.
    SiteControl(activex::ControlSite &site, const com::Guid &eventsIid)
        : site_(site), eventsIid_(eventsIid) {}
    ~SiteControl() override;
    SiteControl(const SiteControl &) = delete;
    SiteControl &operator=(const SiteControl &) = delete;

    AutoValue Invoke(int dispid, InvokeKind kind, const std::vector<AutoValue> &args) override;
    // Throws DispatchError when the control offers no such events.
    void Advise(EventHandler handler) override;

private:
    activex::ControlSite &site_;
    com::Guid eventsIid_;
    bool advised_ = false;
};

}  // namespace qdr615app
