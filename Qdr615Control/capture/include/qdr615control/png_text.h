// Text chunks written into a PNG file's bytes, so that a picture saved by any
// encoder carries the same key/value texts (the frame's settings) as the
// toolkit's writer gives it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qdr615control {

// `png` with one chunk per text inserted after its header chunk (IHDR): tEXt
// when key and value are Latin-1, else iTXt (uncompressed, UTF-8). Keys and
// values are UTF-8; a key is cut to the format's 79 bytes, an empty one is
// skipped. Empty when `png` is not a PNG file starting with a whole IHDR.
std::string AddPngText(const std::string &png,
                       const std::vector<std::pair<std::string, std::string>> &texts);

}  // namespace qdr615control
