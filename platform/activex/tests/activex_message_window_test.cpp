// The control's window handle: synchronous delivery on the GUI thread, the
// gate, and giving up when the owner closes it.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "activex/message_window.h"
#include "test_support/qt_application.h"
#include "test_support/qt_events.h"

namespace {

using activex::MessageWindow;
using test_support::process_events_until;

struct Received {
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
    std::thread::id thread;
};

// A window whose handler records each message (GUI thread only) and answers
// with message + 1; extra work can be hooked in per test.
struct RecordingWindow {
    RecordingWindow()
        : window(std::make_unique<MessageWindow>([this](uint32_t m, uintptr_t w, intptr_t l) {
              received.push_back({m, w, l, std::this_thread::get_id()});
              if (on_message) {
                  on_message();
              }
              return static_cast<intptr_t>(m) + 1;
          })) {}
    intptr_t send(uint32_t m, uintptr_t w = 0, intptr_t l = 0) {
        msg_window *handle = window->handle();
        return handle->send(handle, m, w, l);
    }
    std::vector<Received> received;
    std::function<void()> on_message;
    std::unique_ptr<MessageWindow> window;
};

std::future<intptr_t> SendFromThread(RecordingWindow &target, uint32_t message) {
    return std::async(std::launch::async, [&target, message] { return target.send(message); });
}

bool IsReady(const std::future<intptr_t> &f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

TEST(MessageWindow, DeliversOnTheGuiThreadWhileTheSenderWaits) {
    RecordingWindow target;
    target.window->Open();
    auto sent = std::async(std::launch::async, [&] { return target.send(0x401, 0xABCD, -7); });
    ASSERT_TRUE(process_events_until([&] { return IsReady(sent); }));
    EXPECT_EQ(sent.get(), 0x402);
    ASSERT_EQ(target.received.size(), 1u);
    EXPECT_EQ(target.received[0].message, 0x401u);
    EXPECT_EQ(target.received[0].wparam, 0xABCDu);
    EXPECT_EQ(target.received[0].lparam, -7);
    EXPECT_EQ(target.received[0].thread, std::this_thread::get_id());
}

TEST(MessageWindow, SenderWaitsUntilTheHandlerHasReturned) {
    RecordingWindow target;
    target.window->Open();
    std::atomic<bool> handler_returned{false};
    std::atomic<bool> sender_saw_return{false};
    target.on_message = [&] {
        // The sender must still be blocked while the handler runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        handler_returned = true;
    };
    auto sent = std::async(std::launch::async, [&] {
        const intptr_t r = target.send(0x400);
        sender_saw_return = handler_returned.load();
        return r;
    });
    ASSERT_TRUE(process_events_until([&] { return IsReady(sent); }));
    EXPECT_EQ(sent.get(), 0x401);
    EXPECT_TRUE(sender_saw_return);
}

TEST(MessageWindow, OnTheGuiThreadDeliversDirectly) {
    RecordingWindow target;
    target.window->Open();
    EXPECT_EQ(target.send(0x400, 1, 2), 0x401);  // no event loop ran
    ASSERT_EQ(target.received.size(), 1u);
    target.window->Close();
    EXPECT_EQ(target.send(0x400), 0);
    EXPECT_EQ(target.received.size(), 1u);
}

TEST(MessageWindow, ClosedGateReturnsZeroAtOnceAndDeliversNothing) {
    RecordingWindow target;  // starts closed
    EXPECT_EQ(SendFromThread(target, 0x400).get(), 0);
    target.window->Open();
    target.window->Close();
    EXPECT_EQ(SendFromThread(target, 0x400).get(), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(target.received.empty());
}

TEST(MessageWindow, CloseReleasesAQueuedSenderAndDropsItsMessage) {
    RecordingWindow target;
    target.window->Open();
    auto sent = SendFromThread(target, 0x400);
    // Wait without running events, so the message stays queued.
    while (target.window->PendingCount() == 0) {
        std::this_thread::yield();
    }
    target.window->Close();
    EXPECT_EQ(sent.get(), 0);
    EXPECT_EQ(target.window->PendingCount(), 0u);
    QCoreApplication::processEvents();
    target.window->Open();  // reopening must not revive the dropped message
    QCoreApplication::processEvents();
    EXPECT_TRUE(target.received.empty());
}

TEST(MessageWindow, CloseInsideTheHandlerReleasesThatVerySender) {
    // The owner's disconnect: from inside the handler, close the gate and
    // then wait for the sending thread, which must not wait for the handler.
    for (int round = 0; round < 50; ++round) {
        RecordingWindow target;
        target.window->Open();
        std::future<intptr_t> sent;
        bool sender_released = false;
        target.on_message = [&] {
            target.window->Close();
            sender_released = sent.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        };
        sent = SendFromThread(target, 0x400);
        ASSERT_TRUE(process_events_until([&] { return IsReady(sent); }));
        EXPECT_TRUE(sender_released) << "round " << round;
        EXPECT_EQ(sent.get(), 0);
        EXPECT_EQ(target.received.size(), 1u);
    }
}

TEST(MessageWindow, ReopenedGateDeliversAgain) {
    RecordingWindow target;
    target.window->Open();
    target.window->Close();
    target.window->Open();
    auto sent = SendFromThread(target, 0x401);
    ASSERT_TRUE(process_events_until([&] { return IsReady(sent); }));
    EXPECT_EQ(sent.get(), 0x402);
    EXPECT_EQ(target.received.size(), 1u);
}

TEST(MessageWindow, ManySendersEachGetTheirOwnAnswer) {
    RecordingWindow target;
    target.window->Open();
    std::vector<std::future<intptr_t>> sent;
    for (uint32_t i = 0; i < 8; ++i) {
        sent.push_back(SendFromThread(target, 0x500 + i));
    }
    ASSERT_TRUE(process_events_until([&] {
        for (const auto &f : sent) {
            if (!IsReady(f)) {
                return false;
            }
        }
        return true;
    }));
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(sent[i].get(), static_cast<intptr_t>(0x501 + i));
    }
    EXPECT_EQ(target.received.size(), 8u);
}

TEST(MessageWindow, HandlerMayDestroyTheWindow) {
    RecordingWindow target;
    target.window->Open();
    target.on_message = [&] { target.window.reset(); };
    auto sent = SendFromThread(target, 0x400);
    ASSERT_TRUE(process_events_until([&] { return IsReady(sent); }));
    // The destructor closed the gate under the waiting sender: it returns 0,
    // or the handler's answer when the handler finished first.
    const intptr_t answer = sent.get();
    EXPECT_TRUE(answer == 0 || answer == 0x401) << answer;
    EXPECT_EQ(target.received.size(), 1u);
    QCoreApplication::processEvents();  // runs the deferred clean-up
}

}  // namespace
