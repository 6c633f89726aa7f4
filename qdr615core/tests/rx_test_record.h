// A record as init leaves it, with its own page and a window that keeps a
// snapshot of the record at every notification.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "../fuzz/rx_fuzz_check.h"
#include "protocol.h"
#include "qdr615core.h"
#include "rx_stream.h"
#include "test_support/scope_frames.h"

namespace qdr615::rx_test {

using test_support::Bytes;

struct Notification {
    uint32_t message;
    scope_device record;  // as the window saw it
    Bytes frame;          // the expected_length bytes at the start of the buffer
    const char *fault;    // broken invariant at that moment, or nullptr
};

class TestRecord : public rx_check::PagedRecord {
public:
    using PagedRecord::PagedRecord;

    const rx_buffer &stream() const { return device().stream; }
    const std::vector<Notification> &notifications() const { return notifications_; }

    // Called inside each notification, after the snapshot was taken.
    std::function<void(scope_device &)> on_notify;

    // Hands bytes to rx_append in pieces of at most max_chunk bytes.
    void feed(const Bytes &bytes, size_t max_chunk = kReaderChunk) {
        for (size_t at = 0; at < bytes.size(); at += max_chunk) {
            const size_t n = std::min(max_chunk, bytes.size() - at);
            rx_append(&device(), bytes.data() + at, static_cast<uint32_t>(n));
        }
    }

private:
    void notified(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
        const rx_buffer &s = device().stream;
        const size_t held = std::min<size_t>(s.used, s.expected_length);
        notifications_.push_back({message, device(), Bytes(s.data, s.data + held),
                                  rx_check::notification_fault(device(), message, wparam, lparam)});
        if (on_notify)
            on_notify(device());
    }

    std::vector<Notification> notifications_;
};

// Bytes from hold to reserved3: the mirrored settings behind the stream block,
// without the record's trailing padding (a struct copy need not keep it).
inline constexpr size_t kSettingsStart = offsetof(scope_device, hold);
inline constexpr size_t kSettingsEnd = offsetof(scope_device, reserved3) + 1;

// The mirrored fields: both channel blocks and hold .. trigger_upper_limit.
inline bool same_mirror(const scope_device &a, const scope_device &b) {
    return std::memcmp(a.channel, b.channel, sizeof a.channel) == 0 &&
           std::memcmp(reinterpret_cast<const uint8_t *>(&a) + kSettingsStart,
                       reinterpret_cast<const uint8_t *>(&b) + kSettingsStart,
                       kSettingsEnd - kSettingsStart) == 0;
}

}  // namespace qdr615::rx_test
