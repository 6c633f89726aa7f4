/*
 * Serializes values to or from one byte vector, in the direction chosen by loading_. Saving
 * appends to bytes_; loading reads from read_at_ onward. A 32-bit integer takes four bytes, least
 * significant first, and a blob is a 32-bit length followed by its bytes. After any read runs
 * short, ok_ stays false and every later take fails.
 */
#include "com/persist.h"

#include <cstring>

namespace com {

bool PropertyExchange::take(std::size_t count, const std::uint8_t *&at) {
    // The subtraction cannot wrap, because read_at_ only ever advances by counts already checked
    // against the size.
    if (!ok_ || bytes_.size() - read_at_ < count) {
        ok_ = false;
        return false;
    }
    at = bytes_.data() + read_at_;
    read_at_ += count;
    return true;
}

bool PropertyExchange::exchange_u32(std::uint32_t &value) {
    if (!loading_) {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        return true;
    }
    const std::uint8_t *at = nullptr;
    if (!take(4, at))
        return false;
    value = static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
            static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
    return true;
}

bool PropertyExchange::exchange_i32(std::int32_t &value) {
    // Signed values travel as their two's-complement bits, so -1 is stored as four 0xFF bytes.
    auto bits = static_cast<std::uint32_t>(value);
    if (!exchange_u32(bits))
        return false;
    value = static_cast<std::int32_t>(bits);
    return true;
}

bool PropertyExchange::exchange_blob(std::vector<std::uint8_t> &blob) {
    if (!loading_) {
        auto size = static_cast<std::uint32_t>(blob.size());
        exchange_u32(size);
        bytes_.insert(bytes_.end(), blob.begin(), blob.end());
        return true;
    }
    std::uint32_t size = 0;
    const std::size_t mark = read_at_;
    const std::uint8_t *at = nullptr;
    // A length beyond the bytes left is a damaged stream, not a reason to allocate.
    if (!exchange_u32(size) || !take(size, at)) {
        // The read position goes back to before the length; ok_ keeps the failure recorded by
        // take.
        read_at_ = mark;
        return false;
    }
    blob.assign(at, at + size);
    return true;
}

}  // namespace com
