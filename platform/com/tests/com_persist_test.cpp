/*
 * Checks com::PropertyExchange, one object that writes when default-constructed and reads when
 * built from bytes, so a single exchange method serves both save and load. Saving writes
 * fixed-size little-endian integers and a length-prefixed blob, and loading replays the same calls
 * in the same order. A read past the end, or a blob length the bytes cannot hold, clears ok() and
 * leaves the target value untouched.
 */
#include <gtest/gtest.h>

#include "com/persist.h"

namespace {

using com::PropertyExchange;

// The exchange a control runs for both directions.
struct State {
    std::uint32_t version = 0;
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    std::vector<std::uint8_t> blob;

    // The order of calls is the format: the stream holds no field names, so a load must make the
    // same calls in the same order as the save.
    void exchange(PropertyExchange &px) {
        px.exchange_u32(version);
        px.exchange_i32(cx);
        px.exchange_i32(cy);
        px.exchange_blob(blob);
    }
};

TEST(PropertyExchange, SaveThenLoadRestoresEveryValue) {
    State saved{0x00010000, 4233, -1, {1, 2, 0, 255}};
    PropertyExchange out;
    EXPECT_FALSE(out.loading());
    saved.exchange(out);
    // Three 4-byte integers, the blob's 4-byte length and its 4 bytes: 4*4 + 4 = 20.
    EXPECT_EQ(out.bytes().size(), 4u * 4 + 4);
    // Little-endian: the version's low half first.
    EXPECT_EQ((std::vector<std::uint8_t>(out.bytes().begin(), out.bytes().begin() + 4)),
              (std::vector<std::uint8_t>{0x00, 0x00, 0x01, 0x00}));

    PropertyExchange in(out.bytes());
    EXPECT_TRUE(in.loading());
    State loaded;
    loaded.exchange(in);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(loaded.version, saved.version);
    EXPECT_EQ(loaded.cx, saved.cx);
    EXPECT_EQ(loaded.cy, saved.cy);
    EXPECT_EQ(loaded.blob, saved.blob);
}

TEST(PropertyExchange, ShortOrDamagedStreamsFailWithoutInventingValues) {
    PropertyExchange out;
    State{7, 8, 9, {1, 2, 3}}.exchange(out);
    const std::vector<std::uint8_t> full = out.bytes();

    // The stream is 4+4+4+4+3 = 19 bytes. The cuts fall on empty, inside the version (3), just
    // after it (4), inside cy (11), inside the blob length (15) and inside the blob data (18).
    for (std::size_t cut : {0u, 3u, 4u, 11u, 15u, 18u}) {
        SCOPED_TRACE(cut);
        PropertyExchange in(std::span(full.data(), cut));
        // The 100s and {42} show which fields a failed read left alone. No cut leaves the whole
        // blob, so it always keeps 42.
        State loaded{100, 100, 100, {42}};
        loaded.exchange(in);
        EXPECT_FALSE(in.ok());
        // Whatever was read before the cut is taken, nothing after it.
        EXPECT_EQ(loaded.version, cut >= 4 ? 7u : 100u);
        EXPECT_EQ(loaded.cx, cut >= 8 ? 8 : 100);
        EXPECT_EQ(loaded.blob, std::vector<std::uint8_t>{42});
    }

    // A blob length far beyond the bytes is refused, not allocated.
    const std::vector<std::uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2};
    PropertyExchange in(huge);
    std::vector<std::uint8_t> blob{9};
    // The length prefix exceeds the two bytes that follow, so exchange_blob returns false and the
    // caller's vector keeps its old content instead of being resized.
    EXPECT_FALSE(in.exchange_blob(blob));
    EXPECT_EQ(blob, std::vector<std::uint8_t>{9});
    EXPECT_FALSE(in.ok());
}

}  // namespace
