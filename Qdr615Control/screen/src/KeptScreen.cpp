#include "qdr615screen/KeptScreen.h"

#include <chrono>
#include <cstring>

#include "qdr615control/sample_csv.h"
#include "qdr615core.h"

namespace qdr615screen {
namespace {

enum MenuItemIndex { kCopyPicture, kSavePicture, kSaveSamples };

}  // namespace

qdr615control::SampleFrame FrameOfRecord(const scope_device &device, int64_t captured_ms) {
    qdr615control::SampleFrame frame;
    frame.captured_ms = captured_ms;
    for (int index = 0; index < 2; ++index) {
        const channel_state &source = device.channel[index];
        qdr615control::ChannelCapture &target = frame.channel[index];
        target.enabled = source.enabled;
        target.probe = source.probe;
        target.coupling = source.coupling;
        target.ground = source.ground;
        target.volt_div = source.volt_div;
        target.y_pos = source.y_pos;
        std::memcpy(target.samples, source.samples, sizeof target.samples);
    }
    frame.timebase = device.timebase;
    frame.trigger_mode = device.trigger_mode;
    frame.trigger_edge = device.trigger_edge;
    frame.trigger_channel = device.trigger_channel;
    frame.trigger_level = device.trigger_level;
    frame.hold = device.hold;
    return frame;
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

KeptScreen::KeptScreen(std::unique_ptr<ScreenShell> shell, RenderPicture render)
    : shell_(std::move(shell)), render_(std::move(render)) {}

void KeptScreen::Keep(const qdr615control::SampleFrame &frame) {
    const uint64_t sequence = frame_.sequence + 1;
    frame_ = frame;
    frame_.sequence = sequence;
    // A copy, so that a listener may replace itself.
    if (const auto listener = listener_) {
        listener(frame_);
    }
}

void KeptScreen::ShowMenu(gdi::Point where) {
    const std::vector<ScreenShell::MenuItem> items = {
        {"Copy picture", true},
        {"Save picture\u2026", true},
        {"Save samples\u2026", ShownFrame() != nullptr},
    };
    const int chosen = shell_->RunMenu(items, where);
    if (chosen < 0 || chosen >= static_cast<int>(items.size()) || !items[chosen].enabled) {
        return;
    }
    switch (chosen) {
        case kCopyPicture:
            CopyPicture();
            break;
        case kSavePicture:
            SavePicture();
            break;
        case kSaveSamples:
            SaveSamples();
            break;
        default:
            break;
    }
}

void KeptScreen::CopyPicture() {
    const std::string error = shell_->CopyPicture(render_());
    if (!error.empty()) {
        shell_->ReportFailure("Unable to copy the picture: " + error);
    }
}

// What is saved is taken before the dialog opens: frames that arrive while
// the user picks a name do not change it.
void KeptScreen::SavePicture() {
    const ScreenPicture picture = render_();
    const std::string path =
        shell_->ChooseFile({"Save picture", "scope.png", "PNG pictures", "png"});
    if (path.empty()) {
        return;
    }
    const std::string error = shell_->WritePng(path, picture);
    if (!error.empty()) {
        shell_->ReportFailure("Unable to save the picture to " + path + ": " + error);
    }
}

void KeptScreen::SaveSamples() {
    const qdr615control::SampleFrame *frame = ShownFrame();
    if (frame == nullptr) {
        shell_->ReportFailure("No sample frame has arrived yet.");
        return;
    }
    const std::string text = qdr615control::SampleCsv(*frame);
    const std::string path =
        shell_->ChooseFile({"Save samples", "scope-samples.csv", "CSV files", "csv"});
    if (path.empty()) {
        return;
    }
    const std::string error = shell_->WriteFile(path, text);
    if (!error.empty()) {
        shell_->ReportFailure("Unable to save the samples to " + path + ": " + error);
    }
}

}  // namespace qdr615screen
