// The scope control reached through the component layer: calls by DISPID on its dispatch
// interface and its events through its connection point.
#pragma once

#include <com/connection_point.h>
#include <com/dispatch.h>
#include <com/event_sink.h>
#include <com/guid.h>

#include "ControlDispatch.h"

namespace qdr615app {

// Value conversions between the window's values and the layer's variants.
com::Variant ToVariant(const AutoValue &value);
AutoValue FromVariant(const com::Variant &value);

// One call by DISPID on `control` with the window's values (for a put the new value comes last,
// after the index); throws DispatchError when the control refuses it.
AutoValue InvokeByDispid(com::Dispatch &control, int dispid, InvokeKind kind,
                         const std::vector<AutoValue> &args);

class ComControl : public ControlDispatch {
public:
    // `eventsIid`: the control's event interface.
    ComControl(com::Ref<com::Dispatch> control, const com::Guid &eventsIid);
    ~ComControl() override;
    ComControl(const ComControl &) = delete;
    ComControl &operator=(const ComControl &) = delete;

    AutoValue Invoke(int dispid, InvokeKind kind, const std::vector<AutoValue> &args) override;
    // Throws DispatchError when the control has no connection point for its events.
    void Advise(EventHandler handler) override;

private:
    void Unadvise();

    com::Ref<com::Dispatch> control_;
    com::Guid eventsIid_;
    com::Ref<com::ConnectionPoint> point_;
    std::uint32_t cookie_ = 0;
};

}  // namespace qdr615app
