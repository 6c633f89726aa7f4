// The simulator's --log: one line a frame with its stamp, direction, the bytes shown (all of a
// short frame or with --log-all-bytes, the first 6 of a long one otherwise) and, for a long
// frame shown in part, its length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct LoggedFrame {
    double stamp = 0;
    std::string direction;  // start, recv, drop or sent
    std::vector<uint8_t> head;
    size_t length = 0;
};

std::vector<LoggedFrame> read_frame_log(const std::filesystem::path &path);

// Bytes as the log shows them: two upper-case hex digits each, one space between.
std::string log_hex(const std::vector<uint8_t> &bytes);

}  // namespace test_support
