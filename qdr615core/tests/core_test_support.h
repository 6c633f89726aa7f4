// Fixtures of the device library's tests: a full handle table (handle_table_filler.h), and a
// record beside a pseudo-terminal that plays the scope.
#pragma once

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "handle_table_filler.h"
#include "qdr615core.h"
#include "test_support/private_home.h"
#include "test_support/pty_scope_peer.h"

namespace qdr615::core_test {

// A record inited beside a pseudo-terminal that plays the scope, in a private
// home, with a window of type Window to connect it to; disconnected and shut
// down after each test.
template <typename Window>
class port_record_test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scope.ok());
        ASSERT_NE(qdr615_init(&device), 0);
        // Sanitizer runtimes start a helper thread with the first thread
        // made; start it now so thread counts in tests see only the reader.
        std::thread([] {}).join();
    }
    void TearDown() override {
        qdr615_disconnect(&device);
        qdr615_shutdown(&device);
    }

    test_support::PrivateHome home;
    test_support::PtyScopePeer scope{test_support::PtyScopePeer::PortEnd::kept};
    scope_device device{};
    Window window;
};

}  // namespace qdr615::core_test
