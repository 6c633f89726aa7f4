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

// The picture's settings: the comment header of the frame's sample file, one
// pair a line ("timebase", "1ms/div"); the heading line is the "Title".
std::vector<std::pair<std::string, std::string>> PictureSettings(
    const qdr615control::SampleFrame &frame);

// "scope-2026-12-17-120301" + suffix, the time local.
std::string DefaultFileName(int64_t captured_ms, const std::string &suffix);
// The path with ".extension" added when its file name has none and nothing of
// that name exists (a name that exists is the one the user confirmed).
std::string WithExtension(const std::string &path, const std::string &extension);

int64_t NowMs();

class KeptScreen {
public:
    using FrameListener = std::function<void(const qdr615control::SampleFrame &)>;
    // The screen as a picture: the frame shown, without the words.
    using RenderPicture = std::function<ScreenPicture()>;

    KeptScreen(std::unique_ptr<ScreenShell> shell, RenderPicture render);

    // Inside the samples notification: this frame is now shown. Numbers it
    // and hands a copy to the listener.
    void Keep(const qdr615control::SampleFrame &frame);
    // A new connection: no frame is shown until its first one arrives.
    void NewConnection() { shown_ = false; }
    // The frame shown, if any (the last one kept since the last
    // NewConnection).
    const qdr615control::SampleFrame *ShownFrame() const { return shown_ ? &frame_ : nullptr; }
    // The last frame kept, whichever connection it came from.
    const qdr615control::SampleFrame *LastKept() const {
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
    bool shown_ = false;
    FrameListener listener_;
};

}  // namespace qdr615screen
