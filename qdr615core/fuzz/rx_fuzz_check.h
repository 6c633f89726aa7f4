// Invariants of a record's receive stream, checked after every chunk and at
// every notification. Shared by the fuzz target and the corpus replay test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "qdr615core.h"
#include "protocol.h"
#include "rx_stream.h"
#ifdef _WIN32
#include "../tests/win32/message_only_window.h"
#endif

namespace qdr615::rx_check {

// Every checked record gets a buffer of exactly this many bytes, and settled_stream_fault treats
// any other capacity as a lost buffer.
inline constexpr uint32_t kPage = 4096;

// Whether the held header agrees with parse_state and expected_length.
inline const char *header_fault(const rx_buffer &s) {
    // Called only for frame states: a frame state is chosen from the held header, so that header
    // must still sit at the start of data when the state is checked.
    if (s.used < kHeaderLength)
        return "frame state with fewer than 6 bytes held";
    const uint8_t *f = s.data;
    if (f[0] != kFrameStart)
        return "frame state without the start byte";
    // The state must match the code byte f[1]: settings and samples each have one fixed code,
    // while an echo may carry any code up to kLastEchoCode.
    switch (s.parse_state) {
        case RX_SETTINGS:
            if (f[1] != kSettingsCode)
                return "settings state, other code";
            if (s.expected_length != kSettingsLength)
                return "settings length not 29";
            return nullptr;
        case RX_SAMPLES:
            if (f[1] != kSamplesCode)
                return "samples state, other code";
            // A sample frame's length depends on its flags byte, so a header whose flags differ
            // from those the length was derived from is caught here.
            if (s.expected_length != sample_frame_length(f[kSampleFlagsByte])) {
                return "sample length disagrees with byte 2";
            }
            return nullptr;
        case RX_ECHO:
            if (f[1] > kLastEchoCode)
                return "echo state, code above 40";
            if (s.expected_length != kEchoLength)
                return "echo length not 6";
            return nullptr;
        // RX_HEADER also lands here, so a notification sent while the parser is between frames is
        // reported as an invalid state.
        default:
            return "invalid parse_state";
    }
}

// The stream once rx_append has returned: nothing whole is left unhandled.
inline const char *settled_stream_fault(const rx_buffer &s) {
    // Checked after each rx_append returns: the page PagedRecord installed must still be the
    // buffer, with the same capacity.
    if (s.data == nullptr || s.capacity != kPage)
        return "buffer lost";
    if (s.used > s.capacity)
        return "used beyond capacity";
    // Once used reaches expected_length the parser had enough bytes for its next step, so a
    // settled stream always holds fewer than it needs.
    if (s.used >= s.expected_length)
        return "a whole frame or header left unhandled";
    if (s.parse_state == RX_HEADER) {
        // Between frames the parser waits for exactly one header's worth of bytes.
        return s.expected_length == kHeaderLength ? nullptr : "header state, length not 6";
    }
    // An echo must be consumed in the same call that recognised it; a settled stream may only hold
    // a partial settings or sample frame.
    if (s.parse_state == RX_ECHO)
        return "echo state left after parsing";
    return header_fault(s);
}

// Maps a bit to the 1 or 0 the record's int32 flags use; probe below maps it to a factor of 10 or
// 1.
inline int32_t flag(uint8_t byte, uint8_t bit) {
    return (byte & bit) ? 1 : 0;
}
inline int32_t probe(uint8_t byte, uint8_t bit) {
    return (byte & bit) ? 10 : 1;
}

// Compares every mirrored field a settings frame sets with its byte at the protocol's offset; a
// set bit selects 2 for DC coupling, falling edge and channel 2 trigger, a clear bit 1.
inline const char *settings_mirror_fault(const scope_device &d, const uint8_t *f) {
    const channel_state &c1 = d.channel[0];
    const channel_state &c2 = d.channel[1];
    if (c1.volt_div != f[kSettingsVoltDiv1] || c2.volt_div != f[kSettingsVoltDiv2])
        return "settings: volt_div";
    const uint8_t in1 = f[kSettingsInput1];
    if (c1.coupling != ((in1 & kInputDc) ? 2 : 1) || c1.ground != flag(in1, kInputGrounded))
        return "settings: channel 1 input";
    const uint8_t in2 = f[kSettingsInput2];
    if (c2.coupling != ((in2 & kInputDc) ? 2 : 1) || c2.ground != flag(in2, kInputGrounded))
        return "settings: channel 2 input";
    if (d.timebase != f[kSettingsTimebase])
        return "settings: timebase";
    const uint8_t ch = f[kSettingsChannels];
    if (c1.probe != probe(ch, kProbe1x10) || c2.probe != probe(ch, kProbe2x10) ||
        c1.enabled != flag(ch, kChannel1On) || c2.enabled != flag(ch, kChannel2On) ||
        d.hold != flag(ch, kHoldOn)) {
        return "settings: channel flags";
    }
    if (c1.y_pos != f[kSettingsYPos1] || c2.y_pos != f[kSettingsYPos2])
        return "settings: y_pos";
    if (d.trigger_level != f[kSettingsTriggerLevel] ||
        d.trigger_lower_limit != f[kSettingsTriggerLower] ||
        d.trigger_upper_limit != f[kSettingsTriggerUpper] ||
        d.trigger_mode != f[kSettingsTriggerMode]) {
        return "settings: trigger bytes";
    }
    const uint8_t trig = f[kSettingsTrigger];
    if (d.trigger_edge != ((trig & kTriggerFalling) ? 2 : 1) ||
        d.trigger_bit4 != flag(trig, kTriggerBit4) ||
        d.trigger_channel != ((trig & kTriggerOnCh2) ? 2 : 1)) {
        return "settings: trigger flags";
    }
    return nullptr;
}

// The trace is read straight from the frame: each enabled channel has a (value, low, high) triple
// per sample. With both channels on the stride is 6 and channel 2's triple for sample i starts at
// kSamplesOffset + 3 + 6i; with only one on the stride is 3 and it starts at kSamplesOffset + 3i.
inline const char *samples_mirror_fault(const scope_device &d, const uint8_t *f) {
    const uint8_t flags = f[kSampleFlagsByte];
    if (d.channel[0].probe != probe(flags, kProbe1x10) ||
        d.channel[1].probe != probe(flags, kProbe2x10) ||
        d.channel[0].enabled != flag(flags, kChannel1On) ||
        d.channel[1].enabled != flag(flags, kChannel2On)) {
        return "samples: channel flags";
    }
    const bool on[2] = {(flags & kChannel1On) != 0, (flags & kChannel2On) != 0};
    const uint32_t stride = 3u * (static_cast<uint32_t>(on[0]) + static_cast<uint32_t>(on[1]));
    for (int ch = 0; ch < 2; ++ch) {
        const channel_state &c = d.channel[ch];
        if (!on[ch]) {
            // A channel that is off must keep the starting values of a min/max scan, 255 and 0, as
            // if no sample were seen.
            if (c.trace_min != 255 || c.trace_max != 0)
                return "samples: off channel min/max";
            continue;
        }
        const uint8_t *t = f + kSamplesOffset + (ch == 1 && on[0] ? 3 : 0);
        uint8_t low = 255;
        uint8_t high = 0;
        for (int i = 0; i < 256; ++i, t += stride) {
            if (c.samples[i] != t[0])
                return "samples: sample value";
            if (t[1] < low)
                low = t[1];
            if (t[2] > high)
                high = t[2];
        }
        // trace_min is the smallest low byte and trace_max the largest high byte over all 256
        // triples, not the extremes of the sample values.
        if (c.trace_min != low || c.trace_max != high)
            return "samples: min/max";
    }
    return nullptr;
}

inline const char *echo_mirror_fault(const scope_device &d, const uint8_t *f) {
    // Byte 2 carries the echoed value; codes not listed change nothing checked here and pass.
    const uint8_t v = f[2];
    switch (f[1]) {
        case 5:
            return d.channel[0].enabled == 1 && d.channel[1].enabled == 0 ? nullptr : "echo 5";
        case 6:
            return d.channel[0].enabled == 0 && d.channel[1].enabled == 1 ? nullptr : "echo 6";
        case 7:
            return d.channel[0].enabled == 1 && d.channel[1].enabled == 1 ? nullptr : "echo 7";
        case 22:
            return d.autorange == 1 ? nullptr : "echo 22";
        case 23:
            return d.autorange == 0 ? nullptr : "echo 23";
        case 24:
            return d.hold == 1 ? nullptr : "echo 24";
        case 25:
            return d.hold == 0 ? nullptr : "echo 25";
        case 35:
            return d.timebase == v ? nullptr : "echo 35";
        case 36:
            return d.channel[0].volt_div == v ? nullptr : "echo 36";
        case 37:
            return d.channel[1].volt_div == v ? nullptr : "echo 37";
        case 38:
            return d.channel[0].y_pos == v ? nullptr : "echo 38";
        case 39:
            return d.channel[1].y_pos == v ? nullptr : "echo 39";
        case 40:
            return d.trigger_level == v ? nullptr : "echo 40";
        default:
            return nullptr;
    }
}

// A notification is about the whole frame at the start of the buffer, and the
// record already holds what that frame says.
inline const char *notification_fault(const scope_device &d, uint32_t message, uintptr_t wparam,
                                      intptr_t lparam) {
    // Per the library's notification contract the record's address travels in wparam and lparam is
    // always 0.
    if (wparam != reinterpret_cast<uintptr_t>(&d))
        return "wparam is not the record";
    if (lparam != 0)
        return "lparam not 0";
    const rx_buffer &s = d.stream;
    // The frame must still be at the start of the buffer, so notifying after consuming it (or
    // before its header is held) is a fault.
    if (const char *fault = header_fault(s))
        return fault;
    if (s.used < s.expected_length)
        return "notified before the whole frame was held";
    const bool samples = s.parse_state == RX_SAMPLES;
    // Samples map to WM_SCOPE_SAMPLES; settings and echo frames both map to WM_SCOPE_SETTINGS.
    if (message != (samples ? WM_SCOPE_SAMPLES : WM_SCOPE_SETTINGS))
        return "wrong message";
    switch (s.parse_state) {
        case RX_SETTINGS:
            return settings_mirror_fault(d, s.data);
        case RX_SAMPLES:
            return samples_mirror_fault(d, s.data);
        // Only RX_ECHO reaches here, since header_fault rejected every other state.
        default:
            return echo_mirror_fault(d, s.data);
    }
}

// A record set up as init leaves it, with its own page, whose window hands
// every notification to notified(). Stopped only through the stop event it
// is given.
class PagedRecord {
public:
    // With the default invalid stop event rx_append is never told to stop; the other fields stay
    // zeroed as device_{} left them.
    explicit PagedRecord(qdr615_handle stop_event = QDR615_INVALID_HANDLE)
        : page_(std::make_unique<uint8_t[]>(kPage)), window_(this) {
        device_.stop_event = stop_event;
        device_.notify_window = window_.handle();
        // In the settled header state: empty page, waiting for one header.
        device_.stream = {page_.get(), 0, kPage, RX_HEADER, kHeaderLength};
    }
    virtual ~PagedRecord() = default;
    // Not copyable: the window keeps this object's address and device_.notify_window points into
    // it, so a copy would notify the original.
    PagedRecord(const PagedRecord &) = delete;
    PagedRecord &operator=(const PagedRecord &) = delete;

