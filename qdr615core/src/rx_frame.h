// Frame kinds of the scope's byte stream: start byte, codes and lengths.
#pragma once

#include <cstdint>

namespace rx_frame {

inline constexpr uint8_t kStart = 0x0F;
inline constexpr uint8_t kSamplesCode = 0x31;
inline constexpr uint8_t kSettingsCode = 0x2F;
inline constexpr uint8_t kLastEchoCode = 40;  // echo codes are 0..40

inline constexpr uint32_t kHeaderLength = 6;
inline constexpr uint32_t kEchoLength = 6;
inline constexpr uint32_t kSettingsLength = 29;
inline constexpr uint32_t kTraceBytes = 768;  // 256 triplets of one channel
inline constexpr uint32_t kSamplesOffset = 5;

// Channel flags of a sample frame's byte 2 (also byte 10 of a settings frame).
inline constexpr uint8_t kProbe1x10 = 0x01;
inline constexpr uint8_t kProbe2x10 = 0x02;
inline constexpr uint8_t kChannel1On = 0x04;
inline constexpr uint8_t kChannel2On = 0x08;

// Total length of a sample frame announced by its channel flags: 7, 775 or 1543.
constexpr uint32_t sample_frame_length(uint8_t flags) {
    const uint32_t channels = ((flags & kChannel1On) ? 1u : 0u) + ((flags & kChannel2On) ? 1u : 0u);
    return 7u + kTraceBytes * channels;
}

}  // namespace rx_frame
