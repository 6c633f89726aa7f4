// The scope control as the component object its class factory creates.
#pragma once

#include <memory>

#include "CQdr615Ctrl.h"
#include "activex/control_object.h"
#include "qdr615control/scope_capture.h"

// Identity, event interface, type information and property pages of the
// control class.
activex::ControlClassInfo Qdr615ControlClass();

// Besides the control object's interfaces it answers ScopeCapture, through
// which a host receives the sample frames and the picture of the screen.
class Qdr615CtrlObject : public activex::ControlObject, public qdr615control::ScopeCapture {
public:
    Qdr615CtrlObject() : Qdr615CtrlObject(std::make_unique<CQdr615Ctrl>()) {}
    // For tests that hold on to a derived control.
    explicit Qdr615CtrlObject(std::unique_ptr<CQdr615Ctrl> control)
        : Qdr615CtrlObject(control.get(), std::move(control)) {}

    // One identity and one count for all interfaces.
    com::HResult query_interface(const com::Guid &iid, void **out) override {
        return ControlObject::query_interface(iid, out);
    }
    std::uint32_t add_ref() override { return ControlObject::add_ref(); }
    std::uint32_t release() override { return ControlObject::release(); }

    // ScopeCapture
    com::HResult last_frame(qdr615control::SampleFrame &frame) override;
    com::HResult set_frame_listener(FrameListener listener) override;
    com::HResult render_picture(QImage &picture) override;

protected:
    void *find_interface(const com::Guid &iid) override;

private:
    // `control` stays valid while its owner moves into the base.
    Qdr615CtrlObject(CQdr615Ctrl *control, std::unique_ptr<CQdr615Ctrl> &&owner);

    CQdr615Ctrl *control_;
};
