// The stream as the reader feeds it: chunks that do not line up with frames,
// garbage, broken checksums, a record without a buffer, the overflow guard and
// the stop.
#include <gtest/gtest.h>

#include <string>

#include "rx_test_record.h"
#include "stop_event.h"
#include "test_support/private_home.h"
#include "test_support/scope_frames.h"

using namespace qdr615;  // the library's internals under test

namespace {

using rx_test::TestRecord;
using test_support::Bytes;
using test_support::command_bytes;
using test_support::concat;

// S is what each echo and settings frame in the cases below notifies, and M is what each sample
// frame notifies.
constexpr uint32_t S = WM_SCOPE_SETTINGS;
constexpr uint32_t M = WM_SCOPE_SAMPLES;

// Gives bytes [from, to) of a frame. to is clamped to the size, so slice(both, 1536, 1543) of the
// 1543-byte frame takes its last 7 bytes; from must not pass the end.
Bytes slice(const Bytes &bytes, size_t from, size_t to) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(std::min(to, bytes.size())));
}

// Spoils both checks a frame carries: the checksum no longer brings the sum to zero, and the end
// byte is no longer 0x04. The last case expects such frames to be decoded and notified all the
// same.
Bytes broken_tail(Bytes frame) {
    frame[frame.size() - 2] ^= 0xFF;  // checksum
    frame.back() = 0x00;              // end byte
    return frame;
}

class RxStream : public ::testing::Test {
protected:
    // Stops the test if the private home could not be made, since the trace checks read from it.
    void SetUp() override { ASSERT_TRUE(home_.ok()); }
    test_support::PrivateHome home_;
};

TEST_F(RxStream, ChunkSequences) {
    // A hold-on echo: start 0x0F, code 0x18 (24), value 0, a zero, the checksum and end 0x04. 0x0F
    // + 0x18 + 0xD9 = 0x100, so the checksum zeroes the sum.
    const Bytes hold_on = {0x0F, 0x18, 0x00, 0x00, 0xD9, 0x04};
    // Flags 0x0C set both channel bits (0x04 and 0x08), so the frame is 5 header bytes, 256 × 2
    // triplets of 3 bytes, then checksum and end: 5 + 1536 + 2 = 1543, the expected_length its
    // cases check.
    const Bytes both = test_support::sample_frame(0x0C);
    struct Case {
        const char *name;
        std::vector<Bytes> chunks;
        std::vector<uint32_t> messages;
        uint32_t used;
        int32_t state;
        uint32_t expected_length;
    };
    // used, parse_state and expected_length describe the stream after the last chunk. Two echoes
    // plus 4 bytes of a third leave 4 held. The sample frame split 512 + 88 leaves 600 held in
    // RX_SAMPLES. Its last 7 bytes plus 10 settings bytes leave 10 in RX_SETTINGS, awaiting 29.
    // Five unknown bytes stay held, fewer than a header, while ten bytes without a 0x0F are
    // dropped.
    const Case cases[] = {
        {"echo in one chunk", {hold_on}, {S}, 0, RX_HEADER, 6},
        {"first half of an echo", {slice(hold_on, 0, 3)}, {}, 3, RX_HEADER, 6},
        {"echo in 3 + 3", {slice(hold_on, 0, 3), slice(hold_on, 3, 6)}, {S}, 0, RX_HEADER, 6},
        {"garbage then echo", {concat({{0x11, 0x22, 0x33}, hold_on})}, {S}, 0, RX_HEADER, 6},
        {"two echoes and a third begun",
         {concat({command_bytes(24), command_bytes(22), slice(command_bytes(7), 0, 4)})},
         {S, S},
         4,
         RX_HEADER,
         6},
        {"code 41 is no frame start",
         {concat({{0x0F, 0x29, 0x00, 0x00, 0xC8, 0x04}, hold_on})},
         {S},
         0,
         RX_HEADER,
         6},
        {"code 46 is no frame start",
         {concat({{0x0F, 0x2E, 0x00, 0x00, 0xC3, 0x04}, hold_on})},
         {S},
         0,
         RX_HEADER,
         6},
        {"code 0x98 is no frame start",
         {concat({{0x0F, 0x98, 0x00, 0x00, 0x59, 0x04}, hold_on})},
         {S},
         0,
         RX_HEADER,
         6},
        {"a start byte inside garbage starts a frame",
         {{0xAA, 0x0F, 0x10, 0x00, 0x00, 0xE1, 0x04}},
         {S},
         0,
         RX_HEADER,
         6},
        {"garbage without a start byte is dropped",
         {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
         {},
         0,
         RX_HEADER,
         6},
        {"fewer than 6 bytes wait", {{1, 2, 3, 4, 5}}, {}, 5, RX_HEADER, 6},
        {"sample frame still arriving",
         {slice(both, 0, 512), slice(both, 512, 600)},
         {},
         600,
         RX_SAMPLES,
         1543},
        {"sample frame whole, settings begun",
         {slice(both, 0, 512), slice(both, 512, 1024), slice(both, 1024, 1536),
          concat({slice(both, 1536, 1543), slice(test_support::settings_frame(), 0, 10)})},
         {M},
         10,
         RX_SETTINGS,
         29},
        {"broken checksum and end byte",
         {broken_tail(hold_on), broken_tail(test_support::settings_frame()),
          broken_tail(test_support::sample_frame(0x00))},
         {S, S, M},
         0,
         RX_HEADER,
         6},
    };
    // Each case gets a fresh record, so no bytes or notifications carry over.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestRecord record;
        for (const Bytes &chunk : c.chunks)
            record.feed(chunk);
        std::vector<uint32_t> messages;
        for (const auto &n : record.notifications()) {
            messages.push_back(n.message);
            // Each snapshot must also keep the record's invariants as the fuzz checker judges
            // them; the fault text is printed if not.
            EXPECT_EQ(n.fault, nullptr) << n.fault;
        }
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(record.stream().used, c.used);
        EXPECT_EQ(record.stream().parse_state, c.state);
        EXPECT_EQ(record.stream().expected_length, c.expected_length);
    }
}

