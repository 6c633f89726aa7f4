// The scope control: one connection to the scope (the record the device
// library fills), the port it connects on, and the pens of the screen.
//
// Threads: everything here runs on the GUI thread that made the control; the
// library's reader thread reaches it only through the window handle, whose
// gate is closed before each disconnect so that a reader waiting on this very
// window cannot hold the disconnect up.
#pragma once

#include <cstdint>
#include <string>

#include "activex/control_base.h"
#include "com/dispatch_table.h"
#include "gdi/pen.h"
#include "qdr615control/automation_interface.h"
#include "qdr615core.h"
#include "qdr615screen/KeptScreen.h"
#include "qdr615screen/ScopeScreen.h"

#if !defined(_WIN32)
class QImage;
#endif

// The drawing steps are those of the screen's one compose function.
class CQdr615Ctrl : public activex::ControlBase, protected qdr615screen::ScreenSteps {
public:
    // Event DISPIDs of the control.
    static constexpr int32_t kDispidSettingsChanged =
        qdr615::automation::event_dispid_of("SettingsChanged");
    static constexpr int32_t kDispidLinkLost = qdr615::automation::event_dispid_of("LinkLost");

    // Values of the LinkState property.
    using LinkStateValue = qdr615::automation::LinkStateValue;
    static constexpr uint32_t kLinkNotConnected =
        static_cast<uint32_t>(LinkStateValue::NotConnected);
    static constexpr uint32_t kLinkConnected = static_cast<uint32_t>(LinkStateValue::Connected);
    // The reader ended because the port went away, since the last Connect
    // that succeeded (Disconnect keeps it, so the screen keeps saying so).
    static constexpr uint32_t kLinkLost = static_cast<uint32_t>(LinkStateValue::Lost);

    CQdr615Ctrl();
    ~CQdr615Ctrl() override;

    // Connects the record on port_name with this control's window as the
    // target of the notifications; the library's result unchanged.
    int32_t Connect();
    // Disconnects (nothing to do when not connected) and repaints at once.
    void Disconnect();

    // Link state and screen text (Automation members after the original 30).
    uint32_t LinkState() const;
    // Sample frames received since the last Connect that succeeded.
    uint32_t SampleFrames() const { return sample_frames_; }
    const std::string &StatusText() const { return status_text_; }
    // A host's words on the screen ("\n" separates lines); empty for none.
    void SetStatusText(std::string text);

    void OnDraw(gdi::Surface *pdc, const gdi::Rect &rcBounds, const gdi::Rect &rcInvalid) override;
    void OnResetState() override;

    // Automation (CQdr615CtrlAutomation.cpp): the dispatch table of
    // _DQdr615Control over this control, and the bodies of its methods.
    com::DispatchTable BuildDispatchTable();
    void AboutBox();
    void Beep();
    void RequestSettings();
    // Saves and loads only the version (1.0) and the base's extent.
    void DoPropExchange(com::PropertyExchange &px) override;

    // What the screen shows, kept for a host and for the screen's commands
    // (copy, save, the context menu): the frame shown since this connection's
    // first one, a copy of each new one for a host, and the screen as a
    // picture (the frame shown, without words).
    bool LastFrame(qdr615control::SampleFrame &frame) const;
    void SetFrameListener(qdr615screen::KeptScreen::FrameListener listener);
    qdr615screen::ScreenPicture Picture();
#if !defined(_WIN32)
    QImage RenderPicture();
#endif
    qdr615screen::KeptScreen &GetKeptScreen() {
        return kept_screen;
    }

protected:
    // Drawing steps, in this slot order.
    void DrawTrace(gdi::Surface *pdc, const gdi::Rect &frame, int channel) override;
    void DrawGrid(gdi::Surface *pdc, const gdi::Rect &frame) override;
    void DrawOverlay(gdi::Surface *pdc, const gdi::Rect &frame) override;
    void DrawBackground(gdi::Surface *pdc, const gdi::Rect &frame) override;
    void DrawWords(gdi::Surface *pdc, const gdi::Rect &frame,
                   const qdr615screen::ScreenWords &words) override;

    void FillVerticalGradient(gdi::Surface *pdc, const gdi::Rect &rect, int top_red, int top_green,
                              int top_blue, int bottom_red, int bottom_green, int bottom_blue);
    void DrawLine(gdi::Surface *pdc, int x1, int y1, int x2, int y2, const gdi::Pen &pen);

    activex::MessageMap GetMessageMap() const override;
    intptr_t OnScopeSettings(uintptr_t wparam, intptr_t lparam);
    intptr_t OnScopeSamples(uintptr_t wparam, intptr_t lparam);
    intptr_t OnScopeLinkLost(uintptr_t wparam, intptr_t lparam);
    void InstallScreenMenu();
    // What the window (picture false) or a picture shows now.
    qdr615screen::ScreenView ShownView(bool picture) const;
    void Compose(gdi::Surface *target, const gdi::Rect &bounds,
                 const qdr615screen::ScreenView &view);

    scope_device device{};
    std::string port_name;
    gdi::Pen trace_pen_ch1;
    gdi::Pen trace_pen_ch2;
    gdi::Pen grid_pen;
    qdr615screen::KeptScreen kept_screen;

private:
    // Screen state the record does not hold, all on the GUI thread.
    bool link_lost_ = false;
    // Traces of an earlier connection are not shown as live: a successful
    // Connect hides them until the first sample frame of its own.
    bool awaiting_first_frame_ = false;
    uint32_t sample_frames_ = 0;
    std::string connected_port_;
    std::string status_text_;
    // The samples DrawTrace draws: the record's, or a kept frame's while a
    // view of it is composed.
    const uint8_t *trace_samples_[2];
};