    scope_device &device() { return device_; }
    const scope_device &device() const { return device_; }

protected:
    // Runs inside the notification, on the thread that appended.
    virtual void notified(uint32_t message, uintptr_t wparam, intptr_t lparam) = 0;

private:
#ifdef _WIN32
    // A message-only window of the thread that makes the record.
    struct Window : MessageOnlyWindow {
        explicit Window(PagedRecord *owner)
            : MessageOnlyWindow([owner](UINT message, WPARAM wparam, LPARAM lparam) {
                  // Notifications arrive only through rx_append, after construction, so the pure
                  // virtual notified already resolves to the subclass.
                  owner->notified(message, wparam, lparam);
              }) {}
    };
#else
    struct Window : msg_window {
        explicit Window(PagedRecord *record) : msg_window{&Window::on_send}, owner(record) {}
        msg_window *handle() { return this; }
        // Sending on this platform is a direct call on the appending thread; the cast back is
        // valid because handle() hands out this very object.
        static intptr_t on_send(msg_window *window, uint32_t message, uintptr_t wparam,
                                intptr_t lparam) {
            static_cast<Window *>(window)->owner->notified(message, wparam, lparam);
            return 0;
        }
        PagedRecord *owner;
    };
#endif

    // The buffer is owned here, not by the library, so no shutdown call is needed to free it.
    std::unique_ptr<uint8_t[]> page_;
    scope_device device_{};
    Window window_;
};

// A record that checks every notification. Never stopped.
class CheckedRecord : public PagedRecord {
public:
    // Appends one chunk and returns the first fault seen so far, or nullptr.
    const char *append(const uint8_t *chunk, uint32_t length) {
        // rx_append may notify several times inside this call; the settled check runs only if no
        // notification found a fault, so the first fault seen is the one kept.
        rx_append(&device(), chunk, length);
        if (fault_ == nullptr)
            fault_ = settled_stream_fault(device().stream);
        return fault_;
    }
    uint32_t notifications() const { return notifications_; }

private:
    void notified(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
        // Counted even after a fault, so the total reflects every notification sent.
        ++notifications_;
        if (fault_ == nullptr)
            fault_ = notification_fault(device(), message, wparam, lparam);
    }

