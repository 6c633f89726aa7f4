/*
 * Turns captured sample frames into CSV text. The text starts with '#'-prefixed lines describing
 * the capture settings, followed by one row per sample index holding both channels' counts.
 * SampleCsv adds the "sample,ch1,ch2" header and 256 rows to one frame's settings lines. FramesCsv
 * writes the first frame's settings, then kFramesCsvHeader, then each frame's rows prefixed by
 * that frame's position. A disabled channel leaves its column empty, and a setting with no known
 * name is written as '#' and its number.
 */
#include "qdr615control/sample_csv.h"

#include <cstdio>
#include <ctime>

#include "qdr615control/scope_labels.h"

namespace qdr615control {
namespace {

// Returns the name paired with value. An unknown value still shows, for example as "#7".
std::string Named(int32_t value, std::initializer_list<std::pair<int32_t, const char *>> names) {
    for (const auto &[known, name] : names) {
        if (value == known) {
            return name;
        }
    }
    return "#" + std::to_string(value);
}

// Only 1 and 0 read as on and off; any other value shows as "#" and its number.
std::string OnOff(int32_t value) {
    return value == 1 ? "on" : value == 0 ? "off" : "#" + std::to_string(value);
}

void AddLine(std::string &out, const std::string &key, const std::string &value) {
    out += "# ";
    out += key;
    out += ": ";
    out += value;
    out += '\n';
}

// Writes the count only when enabled is exactly 1. Otherwise the field between the commas stays
// empty.
void AddCount(std::string &out, const ChannelCapture &channel, int index) {
    if (channel.enabled == 1) {
        out += std::to_string(channel.samples[index]);
    }
}

}  // namespace

// Formats a non-negative count as UTC with milliseconds; for example, 1500 becomes
// "1970-01-01T00:00:01.500Z".
std::string IsoTime(int64_t ms_since_epoch) {
    const std::time_t seconds = static_cast<std::time_t>(ms_since_epoch / 1000);
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &seconds);
#else
    gmtime_r(&seconds, &utc);
#endif
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char millis[8];
    std::snprintf(millis, sizeof millis, ".%03dZ", static_cast<int>(ms_since_epoch % 1000));
    return std::string(text) + millis;
}

std::string CsvSettingsLines(const SampleFrame &frame) {
    std::string out = "# QDR615 sample frame\n";
    AddLine(out, "captured", IsoTime(frame.captured_ms));
    AddLine(out, "timebase", qdr615labels::TimebaseLabel(static_cast<uint32_t>(frame.timebase)));
    for (int index = 0; index < 2; ++index) {
        const ChannelCapture &ch = frame.channel[index];
        // Channels are named from 1, so index 0 becomes "ch1".
        const std::string name = "ch" + std::to_string(index + 1);
        AddLine(out, name, OnOff(ch.enabled));
        AddLine(out, name + " volts/div",
                qdr615labels::VDivLabel(static_cast<uint32_t>(ch.probe), ch.volt_div));
        AddLine(out, name + " probe", Named(ch.probe, {{1, "x1"}, {10, "x10"}}));
        AddLine(out, name + " coupling", Named(ch.coupling, {{1, "AC"}, {2, "DC"}}));
        AddLine(out, name + " ground", OnOff(ch.ground));
        AddLine(out, name + " position", std::to_string(ch.y_pos));
    }
    AddLine(out, "trigger mode",
            Named(frame.trigger_mode, {{0, "normal"}, {1, "run"}, {2, "once"}, {3, "roll"}}));
    AddLine(out, "trigger edge", Named(frame.trigger_edge, {{1, "rising"}, {2, "falling"}}));
    AddLine(out, "trigger channel", Named(frame.trigger_channel, {{1, "ch1"}, {2, "ch2"}}));
    AddLine(out, "trigger level", std::to_string(frame.trigger_level));
    AddLine(out, "hold", OnOff(frame.hold));
    return out;
}

namespace {

// One row per sample index, each starting with `prefix`.
void AddSampleRows(std::string &out, const SampleFrame &frame, const std::string &prefix) {
    // Always 256 rows, read from each enabled channel's samples.
    for (int i = 0; i < 256; ++i) {
        out += prefix;
        out += std::to_string(i);
        out += ',';
        AddCount(out, frame.channel[0], i);
        out += ',';
        AddCount(out, frame.channel[1], i);
        out += '\n';
    }
}

}  // namespace

std::string SampleCsv(const SampleFrame &frame) {
    std::string out = CsvSettingsLines(frame);
    out += "sample,ch1,ch2\n";
    // An empty prefix gives rows such as "0,12,", where ch2 is disabled.
    AddSampleRows(out, frame, {});
    return out;
}

std::string FrameCsvRows(const SampleFrame &frame, size_t number) {
    std::string out;
    // The frame's number comes first, so row 5 of frame 3 starts "3,5,".
    AddSampleRows(out, frame, std::to_string(number) + ',');
    return out;
}

std::string FramesCsv(std::span<const SampleFrame> frames) {
    // With no frames there are no settings lines, only the header. Otherwise the first frame's
    // settings stand for all frames.
    std::string out = frames.empty() ? std::string() : CsvSettingsLines(frames.front());
    out += kFramesCsvHeader;
    for (size_t f = 0; f < frames.size(); ++f) {
        out += FrameCsvRows(frames[f], f);
    }
    return out;
}

}  // namespace qdr615control
