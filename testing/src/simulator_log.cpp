/*
 * Reads the simulator's frame log back into LoggedFrame values, one per line, and formats bytes
 * the way the log writes them, so a test can compare a frame's head with log_hex of the bytes it
 * expects.
 */
#include "testing/simulator_log.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace test_support {

std::vector<LoggedFrame> read_frame_log(const std::filesystem::path &path) {
    std::vector<LoggedFrame> frames;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        LoggedFrame f;
        words >> f.stamp >> f.direction;
        std::string word;
        bool long_frame = false;
        // Hex words count only before "..."; the first word after it, or any word that is not two
        // hex digits, ends the loop.
        while (words >> word) {
            if (word == "...") {
                long_frame = true;
            } else if (word.size() == 2 && std::isxdigit(static_cast<unsigned char>(word[0])) &&
                       std::isxdigit(static_cast<unsigned char>(word[1])) && !long_frame) {
                f.head.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
            } else {
                break;
            }
        }
        f.length = f.head.size();
        // A long frame ends with "<length> bytes".
        const size_t at = line.rfind(' ', line.size() - std::string(" bytes").size() - 1);
        if (long_frame && line.ends_with(" bytes") && at != std::string::npos)
            f.length = std::stoul(line.substr(at + 1));
        frames.push_back(std::move(f));
    }
    return frames;
}

std::string log_hex(const std::vector<uint8_t> &bytes) {
    std::string text;
    for (const uint8_t b : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, text.empty() ? "%02X" : " %02X", b);
        text += hex;
    }
    return text;
}

}  // namespace test_support
