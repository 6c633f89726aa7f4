// The scope control as the component object its class factory creates.
#pragma once

#include <memory>

#include "activex/control_object.h"
#include "qdr615_ctrl.h"

// Identity, event interface, type information and property pages of the
// control class.
activex::ControlClassInfo Qdr615ControlClass();

class Qdr615CtrlObject : public activex::ControlObject {
public:
    Qdr615CtrlObject() : Qdr615CtrlObject(std::make_unique<CQdr615Ctrl>()) {}
    // For tests that hold on to a derived control.
    explicit Qdr615CtrlObject(std::unique_ptr<CQdr615Ctrl> control)
        : Qdr615CtrlObject(control.get(), std::move(control)) {}

private:
    // `control` stays valid while its owner moves into the base.
    Qdr615CtrlObject(CQdr615Ctrl *control, std::unique_ptr<CQdr615Ctrl> &&owner);
};
