// The key colour of the program's pictures, magenta (red 255, green 0, blue 255 exactly): the
// pixels of it are cut out of a window's outline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qdr615app {

// Pixels [left, right) of row `y` are all of the key colour.
struct KeyRun {
    int y;
    int left;
    int right;

    friend bool operator==(const KeyRun &, const KeyRun &) = default;
};

// The runs of the key colour in a picture of `width` x `height` pixels of three bytes each, row
// after row `stride` bytes apart, top row first; red and blue may come in either order (the key
// reads the same). Each run as long as it goes, rows top to bottom, runs left to right.
std::vector<KeyRun> KeyColourRuns(std::span<const std::uint8_t> pixels, int width, int height,
                                  std::size_t stride);

}  // namespace qdr615app
