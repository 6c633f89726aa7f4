/*
 * Parses the simulator's frame log into LoggedFrame records, counts frames by direction and name,
 * and formats bytes in the log's own hex style. Each whole line yields one frame: its stamp, its
 * direction, the leading hex bytes, then a name with an optional length.
 */
#include "test_support/simulator_log.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace test_support {

std::vector<LoggedFrame> read_frame_log(const std::filesystem::path &path) {
    std::vector<LoggedFrame> frames;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (in.eof())
            break;  // no newline yet
        std::istringstream words(line);
        LoggedFrame f;
        words >> f.stamp >> f.direction;
        // The remaining words are rejoined with single spaces, so a multi-word drop reason keeps
        // its words but not its original spacing.
        std::string word, rest;
        bool long_frame = false;
        // Two-digit hex words count as bytes until "...", which marks a long frame. After it, and
        // from the first word that is not a byte, the rest of the line belongs to the name.
        while (words >> word) {
            if (word == "...") {
                long_frame = true;
            } else if (word.size() == 2 && std::isxdigit(static_cast<unsigned char>(word[0])) &&
                       std::isxdigit(static_cast<unsigned char>(word[1])) && !long_frame) {
                f.head.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
            } else {
                rest = word;
                break;
            }
        }
        // The rest is the name, then "<length> bytes" for a frame longer than a settings frame.
        for (std::string more; words >> more;)
            rest += " " + more;
        f.length = f.head.size();
        constexpr std::string_view kBytes = " bytes";
        // For "TX_COMMAND_SET_TIMEBASE 1543 bytes", end falls just after "1543" and the space
        // before it bounds the number. length becomes 1543 and the name is cut back to
        // "TX_COMMAND_SET_TIMEBASE". Otherwise length stays the number of bytes shown.
        if (rest.ends_with(kBytes)) {
            const size_t end = rest.size() - kBytes.size();
            const size_t space = rest.rfind(' ', end - 1);
            const size_t at = space == std::string::npos ? 0 : space + 1;
            if (at < end && std::isdigit(static_cast<unsigned char>(rest[at]))) {
                f.length = std::stoul(rest.substr(at, end - at));
                rest.erase(space == std::string::npos ? 0 : space);
            }
        }
        f.name = std::move(rest);
        frames.push_back(std::move(f));
    }
    return frames;
}

int count_frames(const std::vector<LoggedFrame> &log, std::string_view direction,
                 std::string_view name) {
    int count = 0;
    for (const LoggedFrame &f : log)
        count += f.direction == direction && f.name == name;
    return count;
}

std::string log_hex(const std::vector<uint8_t> &bytes) {
    std::string text;
    for (const uint8_t b : bytes) {
        char hex[4];
        // A space goes before every byte but the first, so {0x0F, 0xA0} gives "0F A0".
        std::snprintf(hex, sizeof hex, text.empty() ? "%02X" : " %02X", b);
        text += hex;
    }
    return text;
}

}  // namespace test_support
