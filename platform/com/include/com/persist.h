// A control's saved state as bytes: values are exchanged in one routine for load and save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace com {

// Little-endian 32-bit values and length-prefixed blobs, in the order exchanged.
class PropertyExchange {
public:
    // Saving: starts with no bytes.
    PropertyExchange() = default;
    // Loading from `bytes`.
    explicit PropertyExchange(std::span<const std::uint8_t> bytes)
        : loading_(true), bytes_(bytes.begin(), bytes.end()) {}

    bool loading() const { return loading_; }
    // False once a load ran past the end of the bytes; further loads change nothing.
    bool ok() const { return ok_; }

    // Saving writes `value`; loading reads into it (and leaves it alone when the bytes end).
    bool exchange_u32(std::uint32_t &value);
    bool exchange_i32(std::int32_t &value);
    bool exchange_blob(std::vector<std::uint8_t> &blob);

    const std::vector<std::uint8_t> &bytes() const { return bytes_; }

private:
    bool take(std::size_t count, const std::uint8_t *&at);

    bool loading_ = false;
    bool ok_ = true;
    std::vector<std::uint8_t> bytes_;
    std::size_t read_at_ = 0;
};

}  // namespace com
