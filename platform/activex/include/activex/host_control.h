// The host side: a site on a form that holds one control object. It creates the control by
// class id through the registry, places the control's window inside itself, hands the control
// its saved state, attaches an event sink and calls the control by DISPID.
// Created, called and destroyed on the GUI thread.
#pragma once

#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <span>

#include "activex/control_interfaces.h"
#include "com/connection_point.h"
#include "com/dispatch.h"
#include "com/registry.h"

namespace activex {

// A call on a site that hosts no control.
inline constexpr com::HResult E_UNEXPECTED = com::make_hresult(0x8000FFFF);

class ControlSite : public QWidget {
public:
    // Receives each event the control fires: its DISPID and its parameters.
    using EventHandler = std::function<void(com::DispId event, const com::DispParams &params)>;

    // An empty site, a child of `parent` at `place` (pixels).
    ControlSite(QWidget *parent, const QRect &place);
    ~ControlSite() override;
    ControlSite(const ControlSite &) = delete;
    ControlSite &operator=(const ControlSite &) = delete;

    // Creates the control `clsid` from its registered module and hosts it (see Host).
    com::HResult CreateControl(const com::Registry &registry, const com::Guid &clsid,
                               std::span<const std::uint8_t> state);
    // Hosts an object already made: it must answer Dispatch and EmbeddedControl. `state` goes to
    // its saved-state interface (an empty state asks for the defaults). The control's window
    // fills the site. On failure the site stays empty.
    com::HResult Host(com::Ref<com::Unknown> object, std::span<const std::uint8_t> state);
    // Detaches the events and releases the control; its window goes with it.
    void ReleaseControl();

    bool HasControl() const { return static_cast<bool>(dispatch_); }
    com::Dispatch *HostedDispatch() const { return dispatch_.get(); }
    // The control's window, null when none is hosted.
    QWidget *ControlWindow() const;

    // Attaches `handler` to the control's event interface `eventsIid`, replacing an earlier sink.
    com::HResult AdviseEvents(const com::Guid &eventsIid, EventHandler handler);
    void UnadviseEvents();

    // By DISPID; index values and arguments in natural order. E_UNEXPECTED with no control.
    com::HResult GetProperty(com::DispId member, com::Variant &value,
                             std::span<const com::Variant> index = {});
    com::HResult PutProperty(com::DispId member, const com::Variant &value,
                             std::span<const com::Variant> index = {});
    com::HResult CallMethod(com::DispId member, com::Variant *result = nullptr,
                            std::span<const com::Variant> args = {});

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    com::Ref<com::Dispatch> dispatch_;
    com::Ref<EmbeddedControl> embedded_;
    com::Ref<com::ConnectionPoint> point_;
    std::uint32_t cookie_ = 0;
};

}  // namespace activex
