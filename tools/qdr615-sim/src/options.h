// Command line of qdr615-sim.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "waveform.h"

namespace qdr615sim {

struct Options {
    int com_number = 1;               // registered as COMn
    std::optional<std::string> link;  // explicit link path instead of a COM name
    bool paced = true;                // 5760 bytes/s, else as fast as the reader takes
    std::array<WaveShape, 2> waves{WaveShape::kSine, WaveShape::kSquare};
    std::optional<uint64_t> seed;  // none: a new seed each run
    std::optional<std::string> log_path;
    bool log_all_bytes = false;  // every byte of long frames in the log
    bool help = false;
};

struct ParsedOptions {
    Options options;
    std::string error;  // empty when the command line was understood
};

ParsedOptions parse_options(const std::vector<std::string_view> &args);

// "COM1".."COMn" in any case, n >= 1.
std::optional<int> parse_com_name(std::string_view name);

std::string help_text();

}  // namespace qdr615sim
