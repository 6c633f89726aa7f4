/*
 * Runs the scope control's connection and the library's notifications on the GUI thread. Connect
 * opens the notification gate and, when the library succeeds, resets the lost flag, the frame
 * count and the kept screen. Each sample notification copies the record's frame into the kept
 * screen and repaints, and a link-lost notification marks the link and fires LinkLost. Disconnect
 * and the destructor close the gate before the library lets go of the record, and LinkState lets
 * the lost flag outrank the record's connected field.
 */
#include "CQdr615Ctrl.h"

#include <memory>
#include <utility>

#include "ScreenToolkit.h"

// The pens are members, declared after port_name, so they are destroyed
// first and in the reverse order: grid_pen, trace_pen_ch2, trace_pen_ch1.
CQdr615Ctrl::CQdr615Ctrl()
    : port_name("COM1"),
      trace_pen_ch1(gdi::rgb(0, 255, 0)),
      trace_pen_ch2(gdi::rgb(255, 0, 0)),
      grid_pen(gdi::rgb(72, 72, 72)),
      kept_screen(MakeScreenShell(GetWindow()), [this] { return Picture(); }),
      trace_samples_{device.channel[0].samples, device.channel[1].samples} {
    // The record is initialised in the body, after trace_samples_ already points at its two
    // channel sample arrays, which live inside this object.
    qdr615_init(&device);
    InstallScreenMenu();
}

CQdr615Ctrl::~CQdr615Ctrl() {
    // A reader blocked delivering to this window lets go first; then the
    // library can join it before the record is released.
    CloseNotifications();
    // Disconnect runs only for a live connection, but shutdown always runs.
    if (device.connected != 0) {
        qdr615_disconnect(&device);
    }
    qdr615_shutdown(&device);
}

int32_t CQdr615Ctrl::Connect() {
    // The gate stays open even when the connect below fails.
    OpenNotifications();
    const int32_t result = qdr615_connect(&device, port_name.c_str(), GetWindowHandle());
    // A nonzero result is success; on failure none of the screen state changes.
    if (result != 0) {
        // The lost flag is read and cleared in one step, and the screen repaints only if it was
        // set, so the lost link's words go away.
        const bool was_lost = std::exchange(link_lost_, false);
        awaiting_first_frame_ = true;
        kept_screen.NewConnection();
        sample_frames_ = 0;
        connected_port_ = port_name;
        if (was_lost) {
            RepaintNow();  // the lost link's words go
        }
    }
    return result;
}

// link_lost_ is left as it is, so after a lost link the screen and LinkState keep saying so until
// the next successful Connect.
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
        activex::OnMessage<CQdr615Ctrl, &CQdr615Ctrl::OnScopeLinkLost>(WM_SCOPE_LINK_LOST),
    };
    return kMessageMap;
}

intptr_t CQdr615Ctrl::OnScopeSettings(uintptr_t, intptr_t) {
    FireEvent(kDispidSettingsChanged);
    return 0;
}

intptr_t CQdr615Ctrl::OnScopeSamples(uintptr_t, intptr_t) {
    awaiting_first_frame_ = false;
    ++sample_frames_;
    // The reader waits meanwhile: the copy is one whole frame.
    kept_screen.Keep(qdr615screen::FrameOfRecord(device, qdr615screen::NowMs()));
    RepaintNow();
    return 0;
}

intptr_t CQdr615Ctrl::OnScopeLinkLost(uintptr_t, intptr_t) {
    // The flag is set and the screen repainted before the event fires, so a host handling LinkLost
    // already reads kLinkLost.
    link_lost_ = true;
    RepaintNow();
    FireEvent(kDispidLinkLost);
    return 0;
}

uint32_t CQdr615Ctrl::LinkState() const {
    // A lost link outranks whatever the record's connected field still says.
    if (link_lost_) {
        return kLinkLost;
    }
    return QDR615_LOAD(device.connected) != 0 ? kLinkConnected : kLinkNotConnected;
}

void CQdr615Ctrl::SetStatusText(std::string text) {
    // Setting the same text again does not repaint.
    if (text != status_text_) {
        status_text_ = std::move(text);
        RepaintNow();
    }
}

bool CQdr615Ctrl::LastFrame(qdr615control::SampleFrame &frame) const {
    // Null when no frame has been shown since this connection; the caller's frame is then left
    // untouched.
    const qdr615control::SampleFrame *shown = kept_screen.ShownFrame();
    if (shown == nullptr) {
        return false;
    }
    frame = *shown;
    return true;
}

void CQdr615Ctrl::SetFrameListener(qdr615screen::KeptScreen::FrameListener listener) {
    kept_screen.SetFrameListener(std::move(listener));
}