    uint32_t notifications_ = 0;
    const char *fault_ = nullptr;
};

struct RunResult {
    const char *fault;  // the first broken invariant, or nullptr
    uint32_t notifications;
};

// Feeds the chunk sequence coded in input through a fresh record, checking
// after each chunk and at each notification. Each chunk is a 2-byte
// little-endian length, taken modulo 513 (chunks are at most 512 bytes), then
// that many bytes or what is left.
inline RunResult run_chunk_sequence(const uint8_t *input, size_t size) {
    CheckedRecord record;
    const char *fault = nullptr;
    size_t at = 0;
    while (fault == nullptr && at + 2 <= size) {
        // Little-endian: bytes 0x05 0x02 give 517, which modulo 513 is 4, so 4 bytes follow; a
        // length that works out to 0 still appends an empty chunk.
        const size_t wanted = (input[at] | (input[at + 1] << 8)) % (kReaderChunk + 1);
        at += 2;
        // The last chunk is clipped to what is left, and a single trailing byte too short for a
        // length is ignored.
        const size_t length = wanted < size - at ? wanted : size - at;
        fault = record.append(input + at, static_cast<uint32_t>(length));
        at += length;
    }
    // The loop stops at the first fault, so later input is never fed once an invariant breaks.
    return {fault, record.notifications()};
}

}  // namespace qdr615::rx_check
