#include "command_reader.h"

#include <algorithm>

namespace qdr615sim {

void CommandReader::feed(std::span<const uint8_t> bytes) {
    held_.insert(held_.end(), bytes.begin(), bytes.end());
}

ReceivedItem CommandReader::drop_until_next_start(std::string_view reason) {
    // Search from byte 1: byte 0 is either no start byte or a start byte
    // that began a bad frame; both are dropped.
    const auto next_start = std::find(held_.begin() + 1, held_.end(), kFrameStart);
    ReceivedItem item{false, std::vector<uint8_t>(held_.begin(), next_start), reason};
    held_.erase(held_.begin(), next_start);
    return item;
}

std::optional<ReceivedItem> CommandReader::next() {
    if (held_.empty())
        return std::nullopt;
    if (held_[0] != kFrameStart)
        return drop_until_next_start("no start byte");
    if (held_.size() < kCommandLength)
        return std::nullopt;
    if (held_[5] != kFrameEnd)
        return drop_until_next_start("bad end byte");
    if (checksum(std::span(held_).first(4)) != held_[4])
        return drop_until_next_start("bad checksum");
    ReceivedItem item{
        true, std::vector<uint8_t>(held_.begin(), held_.begin() + kCommandLength), {}};
    held_.erase(held_.begin(), held_.begin() + kCommandLength);
    return item;
}

}  // namespace qdr615sim
