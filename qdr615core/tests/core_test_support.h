// Fixtures of the device library's tests: a full handle table, and a record beside a
// pseudo-terminal that plays the scope.
#pragma once

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "handle_table.h"
#include "qdr615core.h"
#include "testing/private_home.h"
#include "testing/pty_scope_peer.h"

namespace core_test {

// Holds every free slot of the handle table, so that the next registration
// fails, until released (at the latest when it goes).
class full_handle_table {
public:
    full_handle_table() {
        for (;;) {
            const qdr615_handle h = handle_insert(handle_kind::port, -1);
            if (h == QDR615_INVALID_HANDLE)
                break;
            taken_.push_back(h);
        }
    }
    ~full_handle_table() { release(); }
    full_handle_table(const full_handle_table &) = delete;
    full_handle_table &operator=(const full_handle_table &) = delete;

    // False if the table had no free slot to take.
    bool took_any() const { return !taken_.empty(); }

    // Frees one slot: the next registration gets it, the one after none.
    bool free_one() {
        intptr_t ignored;
        if (taken_.empty() || !handle_remove(taken_.back(), handle_kind::port, &ignored))
            return false;
        taken_.pop_back();
        return true;
    }

    void release() {
        while (free_one()) {
        }
    }

private:
    std::vector<qdr615_handle> taken_;
};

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

}  // namespace core_test
