// The reader's wait on a port and its stop event, straight on the os layer:
// which of data, stop and loss wins when several are there at once.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "os.h"

using namespace qdr615;  // the library's internals under test

namespace {

using bytes = std::vector<uint8_t>;

// A pipe playing the port and a stop event, with a reader on both.
class OsReader : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pipe2(pipe_, O_CLOEXEC | O_NONBLOCK), 0);
        stop_ = os::event_create();
        ASSERT_NE(stop_, os::kNone);
        reader_ = os::reader_open(pipe_[0], stop_);
        ASSERT_NE(reader_, nullptr);
    }
    void TearDown() override {
        os::reader_close(reader_);
        EXPECT_TRUE(os::event_close(stop_));
        close(pipe_[0]);
        if (pipe_[1] >= 0)
            close(pipe_[1]);
    }

    void send(const bytes &b) {
        ASSERT_EQ(write(pipe_[1], b.data(), b.size()), static_cast<ssize_t>(b.size()));
    }
    void hang_up() {
        close(pipe_[1]);
        pipe_[1] = -1;
    }
    // One call with room bytes of space; the bytes it handed on.
    os::read_result next(size_t room, bytes *got) {
        uint8_t chunk[64] = {};
        size_t count = 0;
        const os::read_result r = os::reader_next(reader_, chunk, room, &count);
        got->assign(chunk, chunk + count);
        return r;
    }

    int pipe_[2] = {-1, -1};
    os::native stop_ = os::kNone;
    os::port_reader *reader_ = nullptr;
};

TEST_F(OsReader, BytesBeforeALossAreHandedOnFirstAndTheLossStays) {
    send({0x0F, 0x23, 0x05, 0x00, 0x37, 0x04});
    hang_up();
    bytes got;
    ASSERT_EQ(next(64, &got), os::read_result::data);
    EXPECT_EQ(got, (bytes{0x0F, 0x23, 0x05, 0x00, 0x37, 0x04}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(next(64, &got), os::read_result::lost);
        EXPECT_TRUE(got.empty());
    }
}

TEST_F(OsReader, ChunksNeverExceedTheRoomAndKeepTheOrder) {
    send({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    bytes got, all;
    while (all.size() < 10) {
        ASSERT_EQ(next(4, &got), os::read_result::data);
        ASSERT_FALSE(got.empty());
        EXPECT_LE(got.size(), 4u);
        all.insert(all.end(), got.begin(), got.end());
    }
    EXPECT_EQ(all, (bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(OsReader, StopWinsOverWaitingBytesAndOverALossUntilReset) {
    send({0x0F, 0x01});
    ASSERT_TRUE(os::event_signal(stop_));
    ASSERT_TRUE(os::event_signal(stop_));  // signalling twice is still one stop
    bytes got;
    for (int i = 0; i < 2; ++i) {  // manual reset: waiting does not clear it
        EXPECT_EQ(next(64, &got), os::read_result::stopped);
        EXPECT_TRUE(got.empty());
    }
    hang_up();
    EXPECT_EQ(next(64, &got), os::read_result::stopped);

    ASSERT_TRUE(os::event_reset(stop_));
    ASSERT_TRUE(os::event_reset(stop_));  // resetting a clear event is fine
    ASSERT_EQ(next(64, &got), os::read_result::data);
    EXPECT_EQ(got, (bytes{0x0F, 0x01}));
    EXPECT_EQ(next(64, &got), os::read_result::lost);
}

TEST(OsReaderOpen, RefusesAMissingPortOrStopEvent) {
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
    EXPECT_EQ(os::reader_open(os::kNone, p[0]), nullptr);
    EXPECT_EQ(os::reader_open(p[0], os::kNone), nullptr);
    close(p[0]);
    close(p[1]);
}

}  // namespace
