/*
 * Builds scope frames byte by byte. Each frame starts with kFrameStart and ends with kFrameEnd,
 * and the byte just before the end is a checksum over every byte before it. Command frames are six
 * bytes, settings frames 29, and sample frames carry interleaved triplets of the enabled channels.
 */
#include "test_support/scope_frames.h"

namespace test_support {

uint8_t frame_checksum(const Bytes &bytes, size_t count) {
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum = static_cast<uint8_t>(sum + bytes[i]);
    // The checksum is the negated 8-bit sum. For 0F 01 00 00 the sum is 0x10, so the checksum is
    // 0xF0 and the five bytes total 0x100.
    return static_cast<uint8_t>(0u - sum);
}

Bytes command_bytes(uint8_t code, uint8_t first, uint8_t second) {
    Bytes f{kFrameStart, code, first, second, 0x00, kFrameEnd};
    f[4] = frame_checksum(f, 4);
    return f;
}

Bytes settings_frame(std::initializer_list<std::pair<size_t, uint8_t>> bytes) {
    Bytes f(29, 0x00);
    f[0] = kFrameStart;
    f[1] = 0x2F;
    // Pairs may replace bytes 0 and 1, but bytes 27 and 28 are set afterwards from the others.
    for (const auto &[index, value] : bytes)
        f[index] = value;
    f[27] = frame_checksum(f, 27);
    f[28] = kFrameEnd;
    return f;
}

std::array<uint8_t, 3> distinct_triplet(int channel, int i) {
    // Channel 1, sample 40: 280 + 101 = 381, kept as 125, which gives (125, 62, 162). Channel 2 at
    // sample 0 gives (202, 101, 201).
    const auto base = static_cast<uint8_t>(i * 7 + channel * 101);
    return {base, static_cast<uint8_t>(base / 2), static_cast<uint8_t>(base / 2 + 100)};
}

Bytes sample_frame(uint8_t flags, const TripletFn &triplet) {
    Bytes f{kFrameStart, 0x31, flags, 0x00, 0x00};
    // Samples come in order, channel 1 before channel 2 for each sample. With both channels on,
    // the frame is 5 + 1536 + 2 = 1543 bytes; with one, it is 775.
    for (int i = 0; i < 256; ++i) {
        for (int channel = 1; channel <= 2; ++channel) {
            if (!(flags & (channel == 1 ? 0x04 : 0x08)))
                continue;
            const auto t = triplet(channel, i);
            f.insert(f.end(), t.begin(), t.end());
        }
    }
    f.push_back(frame_checksum(f, f.size()));
    f.push_back(kFrameEnd);
    return f;
}

Bytes level_sample_frame(uint8_t channel1, uint8_t channel2) {
    return sample_frame(0x0C, [=](int channel, int) -> std::array<uint8_t, 3> {
        const uint8_t v = channel == 1 ? channel1 : channel2;
        return {v, v, v};
    });
}

uint8_t channel_flags(bool channel1, bool channel2) {
    return static_cast<uint8_t>((channel1 ? 0x04 : 0) | (channel2 ? 0x08 : 0));
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace test_support
