// Seeded noise: the same seed gives the same sequence on every platform.
#pragma once

#include <cstdint>

namespace qdr615sim {

class Noise {
public:
    explicit Noise(uint64_t seed) : state_(seed) {}

    // -1, 0 or +1 screen counts.
    int next_count() { return static_cast<int>(next() % 3) - 1; }

private:
    // splitmix64: small, fast and fully specified.
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    uint64_t state_;
};

}  // namespace qdr615sim
