// A record connected to a pseudo-terminal streams frames while a display
// thread reads the record the way the control does: plain reads inside each
// notification, relaxed atomic loads (QDR615_LOAD) outside. Run under
// ThreadSanitizer this shows the two never race.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "qdr615core.h"
#include "test_support/private_home.h"
#include "test_support/pty_scope_peer.h"
#include "test_support/scope_frames.h"

namespace {

using test_support::Bytes;

constexpr int kFrames = 120;

// Sample frame k: channel 1 all k, channel 2 all 255 - k, so a handler sees
// at once whether the record holds one frame or a mix.
Bytes numbered_frame(int k) {
    return test_support::sample_frame(0x0C, [k](int channel, int) -> std::array<uint8_t, 3> {
        const auto v = static_cast<uint8_t>(channel == 1 ? k : 255 - k);
        return {v, v, v};
    });
}

// A window owned by a display thread: send hands the message over and waits
// until the display thread has handled it, as the control's window does.
class DisplayWindow : public msg_window {
public:
    explicit DisplayWindow(scope_device *device) : device_(device) {
        send = &DisplayWindow::on_send;
        thread_ = std::thread([this] { run(); });
    }
    ~DisplayWindow() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    // Waits (bounded, so a lost frame fails instead of hanging) for n sample frames.
    bool wait_for_samples(int n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return samples_ >= n; });
    }
    int mixed_frames() {
        std::lock_guard lock(mutex_);
        return mixed_;
    }
    int settings() {
        std::lock_guard lock(mutex_);
        return settings_;
    }
    // Reads outside notifications made while frames were still streaming.
    long reads_while_streaming() {
        std::lock_guard lock(mutex_);
        return reads_while_streaming_;
    }
    int impossible_values() {
        std::lock_guard lock(mutex_);
        return impossible_;
    }

private:
    static intptr_t on_send(msg_window *window, uint32_t message, uintptr_t, intptr_t) {
        auto *self = static_cast<DisplayWindow *>(window);
        std::unique_lock lock(self->mutex_);
        self->pending_ = message;
        self->changed_.notify_all();
        self->changed_.wait(lock, [self] { return self->pending_ == 0 || self->quit_; });
        return 0;
    }

    void run() {
        std::unique_lock lock(mutex_);
        while (!quit_) {
            if (pending_ != 0) {
                handle(pending_);  // the reader is waiting: plain reads
                pending_ = 0;
                changed_.notify_all();
                continue;
            }
            lock.unlock();
            read_outside();
            lock.lock();
            changed_.wait_for(lock, std::chrono::microseconds(50));
        }
    }

    void handle(uint32_t message) {
        if (message == WM_SCOPE_SETTINGS) {
            ++settings_;
            return;
        }
        ++samples_;
        const channel_state &c1 = device_->channel[0];
        const channel_state &c2 = device_->channel[1];
        for (int i = 0; i < 256; ++i) {
            if (c1.samples[i] != c1.samples[0] || c2.samples[i] != 255 - c1.samples[0]) {
                ++mixed_;
                return;
            }
        }
        if (c1.trace_min != c1.samples[0] || c2.trace_max != c2.samples[0])
            ++mixed_;
    }

    // What a repaint between notifications reads.
    void read_outside() {
        int impossible = 0;
        for (int i = 0; i < 256; i += 17) {
            const uint8_t v1 = QDR615_LOAD(device_->channel[0].samples[i]);
            const uint8_t v2 = QDR615_LOAD(device_->channel[1].samples[i]);
            // Before the first frame both are 0; afterwards 0..kFrames-1 and its mirror.
            if (v1 >= kFrames || (v2 != 0 && v2 <= 255 - kFrames))
                ++impossible;
        }
        const int32_t on = QDR615_LOAD(device_->channel[0].enabled);
        const int32_t timebase = QDR615_LOAD(device_->timebase);
        if (on < 0 || on > 1 || timebase < 0 || timebase > 255)
            ++impossible;
        std::lock_guard lock(mutex_);
        if (samples_ > 0 && samples_ < kFrames)
            ++reads_while_streaming_;
        impossible_ += impossible;
    }

    scope_device *device_;
    std::mutex mutex_;
    std::condition_variable changed_;
    uint32_t pending_ = 0;
    bool quit_ = false;
    int samples_ = 0;
    int settings_ = 0;
    int mixed_ = 0;
    int impossible_ = 0;
    long reads_while_streaming_ = 0;
    std::thread thread_;
};

TEST(RxPtyStream, DisplayThreadReadsWhileFramesStream) {
    test_support::PrivateHome home;
    ASSERT_TRUE(home.ok());
    // Only the record holds the port's end once connected.
    test_support::PtyScopePeer scope;
    ASSERT_TRUE(scope.ok());

    scope_device device{};
    ASSERT_NE(qdr615_init(&device), 0);
    {
        DisplayWindow window(&device);
        ASSERT_NE(qdr615_connect(&device, scope.path().c_str(), &window), 0);

        for (int k = 0; k < kFrames; ++k) {
            Bytes burst = numbered_frame(k);
            if (k % 10 == 0) {
                const Bytes echo = test_support::command_bytes(35, static_cast<uint8_t>(k));
                const Bytes settings = test_support::settings_frame({{9, static_cast<uint8_t>(k)}});
                burst.insert(burst.end(), echo.begin(), echo.end());
                burst.insert(burst.end(), settings.begin(), settings.end());
            }
            ASSERT_TRUE(scope.send(burst));
        }
        ASSERT_TRUE(window.wait_for_samples(kFrames));
        EXPECT_EQ(qdr615_disconnect(&device), 1);

        EXPECT_EQ(window.mixed_frames(), 0);
        EXPECT_EQ(window.settings(), 2 * kFrames / 10);
        EXPECT_GT(window.reads_while_streaming(), 0);
        EXPECT_EQ(window.impossible_values(), 0);
    }
    EXPECT_EQ(device.channel[0].samples[255], kFrames - 1);
    EXPECT_NE(qdr615_shutdown(&device), 0);
}

}  // namespace
