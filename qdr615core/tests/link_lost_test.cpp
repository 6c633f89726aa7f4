// The lost-link notice: sent once when the reader ends because the port went
// away, never when disconnect stopped it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>
#include <chrono>

#include "handle_table.h"
#include "core_test_support.h"
#include "qdr615core.h"
#include "reader_thread.h"
#include "test_support/private_home.h"
#include "test_support/process_counts.h"
#include "test_support/pty_scope_peer.h"
#include "test_support/waiting.h"

using namespace qdr615;  // the library's internals under test

namespace {

// Records every notification with its wparam, on the reader thread.
struct counting_window : msg_window {
    std::mutex lock;
    std::vector<std::pair<uint32_t, uintptr_t>> received;

    counting_window() : msg_window{&counting_window::on_send} {}

    static intptr_t on_send(msg_window *window, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
        auto *self = static_cast<counting_window *>(window);
        std::lock_guard guard(self->lock);
        self->received.emplace_back(msg, lparam == 0 ? wparam : 0);
        return 0;
    }

    size_t count(uint32_t msg) {
        std::lock_guard guard(lock);
        size_t n = 0;
        for (const auto &[m, w] : received)
            n += m == msg ? 1 : 0;
        return n;
    }
    std::vector<std::pair<uint32_t, uintptr_t>> all() {
        std::lock_guard guard(lock);
        return received;
    }
};

TEST(LinkLostNotice, NumberFollowsTheTwoFrameNotifications) {
    EXPECT_EQ(WM_SCOPE_LINK_LOST, WM_SCOPE_SAMPLES + 1);
    EXPECT_EQ(WM_SCOPE_LINK_LOST, MSG_WINDOW_USER + 2);
}

// The reader run straight on a descriptor that is not a terminal, so that
// each way of losing the link can be made on purpose.
class ReaderOnDescriptor : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(qdr615_init(&device), 0); }
    void TearDown() override { qdr615_shutdown(&device); }

    // Runs the reader on fd until it ends by itself; `lose` makes the loss.
    void run_until_lost(int fd, const std::function<void()> &lose) {
        device.port = handle_insert(handle_kind::port, fd);
        device.notify_window = &window;
        std::thread reader(reader_thread_main, &device);
        lose();
        reader.join();
        intptr_t object = -1;
        handle_remove(device.port, handle_kind::port, &object);
        close(fd);
    }

    scope_device device{};
    counting_window window;
};

TEST_F(ReaderOnDescriptor, EachWayOfLosingTheLinkIsToldExactlyOnce) {
    struct way {
        const char *name;
        std::function<void(int *fd, std::function<void()> *lose)> make;
    };
    const way ways[] = {
        {"end of file after a last chunk",
         [](int *fd, std::function<void()> *lose) {
             int p[2];
             ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
             *fd = p[0];
             const int writer = p[1];
             *lose = [writer] {
                 const uint8_t echo[6] = {0x0F, 0x23, 0x05, 0x00, 0x37, 0x04};
                 ASSERT_EQ(write(writer, echo, sizeof echo), 6);
                 close(writer);
             };
         }},
        {"hang-up with nothing to read",
         [](int *fd, std::function<void()> *lose) {
             int p[2];
             ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
             *fd = p[0];
             const int writer = p[1];
             *lose = [writer] { close(writer); };
         }},
        {"read fails (I/O error)",
         [](int *fd, std::function<void()> *lose) {
             // poll calls a directory readable; its read fails with an error.
             *fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
             ASSERT_GE(*fd, 0);
             *lose = [] {};
         }},
    };
    for (const way &w : ways) {
        SCOPED_TRACE(w.name);
        window.received.clear();
        int fd = -1;
        std::function<void()> lose;
        w.make(&fd, &lose);
        ASSERT_GE(fd, 0);
        run_until_lost(fd, lose);
        const auto all = window.all();
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(window.count(WM_SCOPE_LINK_LOST), 1u);
        // Last of all, and about this record.
        EXPECT_EQ(all.back().first, WM_SCOPE_LINK_LOST);
        EXPECT_EQ(all.back().second, reinterpret_cast<uintptr_t>(&device));
    }
}

class LinkLostOnPort : public core_test::port_record_test<counting_window> {};

TEST_F(LinkLostOnPort, HangUpIsToldOnceAndTheRecordStaysConnected) {
    const size_t threads_before = test_support::running_threads();
    ASSERT_EQ(qdr615_connect(&device, scope.path().c_str(), &window), 1);
    scope.unplug();  // the adapter is unplugged
    ASSERT_TRUE(test_support::eventually(
        [&] { return test_support::running_threads() == threads_before; }));
    EXPECT_EQ(window.count(WM_SCOPE_LINK_LOST), 1u);
    EXPECT_EQ(device.connected, 1);
    EXPECT_EQ(qdr615_disconnect(&device), 1);
    EXPECT_EQ(window.count(WM_SCOPE_LINK_LOST), 1u);
}

TEST_F(LinkLostOnPort, DisconnectIsNoLostLinkNorIsAnythingAfterIt) {
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(qdr615_connect(&device, scope.path().c_str(), &window), 1) << round;
        if (round % 2 == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));  // reader waiting
        ASSERT_EQ(qdr615_disconnect(&device), 1) << round;
    }
    scope.unplug();  // gone after disconnect returned: nobody is told
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(window.all().empty());
}

}  // namespace
