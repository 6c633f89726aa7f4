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

#include "KeptScreen.h"
#include "activex/control_base.h"
#include "com/dispatch_table.h"
#include "gdi/pen.h"
#include "qdr615control/automation_interface.h"
#include "qdr615core.h"

class QImage;

class CQdr615Ctrl : public activex::ControlBase {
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

    // Keeping what the screen shows (CQdr615CtrlKeptScreen.cpp): the last sample
    // frame shown, a copy of each new one for a host, the screen as a
    // picture, and the screen's context menu with its three commands.
    bool LastFrame(qdr615control::SampleFrame &frame) const;
    void SetFrameListener(qdr615control::ScopeCapture::FrameListener listener);
    QImage RenderPicture();
    void ShowScreenMenu(const QPoint &global_pos);
    void CopyPicture();
    void SavePicture();
    void SaveSamples();
    KeptScreen &GetKeptScreen() { return kept_screen; }

protected:
    // Drawing steps, in this slot order.
    virtual void DrawTrace(gdi::Surface *pdc, const gdi::Rect &frame, int channel);
    virtual void DrawGrid(gdi::Surface *pdc, const gdi::Rect &frame);
    virtual void DrawOverlay(gdi::Surface *pdc, const gdi::Rect &frame);
    virtual void DrawBackground(gdi::Surface *pdc, const gdi::Rect &frame);

    void FillVerticalGradient(gdi::Surface *pdc, const gdi::Rect &rect, int top_red, int top_green,
                              int top_blue, int bottom_red, int bottom_green, int bottom_blue);
    void DrawLine(gdi::Surface *pdc, int x1, int y1, int x2, int y2, const gdi::Pen &pen);

    activex::MessageMap GetMessageMap() const override;
    intptr_t OnScopeSettings(uintptr_t wparam, intptr_t lparam);
    intptr_t OnScopeSamples(uintptr_t wparam, intptr_t lparam);
    intptr_t OnScopeLinkLost(uintptr_t wparam, intptr_t lparam);
    // The link state's words and the host's text over the composed screen;
    // draws nothing while the link is up and the host has no text.
    void DrawScreenText(gdi::Surface *pdc, const gdi::Rect &frame);
    // Inside the samples notification, while the reader waits: a whole frame.
    void KeepShownFrame();
    void InstallScreenMenu();
    void DrawKeptTrace(gdi::Surface *pdc, const gdi::Rect &frame, int channel);

    scope_device device{};
    std::string port_name;
    gdi::Pen trace_pen_ch1;
    gdi::Pen trace_pen_ch2;
    gdi::Pen grid_pen;
    KeptScreen kept_screen;

private:
    // Screen state the record does not hold, all on the GUI thread.
    bool link_lost_ = false;
    // Traces of an earlier connection are not shown as live: a successful
    // Connect hides them until the first sample frame of its own.
    bool awaiting_first_frame_ = false;
    uint32_t sample_frames_ = 0;
    std::string connected_port_;
    std::string status_text_;
};
