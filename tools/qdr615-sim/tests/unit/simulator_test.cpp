// The simulator's loop on a real pseudo-terminal, driven by a client that
// opens the device as a program would.
#include "simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <thread>

#include "test_support/temp_folder.h"

namespace qdr615sim {
namespace {

using Bytes = std::vector<uint8_t>;

// Length of the scope frame starting at bytes[0], or 0 when not a frame start.
size_t scope_frame_length(const Bytes &b) {
    if (b.size() < 3 || b[0] != 0x0F)
        return 0;
    if (b[1] == 0x31)
        return sample_frame_length(b[2] & 0x04, b[2] & 0x08);
    if (b[1] == 0x2F)
        return kSettingsLength;
    return b[1] <= 40 ? kEchoLength : 0;
}

class Client {
public:
    explicit Client(const std::string &path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios t{};
        ::tcgetattr(fd_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(fd_, TCSANOW, &t);
    }
    ~Client() { close(); }
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    bool ok() const { return fd_ >= 0; }
    void send(uint8_t code, uint8_t p1 = 0, uint8_t p2 = 0) {
        const auto f = make_frame(code, p1, p2);
        ASSERT_EQ(::write(fd_, f.data(), f.size()), 6);
    }
    // The next whole frame; empty after 10 s without one (a guard against a hang, generous for a
    // loaded machine). The stream must be made of whole frames from the first byte on.
    Bytes next_frame() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const size_t length = scope_frame_length(held_);
            if (held_.size() >= 3 && length == 0) {
                ADD_FAILURE() << "not a frame start: " << int(held_[0]) << " " << int(held_[1]);
                return {};
            }
            if (length > 0 && held_.size() >= length) {
                Bytes frame(held_.begin(), held_.begin() + length);
                held_.erase(held_.begin(), held_.begin() + length);
                return frame;
            }
            if (std::chrono::steady_clock::now() > deadline)
                return {};
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) == 1) {
                uint8_t buf[4096];
                const ssize_t n = ::read(fd_, buf, sizeof buf);
                if (n > 0)
                    held_.insert(held_.end(), buf, buf + n);
            }
        }
    }
    // Skips sample frames up to the next other frame.
    Bytes next_reply() {
        for (;;) {
            Bytes f = next_frame();
            if (f.empty() || f[1] != 0x31)
                return f;
        }
    }

private:
    int fd_ = -1;
    Bytes held_;
};

Bytes echo(uint8_t code, uint8_t value = 0) {
    const auto f = make_frame(code, value, 0);
    return Bytes(f.begin(), f.end());
}

