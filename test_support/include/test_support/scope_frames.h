// The scope's frames as they arrive on the line, built here byte by byte so that tests check the
// device library's own encoder and decoders against an independent account of the wire.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace test_support {

using Bytes = std::vector<uint8_t>;

inline constexpr uint8_t kFrameStart = 0x0F;
inline constexpr uint8_t kFrameEnd = 0x04;

// The byte that makes the sum of the first `count` bytes and itself a multiple of 256.
uint8_t frame_checksum(const Bytes &bytes, size_t count);

// A six-byte frame: a command to the scope, or the scope's echo of one.
Bytes command_bytes(uint8_t code, uint8_t first = 0, uint8_t second = 0);

// A 29-byte settings frame, zero but for the given (byte, value) pairs.
Bytes settings_frame(std::initializer_list<std::pair<size_t, uint8_t>> bytes = {});

// (sample, low, high) of sample i of a channel (1 or 2).
using TripletFn = std::function<std::array<uint8_t, 3>(int channel, int i)>;

// Distinct per channel and sample, so a triplet read from the wrong place shows.
std::array<uint8_t, 3> distinct_triplet(int channel, int i);

// A sample frame: 256 triplets of each channel that `flags` turns on (bit 2 channel 1, bit 3
// channel 2), interleaved.
Bytes sample_frame(uint8_t flags, const TripletFn &triplet = distinct_triplet);

// A sample frame with both channels on and every sample of a channel equal.
Bytes level_sample_frame(uint8_t channel1, uint8_t channel2);

// The flags byte of a sample frame with the given channels on.
uint8_t channel_flags(bool channel1, bool channel2);

Bytes concat(std::initializer_list<Bytes> parts);

}  // namespace test_support
