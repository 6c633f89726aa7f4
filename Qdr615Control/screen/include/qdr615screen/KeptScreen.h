// What the control keeps of its screen, and the commands on it: the last
// sample frame shown (copied inside its notification, while the reader
// waits, so it is one whole frame), a host's frame listener, and Copy
// picture, Save picture and Save samples from the screen's context menu.
// Everything a toolkit does for them goes through the shell.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "qdr615control/sample_frame.h"
#include "qdr615screen/ScreenShell.h"

struct scope_device;

namespace qdr615screen {

// The frame the record holds, with its capture time.
qdr615control::SampleFrame FrameOfRecord(const scope_device &device, int64_t captured_ms);

int64_t NowMs();

class KeptScreen {
public:
    using FrameListener = std::function<void(const qdr615control::SampleFrame &)>;
    // The screen as a picture.
    using RenderPicture = std::function<ScreenPicture()>;

    KeptScreen(std::unique_ptr<ScreenShell> shell, RenderPicture render);

    // Inside the samples notification: this frame is now shown. Numbers it
    // and hands a copy to the listener.
    void Keep(const qdr615control::SampleFrame &frame);
    // The last frame shown, if any.
    const qdr615control::SampleFrame *ShownFrame() const {
        return frame_.sequence != 0 ? &frame_ : nullptr;
    }
    void SetFrameListener(FrameListener listener) { listener_ = std::move(listener); }

    // The context menu and its three commands.
    void ShowMenu(gdi::Point where);
    void CopyPicture();
    void SavePicture();
    void SaveSamples();

    ScreenShell &Shell() { return *shell_; }
    void SetShell(std::unique_ptr<ScreenShell> shell) { shell_ = std::move(shell); }

private:
    std::unique_ptr<ScreenShell> shell_;
    RenderPicture render_;
    // Sequence 0: no sample frame has arrived yet.
    qdr615control::SampleFrame frame_;
    FrameListener listener_;
};

}  // namespace qdr615screen
