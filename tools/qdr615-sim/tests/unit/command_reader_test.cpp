/*
 * Checks CommandReader, which collects fed bytes and hands out one item per next() call. Each item
 * is either a whole valid frame or a run of bytes dropped with a reason. An incomplete frame stays
 * in held() until more bytes arrive. The frames here are six bytes, starting with 0x0F and ending
 * with 0x04.
 */
#include "command_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qdr615sim {
namespace {

using Bytes = std::vector<uint8_t>;

struct Expected {
    bool valid;
    Bytes bytes;
    std::string reason;
};

struct ReaderCase {
    std::string name;
    std::vector<Bytes> feeds;  // fed one after another, draining after each
    std::vector<Expected> items;
    size_t left_held;
};

// Two valid frames used as references: code 0x18 with zero values, and code 0x23 with value 0x0A.
const Bytes kHold = {0x0F, 0x18, 0x00, 0x00, 0xD9, 0x04};
const Bytes kTimebase = {0x0F, 0x23, 0x0A, 0x00, 0xC4, 0x04};

TEST(CommandReader, FramesDropsAndResync) {
    // In the cut-off case the reader sees 0F 23 0F 23 0A 00, whose sixth byte is not the end byte,
    // so only the first two bytes are dropped and the scan resumes at the next 0x0F. In the
    // two-frames case, 14 bytes give two frames and leave 2 held.
    const std::vector<ReaderCase> cases = {
        {"whole frame", {kHold}, {{true, kHold, ""}}, 0},
        {"split 3+3", {{0x0F, 0x18, 0x00}, {0x00, 0xD9, 0x04}}, {{true, kHold, ""}}, 0},
        {"incomplete waits", {{0x0F, 0x18, 0x00, 0x00}}, {}, 4},
        {"garbage first",
         {{0x11, 0x22, 0x33, 0x0F, 0x18, 0x00, 0x00, 0xD9, 0x04}},
         {{false, {0x11, 0x22, 0x33}, "no start byte"}, {true, kHold, ""}},
         0},
        {"bad checksum resyncs on next start byte",
         {{0x0F, 0x18, 0x00, 0x00, 0xD8, 0x04}, kTimebase},
         {{false, {0x0F, 0x18, 0x00, 0x00, 0xD8, 0x04}, "bad checksum"}, {true, kTimebase, ""}},
         0},
        {"bad end byte",
         {{0x0F, 0x18, 0x00, 0x00, 0xD9, 0x05}},
         {{false, {0x0F, 0x18, 0x00, 0x00, 0xD9, 0x05}, "bad end byte"}},
         0},
        {"cut-off frame then a whole one",
         {{0x0F, 0x23}, kTimebase},
         {{false, {0x0F, 0x23}, "bad end byte"}, {true, kTimebase, ""}},
         0},
        {"two frames and a part",
         {{0x0F, 0x18, 0x00, 0x00, 0xD9, 0x04, 0x0F, 0x23, 0x0A, 0x00, 0xC4, 0x04, 0x0F, 0x02}},
         {{true, kHold, ""}, {true, kTimebase, ""}},
         2},
        {"garbage without any start byte",
         {{0x01, 0x02, 0x03}},
         {{false, {1, 2, 3}, "no start byte"}},
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CommandReader reader;
        std::vector<ReceivedItem> got;
        for (const auto &feed : c.feeds) {
            reader.feed(feed);
            // Draining after each feed shows that a frame split across feeds waits in the reader
            // instead of being dropped.
            while (auto item = reader.next())
                got.push_back(*item);
        }
        ASSERT_EQ(got.size(), c.items.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].valid, c.items[i].valid) << i;
            EXPECT_EQ(got[i].bytes, c.items[i].bytes) << i;
            EXPECT_EQ(std::string(got[i].reason), c.items[i].reason) << i;
        }
        EXPECT_EQ(reader.held(), c.left_held);
    }
}

TEST(CommandReader, ClearForgetsAPartialFrame) {
    CommandReader reader;
    reader.feed(std::vector<uint8_t>{0x0F, 0x18, 0x00});
    // Without clear, the three held bytes would sit in front of kTimebase and spoil the frame.
    reader.clear();
    reader.feed(kTimebase);
    const auto item = reader.next();
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->valid);
    EXPECT_EQ(item->bytes, kTimebase);
}

}  // namespace
}  // namespace qdr615sim
