// The simulator's --log: one line a frame with its stamp, direction, the bytes shown (all of a
// short frame or with --log-all-bytes, the first 6 of a long one otherwise), the frame's
// protocol name (or why bytes were dropped) and, for a long frame, its length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

struct LoggedFrame {
    double stamp = 0;
    std::string direction;  // start, recv, drop or sent
    std::vector<uint8_t> head;
    size_t length = 0;
    std::string name;  // "TX_COMMAND_SET_TIMEBASE"; for a drop, its reason
};

// The whole lines so far: a line the simulator is still writing is left for the next read.
std::vector<LoggedFrame> read_frame_log(const std::filesystem::path &path);

// How many frames went `direction` ("recv", "sent") under the protocol name `name`.
int count_frames(const std::vector<LoggedFrame> &log, std::string_view direction,
                 std::string_view name);

// Bytes as the log shows them: two upper-case hex digits each, one space between.
std::string log_hex(const std::vector<uint8_t> &bytes);

}  // namespace test_support
