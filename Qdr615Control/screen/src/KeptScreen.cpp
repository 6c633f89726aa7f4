/*
 * Copies the device record into sample frames, keeps the last one shown, and carries out the
 * screen's Copy picture, Save picture and Save samples commands. Keep numbers each frame and
 * passes it to the listener, and ShownFrame then decides whether Save samples is offered. Pictures
 * come from the render callback, with settings from PictureSettings. Both save commands suggest a
 * name from DefaultFileName, pass the chosen path through WithExtension and send every error to
 * the shell's ReportFailure.
 */
#include "qdr615screen/KeptScreen.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "qdr615control/sample_csv.h"
#include "qdr615core.h"

namespace qdr615screen {
namespace {

#ifdef _WIN32
// On Windows either slash ends a directory, so the file name starts after the last of either.
constexpr const char *kSeparators = "/\\";
#else
constexpr const char *kSeparators = "/";
#endif

// These indices follow the order of the items ShowMenu builds, so changing one without the other
// runs the wrong command.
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
        // Copies as many bytes as the frame's sample array holds, taken from the start of the
        // record's array.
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

std::vector<std::pair<std::string, std::string>> PictureSettings(
    const qdr615control::SampleFrame &frame) {
    std::vector<std::pair<std::string, std::string>> settings;
    const std::string lines = qdr615control::CsvSettingsLines(frame);
    size_t start = 0;
    while (start < lines.size()) {
        size_t end = lines.find('\n', start);
        if (end == std::string::npos) {
            end = lines.size();
        }
        std::string line = lines.substr(start, end - start);
        start = end + 1;
        // "# timebase: 1ms/div" loses its "# " and splits at the first ": " into ("timebase",
        // "1ms/div"); a line without ": " is kept whole as the Title.
        if (line.rfind("# ", 0) == 0) {
            line.erase(0, 2);
        }
        const size_t colon = line.find(": ");
        if (colon == std::string::npos) {
            settings.emplace_back("Title", line);
        } else {
            settings.emplace_back(line.substr(0, colon), line.substr(colon + 2));
        }
    }
    return settings;
}

std::string DefaultFileName(int64_t captured_ms, const std::string &suffix) {
    // Milliseconds are truncated to whole seconds, and the local time zone applies, so one capture
    // is named differently under another zone.
    const std::time_t seconds = static_cast<std::time_t>(captured_ms / 1000);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char text[32];
    // The format yields 17 characters, year-month-day followed by hour, minute and second run
    // together, which fits the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d-%H%M%S", &local);
    return std::string("scope-") + text + suffix;
}

std::string WithExtension(const std::string &path, const std::string &extension) {
    // A name that exists was the one the dialog confirmed: it stays as it is.
    std::error_code error;
    // The bytes are taken as UTF-8 so that a non-ASCII name from the dialog names the same file;
    // with the error_code overload, a failed check counts as not existing instead of throwing.
    const std::u8string utf8(path.begin(), path.end());
    if (!path.empty() && std::filesystem::exists(std::filesystem::path(utf8), error)) {
        return path;
    }
    const size_t separator = path.find_last_of(kSeparators);
    const size_t name_start = separator == std::string::npos ? 0 : separator + 1;
    if (name_start >= path.size()) {
        return path;  // no file name at all
    }
    const size_t dot = path.rfind('.');
    // For "/f/v1.2/shot" the last slash gives name_start 8 and the last dot, at 5, lies before it,
    // so ".png" is appended; a dot exactly at name_start is treated the same way.
    if (dot == std::string::npos || dot <= name_start) {
        return path + "." + extension;  // none, or a hidden file's leading dot
    }
    // "a." takes only the extension and becomes "a.png"; any other dot inside the name counts as
    // an extension already, whatever its case.
    if (dot == path.size() - 1) {
        return path + extension;
    }
    return path;
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

KeptScreen::KeptScreen(std::unique_ptr<ScreenShell> shell, RenderPicture render)
    : shell_(std::move(shell)), render_(std::move(render)) {}

void KeptScreen::Keep(const qdr615control::SampleFrame &frame) {
    // The number continues from the previous kept frame, not from the incoming one: the first Keep
    // gives 1, and NewConnection leaves it alone, so LastKept outlives connections.
    const uint64_t sequence = frame_.sequence + 1;
    frame_ = frame;
    frame_.sequence = sequence;
    shown_ = true;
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
    // Out-of-range answers and a disabled item's index are ignored, so Save samples cannot run
    // from the menu without a frame.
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
    // A picture without a frame has captured_ms 0, so the suggested name takes the current time.
    const int64_t time = picture.captured_ms != 0 ? picture.captured_ms : NowMs();
    const std::string chosen =
        shell_->ChooseFile({"Save picture", DefaultFileName(time, ".png"), "PNG pictures", "png"});
    if (chosen.empty()) {
        return;
    }
    const std::string path = WithExtension(chosen, "png");
    const std::string error = shell_->WritePng(path, picture);
    if (!error.empty()) {
        shell_->ReportFailure("Unable to save the picture to " + path + ": " + error);
    }
}

void KeptScreen::SaveSamples() {
    const qdr615control::SampleFrame *frame = ShownFrame();
    // Called directly, the command reports the missing frame instead of opening the dialog.
    if (frame == nullptr) {
        shell_->ReportFailure("No sample frame has arrived yet.");
        return;
    }
    // The text is built before the dialog, as in SavePicture, so frames kept while it is open do
    // not change the file.
    const std::string text = qdr615control::SampleCsv(*frame);
    const std::string chosen = shell_->ChooseFile(
        {"Save samples", DefaultFileName(frame->captured_ms, "-samples.csv"), "CSV files", "csv"});
    if (chosen.empty()) {
        return;
    }
    const std::string path = WithExtension(chosen, "csv");
    const std::string error = shell_->WriteFile(path, text);
    if (!error.empty()) {
        shell_->ReportFailure("Unable to save the samples to " + path + ": " + error);
    }
}

}  // namespace qdr615screen
