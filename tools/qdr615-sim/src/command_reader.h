// Splits the bytes the PC sends into command frames, checking start byte,
// checksum and end byte, and resynchronising on the next start byte after
// anything it does not understand.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "protocol.h"

namespace qdr615sim {

struct ReceivedItem {
    bool valid = false;          // a whole, checked command frame
    std::vector<uint8_t> bytes;  // the frame, or the bytes dropped
    std::string_view reason;     // why they were dropped; empty when valid
};

class CommandReader {
public:
    void feed(std::span<const uint8_t> bytes);

    // The next frame or run of dropped bytes; nothing while a frame is still
    // arriving.
    std::optional<ReceivedItem> next();

    // Forgets a frame cut off by a client that went away.
    void clear() { held_.clear(); }
    size_t held() const { return held_.size(); }

private:
    ReceivedItem drop_until_next_start(std::string_view reason);

    std::vector<uint8_t> held_;
};

}  // namespace qdr615sim