TEST_F(RxStream, EchoOfHoldOnSetsHoldAndTracesOnce) {
    TestRecord record;
    record.feed({0x0F, 0x18, 0x00, 0x00, 0xD9, 0x04});
    EXPECT_EQ(record.device().hold, 1);
    // The trace is compared whole, so a second line for the same echo would fail.
    EXPECT_EQ(home_.trace_text(), "RECEIVED - TX_COMMAND_HOLD_ON\n");
}

// A record whose init got no page is never written through.
TEST_F(RxStream, RecordWithoutBufferDropsEveryChunk) {
    // A page the record does not own. It must come out all zero, showing nothing was written
    // through data when capacity is 0.
    uint8_t page[64] = {};
    struct Case {
        uint8_t *data;
        uint32_t capacity;
    };
    for (const Case &c : {Case{nullptr, 4096}, Case{page, 0}, Case{nullptr, 0}}) {
        SCOPED_TRACE("capacity " + std::to_string(c.capacity));
        TestRecord record;
        record.device().stream.data = c.data;
        record.device().stream.capacity = c.capacity;
        record.feed(command_bytes(24));
        EXPECT_TRUE(record.notifications().empty());
        EXPECT_EQ(record.device().hold, 0);
        EXPECT_EQ(record.stream().used, 0u);
    }
    EXPECT_EQ(std::count(std::begin(page), std::end(page), 0), 64);
}

// The guard looks at the bytes held: more than capacity - 512 drops the chunk
// with a warning in the trace (never on the host's standard error) and goes on.
TEST_F(RxStream, OverflowGuard) {
    struct Case {
        uint32_t used;
        bool dropped;
    };
    for (const Case &c : {Case{4096 - 512, false}, Case{4096 - 511, true}, Case{4096, true}}) {
        SCOPED_TRACE("used " + std::to_string(c.used));
        test_support::PrivateHome home;  // a trace of this case's own
        TestRecord record;
        // used is raised without writing data, so the held bytes are zeros the parser treats as
        // garbage. At 3584 the echo still fits and everything is consumed; at 3585 or more the
        // chunk is dropped and used stays as set.
        record.device().stream.used = c.used;  // zero bytes: garbage
        testing::internal::CaptureStderr();
        record.feed(command_bytes(24));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        const std::string trace = home.trace_text();
        if (c.dropped) {
            EXPECT_EQ(trace, "Panic: Buffer overflow imminent\n");
            EXPECT_TRUE(record.notifications().empty());
            EXPECT_EQ(record.stream().used, c.used);
        } else {
            EXPECT_EQ(trace, "RECEIVED - TX_COMMAND_HOLD_ON\n");
            EXPECT_EQ(record.notifications().size(), 1u);
            EXPECT_EQ(record.stream().used, 0u);
        }
    }
}

// Once the stop is signalled nothing more is decoded or notified; the bytes
// stay, and the next connection goes on from them.
TEST_F(RxStream, StopLeavesTheRestHeld) {
    const qdr615_handle stop = stop_event_create();
    ASSERT_NE(stop, QDR615_INVALID_HANDLE);
    // The record watches this stop; the window below signals it from inside the first
    // notification.
    TestRecord record(stop);
    record.on_notify = [&](scope_device &) { stop_event_signal(stop); };

    // The 6 + 6 + 29 = 41 bytes lead to only the hold-on echo being notified before the stop. That
    // leaves 6 + 29 = 35 bytes held and the code-22 echo undecoded, so autorange stays 0.
    record.feed(concat({command_bytes(24), command_bytes(22), test_support::settings_frame()}));
    EXPECT_EQ(record.notifications().size(), 1u);
    EXPECT_EQ(record.device().hold, 1);
    EXPECT_EQ(record.device().autorange, 0);
    EXPECT_EQ(record.stream().used, 35u);
    EXPECT_EQ(home_.trace_text(), "RECEIVED - TX_COMMAND_HOLD_ON\n");

    record.feed(command_bytes(25));  // arrives after the stop: kept, not decoded
    EXPECT_EQ(record.notifications().size(), 1u);
    // 35 + 6 = 41: the chunk is appended even though no parsing follows.
    EXPECT_EQ(record.stream().used, 41u);

    record.on_notify = nullptr;
    // With the stop reset, one rx_parse decodes all three held frames, for 1 + 3 = 4
    // notifications, after which autorange is 1 and hold is 0.
    ASSERT_TRUE(stop_event_reset(stop));
    rx_parse(&record.device());
    ASSERT_EQ(record.notifications().size(), 4u);
    EXPECT_EQ(record.device().autorange, 1);
    EXPECT_EQ(record.device().hold, 0);
    EXPECT_EQ(record.stream().used, 0u);
    EXPECT_TRUE(stop_event_close(stop));
}

}  // namespace