class SimulatorTest : public testing::Test {
protected:
    void start(bool paced = false) {
        ASSERT_FALSE(folder_.path().empty());
        dir_ = folder_.path().string();
        ASSERT_TRUE(log_.open(dir_ + "/frames.log"));
        auto pty = open_pseudo_terminal();
        ASSERT_TRUE(pty);
        path_ = pty->slave_path;
        ASSERT_EQ(::pipe2(stop_, O_CLOEXEC), 0);
        SimulatorConfig config;
        config.paced = paced;
        config.seed = 5;
        sim_ = std::make_unique<Simulator>(std::move(*pty), config, log_);
        thread_ = std::thread([this] { ran_ok_ = sim_->run(stop_[0]); });
    }
    void TearDown() override {
        if (thread_.joinable()) {
            const char b = 1;
            EXPECT_EQ(::write(stop_[1], &b, 1), 1);
            thread_.join();
            EXPECT_TRUE(ran_ok_);
            ::close(stop_[0]);
            ::close(stop_[1]);
        }
        sim_.reset();
    }
    std::string log_text() {
        std::ifstream in(dir_ + "/frames.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    test_support::TempFolder folder_;
    std::string dir_;
    std::string path_;
    FrameLog log_;
    int stop_[2] = {-1, -1};
    std::unique_ptr<Simulator> sim_;
    std::thread thread_;
    bool ran_ok_ = false;
};

TEST_F(SimulatorTest, AnswersCommandsBetweenWholeSampleFrames) {
    start();
    Client client(path_);
    ASSERT_TRUE(client.ok());
    client.send(kSetTimebase, 20);
    EXPECT_EQ(client.next_reply(), echo(kSetTimebase, 20));
    client.send(kOnlyCh2);
    EXPECT_EQ(client.next_reply(), echo(kOnlyCh2));
    // Every sample frame after the echo carries channel 2 only.
    for (int i = 0; i < 3; ++i) {
        const Bytes f = client.next_frame();
        ASSERT_EQ(f.size(), 775u);
        EXPECT_EQ(f[2], 0x08);
    }
    client.send(kReadSettings);
    const Bytes settings = client.next_reply();
    ASSERT_EQ(settings.size(), kSettingsLength);
    EXPECT_EQ(settings[9], 20);
    EXPECT_EQ(settings[10], 0x08);
}

TEST_F(SimulatorTest, HoldAndOnceStopTheStreamUntilRestart) {
    start();
    Client client(path_);
    client.send(kHoldOn);
    EXPECT_EQ(client.next_reply(), echo(kHoldOn));
    client.send(kReadSettings);
    // Nothing between the hold echo and the settings frame.
    EXPECT_EQ(client.next_frame().size(), kSettingsLength);

    client.send(kOnceMode);
    EXPECT_EQ(client.next_frame(), echo(kOnceMode));
    client.send(kHoldOff);
    EXPECT_EQ(client.next_frame(), echo(kHoldOff));
    EXPECT_EQ(client.next_frame().size(), 1543u);  // the one shot
    client.send(kReadSettings);
    EXPECT_EQ(client.next_frame().size(), kSettingsLength);

    client.send(kManualRestart);
    EXPECT_EQ(client.next_frame(), echo(kManualRestart));
    EXPECT_EQ(client.next_frame().size(), 1543u);
    client.send(kReadSettings);
    EXPECT_EQ(client.next_frame().size(), kSettingsLength);
}

TEST_F(SimulatorTest, NextClientStartsOnFreshFrames) {
    start();
    {
        Client first(path_);
        first.send(kHoldOn);
        // Let frames and the echo pile up unread, then go away.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Client second(path_);
    second.send(kReadSettings);
    // Hold is on, so nothing but the answer may arrive: no stale bytes.
    const Bytes settings = second.next_frame();
    ASSERT_EQ(settings.size(), kSettingsLength);
    EXPECT_EQ(settings[10] & 0x80, 0x80);
}

TEST_F(SimulatorTest, CommandsWrittenJustBeforeClosingCountBeforeTheNextClient) {
    start();
    {
        Client setup(path_);
        setup.send(kHoldOn);  // no sample frames: only answers reach a client
        ASSERT_EQ(setup.next_reply(), echo(kHoldOn));
    }
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const uint8_t lower = static_cast<uint8_t>(round);
        const uint8_t upper = static_cast<uint8_t>(255 - round);
        {
            Client writer(path_);
            writer.send(kWriteTrigLimits, lower, upper);
        }  // closed at once
        // Taken from the line although its sender is gone, before anyone new
        // opens the device.
        char seen[32];
        std::snprintf(seen, sizeof seen, "recv 0F 2E %02X %02X", lower, upper);
        bool logged = false;
        for (int i = 0; i < 200 && !logged; ++i) {
            logged = log_text().find(seen) != std::string::npos;
            if (!logged)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(logged) << seen;
        // The next client gets its own answer first, not the gone one's echo,
        // and the limits are in it.
        Client reader(path_);
        reader.send(kReadSettings);
        const Bytes settings = reader.next_frame();
        ASSERT_EQ(settings.size(), kSettingsLength);
        EXPECT_EQ(settings[17], lower);
        EXPECT_EQ(settings[18], upper);
    }
}

TEST_F(SimulatorTest, LogsFramesReceivedDroppedAndSent) {
    start();
    Client client(path_);
    const uint8_t junk[] = {0x11, 0x22, 0x0F, 0x18, 0x00, 0x00, 0xD8, 0x04};
    EXPECT_EQ(client.next_frame().size(), 1543u);
    client.send(kHoldOn);
    EXPECT_EQ(client.next_reply(), echo(kHoldOn));
    {
        // A bad checksum and bytes without a start, then a good frame.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        ASSERT_EQ(::write(fd, junk, sizeof junk), ssize_t(sizeof junk));
        ::close(fd);
    }
    client.send(2);  // beep
    EXPECT_EQ(client.next_reply(), echo(2));
    const std::string log = log_text();
    for (const char *line :
         {"recv 0F 18 00 00 D9 04 TX_COMMAND_HOLD_ON", "sent 0F 18 00 00 D9 04 TX_COMMAND_HOLD_ON",
          "drop 11 22 no start byte", "drop 0F 18 00 00 D8 04 bad checksum",
          "recv 0F 02 00 00 EF 04 TX_COMMAND_BEEP", "TX_COMMAND_READ_SAMPLE_BUFFER 1543 bytes"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

}  // namespace
}  // namespace qdr615sim
