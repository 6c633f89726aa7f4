// Test access to the control's record, pens and drawing steps.
#pragma once

#include <cstring>

#include "CQdr615Ctrl.h"

class CtrlProbe : public CQdr615Ctrl {
public:
    // Tests may mark the record connected without a link; the control's own
    // destructor must then not try to disconnect it.
    ~CtrlProbe() override {
        if (fake_connected_) {
            device.connected = 0;
        }
    }

    void FakeConnected(bool connected) {
        fake_connected_ = connected;
        device.connected = connected ? 1 : 0;
    }
    void SetChannel(int index, int32_t enabled, const uint8_t (&samples)[256]) {
        device.channel[index].enabled = enabled;
        std::memcpy(device.channel[index].samples, samples, 256);
    }

    using CQdr615Ctrl::device;
    using CQdr615Ctrl::DrawTrace;
    using CQdr615Ctrl::FillVerticalGradient;
    using CQdr615Ctrl::grid_pen;
    using CQdr615Ctrl::port_name;
    using CQdr615Ctrl::trace_pen_ch1;
    using CQdr615Ctrl::trace_pen_ch2;

private:
    bool fake_connected_ = false;
};
