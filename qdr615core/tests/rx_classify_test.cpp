// Frame starts and resynchronisation over bytes that start no frame.
#include <gtest/gtest.h>

#include <string>

#include "rx_test_record.h"

using namespace qdr615;  // the library's internals under test

namespace {

using rx_test::TestRecord;
using test_support::Bytes;

// Places the bytes straight into the record's receive buffer and marks exactly that many as held,
// so rx_classify and rx_resync see these bytes and nothing fed before them.
void hold(TestRecord &record, const Bytes &bytes) {
    std::copy(bytes.begin(), bytes.end(), record.device().stream.data);
    record.device().stream.used = static_cast<uint32_t>(bytes.size());
}

// Writes each byte as a decimal number followed by a space (for example {15, 49} gives "15 49 "),
// used only to label each case in failure traces.
std::string hex(const Bytes &bytes) {
    std::string text;
    for (uint8_t b : bytes)
        text += std::to_string(b) + " ";
    return text;
}

// Each case holds a six-byte header and the expected result: whether it starts a frame, the parse
// state it picks and the length it expects. For code 0x31 only bits 2 and 3 of the third byte
// matter: neither set gives 7, one of them gives 775, both give 1543.
TEST(RxClassify, HeaderKindAndLength) {
    struct Case {
        Bytes header;
        bool frame;
        int32_t state;
        uint32_t length;
    };
    std::vector<Case> cases = {
        {{0x0F, 0x31, 0x00, 0, 0, 0}, true, RX_SAMPLES, 7},
        {{0x0F, 0x31, 0x04, 0, 0, 0}, true, RX_SAMPLES, 775},
        {{0x0F, 0x31, 0x08, 0, 0, 0}, true, RX_SAMPLES, 775},
        {{0x0F, 0x31, 0x0C, 0, 0, 0}, true, RX_SAMPLES, 1543},
        {{0x0F, 0x31, 0xF3, 0, 0, 0}, true, RX_SAMPLES, 7},  // only bits 2 and 3 count
        {{0x0F, 0x31, 0xFF, 0, 0, 0}, true, RX_SAMPLES, 1543},
        {{0x0F, 0x2F, 0x0C, 0, 0, 0}, true, RX_SETTINGS, 29},
        {{0x0F, 0x00, 0x00, 0, 0, 0}, true, RX_ECHO, 6},
        {{0x0F, 0x18, 0x00, 0, 0, 0}, true, RX_ECHO, 6},
        {{0x0F, 0x28, 0x00, 0, 0, 0}, true, RX_ECHO, 6},
        {{0x0E, 0x18, 0x00, 0, 0, 0}, false, RX_HEADER, 6},
        {{0xF0, 0x2F, 0x00, 0, 0, 0}, false, RX_HEADER, 6},
    };
    // Codes that are no frame kind, among them codes whose signed value is <= 40.
    for (uint8_t code :
         {0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x30, 0x32, 0x7F, 0x80, 0x98, 0xA8, 0xFF}) {
        // These keep start byte 0x0F and third byte 0x0C, so the code byte alone is what makes the
        // header no frame.
        cases.push_back({{0x0F, code, 0x0C, 0, 0, 0}, false, RX_HEADER, 6});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(hex(c.header));
        TestRecord record;
        hold(record, c.header);
        // Starting from RX_SETTINGS shows that a rejected header puts the state back to RX_HEADER
        // with length 6, and that classifying never consumes the six held bytes.
        record.device().stream.parse_state = RX_SETTINGS;  // whatever came before
        EXPECT_EQ(rx_classify(&record.device()), c.frame);
        EXPECT_EQ(record.stream().parse_state, c.state);
        EXPECT_EQ(record.stream().expected_length, c.length);
        EXPECT_EQ(record.stream().used, 6u);
    }
}

TEST(RxResync, DropsUpToTheNextStartByte) {
    struct Case {
        Bytes held;
        Bytes left;
    };
    const Case cases[] = {
        {{0x11, 0x22, 0x33, 0x0F, 0x18, 0x00}, {0x0F, 0x18, 0x00}},
        {{0x0F, 0x29, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x18}, {0x0F, 0x18}},
        {{0x0F, 0x0F, 0x0F, 0x2E, 0x00, 0x00}, {0x0F, 0x0F, 0x2E, 0x00, 0x00}},  // one at least
        {{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}, {}},
        {{0x0F, 0x80, 0x01, 0x02, 0x03, 0x04}, {}},
    };
    // Resync always drops at least the first byte, even a 0x0F, then everything before the next
    // 0x0F. In the second case the 0x0F at index 6 is kept, leaving {0x0F, 0x18}. With no later
    // 0x0F the buffer ends empty.
    for (const Case &c : cases) {
        SCOPED_TRACE(hex(c.held));
        TestRecord record;
        hold(record, c.held);
        rx_resync(&record.device());
        const rx_buffer &s = record.stream();
        EXPECT_EQ(Bytes(s.data, s.data + s.used), c.left);
    }
}

}  // namespace
