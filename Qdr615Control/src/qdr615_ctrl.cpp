#include "qdr615_ctrl.h"

// The pens are members, declared after port_name, so they are destroyed
// first and in the reverse order: grid_pen, trace_pen_ch2, trace_pen_ch1.
CQdr615Ctrl::CQdr615Ctrl()
    : port_name("COM1"),
      trace_pen_ch1(gdi::rgb(0, 255, 0)),
      trace_pen_ch2(gdi::rgb(255, 0, 0)),
      grid_pen(gdi::rgb(72, 72, 72)) {
    qdr615_init(&device);
}

CQdr615Ctrl::~CQdr615Ctrl() {
    // A reader blocked delivering to this window lets go first; then the
    // library can join it before the record is released.
    CloseNotifications();
    if (device.connected != 0) {
        qdr615_disconnect(&device);
    }
    qdr615_shutdown(&device);
}

int32_t CQdr615Ctrl::Connect() {
    OpenNotifications();
    return qdr615_connect(&device, port_name.c_str(), GetWindowHandle());
}

void CQdr615Ctrl::Disconnect() {
    CloseNotifications();
    qdr615_disconnect(&device);
    RepaintNow();
}

void CQdr615Ctrl::OnResetState() {
    ControlBase::OnResetState();
}

activex::MessageMap CQdr615Ctrl::GetMessageMap() const {
    static constexpr activex::MessageMapEntry kMessageMap[] = {
        activex::OnMessage<CQdr615Ctrl, &CQdr615Ctrl::OnScopeSettings>(WM_SCOPE_SETTINGS),
        activex::OnMessage<CQdr615Ctrl, &CQdr615Ctrl::OnScopeSamples>(WM_SCOPE_SAMPLES),
    };
    return kMessageMap;
}

intptr_t CQdr615Ctrl::OnScopeSettings(uintptr_t, intptr_t) {
    FireEvent(kDispidSettingsChanged);
    return 0;
}

intptr_t CQdr615Ctrl::OnScopeSamples(uintptr_t, intptr_t) {
    RepaintNow();
    return 0;
}
