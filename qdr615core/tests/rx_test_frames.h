// Builders of the scope's frames as they arrive on the line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace rx_test {

using Bytes = std::vector<uint8_t>;

inline constexpr uint8_t kEnd = 0x04;

// The scope's checksum: the byte that makes the sum of the bytes before it zero.
inline uint8_t checksum(const Bytes &bytes, size_t count) {
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum = static_cast<uint8_t>(sum + bytes[i]);
    return static_cast<uint8_t>(0u - sum);
}

inline Bytes echo_frame(uint8_t code, uint8_t value = 0) {
    Bytes f{0x0F, code, value, 0x00, 0x00, kEnd};
    f[4] = checksum(f, 4);
    return f;
}

// A 29-byte settings frame, zero but for the given (byte, value) pairs.
inline Bytes settings_frame(std::initializer_list<std::pair<size_t, uint8_t>> bytes = {}) {
    Bytes f(29, 0x00);
    f[0] = 0x0F;
    f[1] = 0x2F;
    for (const auto &[index, value] : bytes)
        f[index] = value;
    f[27] = checksum(f, 27);
    f[28] = kEnd;
    return f;
}

// (sample, low, high) of sample i of a channel (1 or 2).
using TripletFn = std::function<std::array<uint8_t, 3>(int channel, int i)>;

// Distinct per channel and sample, so a triplet read from the wrong place shows.
inline std::array<uint8_t, 3> default_triplet(int channel, int i) {
    const auto base = static_cast<uint8_t>(i * 7 + channel * 101);
    return {base, static_cast<uint8_t>(base / 2), static_cast<uint8_t>(base / 2 + 100)};
}

inline Bytes sample_frame(uint8_t flags, const TripletFn &triplet = default_triplet) {
    Bytes f{0x0F, 0x31, flags, 0x00, 0x00};
    for (int i = 0; i < 256; ++i) {
        for (int channel = 1; channel <= 2; ++channel) {
            if (!(flags & (channel == 1 ? 0x04 : 0x08)))
                continue;
            const auto t = triplet(channel, i);
            f.insert(f.end(), t.begin(), t.end());
        }
    }
    f.push_back(checksum(f, f.size()));
    f.push_back(kEnd);
    return f;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace rx_test
