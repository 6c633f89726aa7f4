// The record's init and shutdown, its stop event, and its byte layout.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>
#endif

#include <cstring>

#include "handle_table_filler.h"
#include "test_support/process_counts.h"
#include "qdr615core.h"
#include "stop_event.h"

using namespace qdr615;  // the library's internals under test

namespace {

uint32_t page_size() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<uint32_t>(sysconf(_SC_PAGESIZE));
#endif
}

TEST(Record, InitZeroesEverythingButTheStopEventAndStream) {
    scope_device device;
    std::memset(&device, 0xA5, sizeof device);  // init must not trust the caller's bytes
    ASSERT_NE(qdr615_init(&device), 0);

    EXPECT_EQ(device.port, 0u);
    EXPECT_EQ(device.connected, 0);
    EXPECT_NE(device.stop_event, 0u);
    EXPECT_NE(device.stop_event, QDR615_INVALID_HANDLE);
    EXPECT_NE(device.stream.data, nullptr);
    EXPECT_EQ(device.stream.used, 0u);
    EXPECT_EQ(device.stream.capacity, page_size());
    EXPECT_EQ(device.stream.parse_state, RX_HEADER);
    EXPECT_EQ(device.stream.expected_length, 6u);

    // Every other byte: handles after the stop event, both channels, settings.
    scope_device zero{};
    zero.stop_event = device.stop_event;
    zero.stream = device.stream;
    EXPECT_EQ(std::memcmp(&device, &zero, sizeof device), 0);

    // The page is ours to write whole.
    std::memset(device.stream.data, 0x5A, device.stream.capacity);
    EXPECT_EQ(qdr615_shutdown(&device), 1);
}

TEST(Record, SingleByteFieldsReadAsWholeIntegers) {
    scope_device device{};
    ASSERT_NE(qdr615_init(&device), 0);
    device.channel[0].volt_div = 200;
    device.channel[1].y_pos = 17;
    int32_t volt_div = 0, y_pos = 0;
    std::memcpy(&volt_div, &device.channel[0].volt_div, sizeof volt_div);
    std::memcpy(&y_pos, &device.channel[1].y_pos, sizeof y_pos);
    EXPECT_EQ(volt_div, 200);
    EXPECT_EQ(y_pos, 17);
    EXPECT_EQ(reinterpret_cast<uint8_t *>(&device.channel[1].samples[0]) -
                  reinterpret_cast<uint8_t *>(&device.channel[0].samples[0]),
              284);
    EXPECT_EQ(qdr615_shutdown(&device), 1);
}

TEST(Record, ShutdownReleasesOnceAndNeverClosesAnotherObject) {
    scope_device device{};
    ASSERT_NE(qdr615_init(&device), 0);
    device.timebase = 42;
    EXPECT_EQ(qdr615_shutdown(&device), 1);
    EXPECT_EQ(device.stream.data, nullptr);
    EXPECT_EQ(device.stream.capacity, 0u);
    EXPECT_EQ(device.timebase, 42);  // the mirror is left alone

    // Whatever the system now holds under the old number survives a second shutdown.
#ifdef _WIN32
    const HANDLE other = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(qdr615_shutdown(&device), 0);
    EXPECT_EQ(WaitForSingleObject(other, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(CloseHandle(other));
#else
    const int other = eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_EQ(qdr615_shutdown(&device), 0);
    EXPECT_EQ(fcntl(other, F_GETFD), FD_CLOEXEC);
    close(other);
#endif
}

TEST(Record, InitWithoutAStopEventLeavesTheRecordZero) {
    // Fill the handle table so no stop event can be registered.
    core_test::full_handle_table taken;
    ASSERT_TRUE(taken.took_any());
    const size_t fds_before = test_support::open_descriptors();
    scope_device device;
    std::memset(&device, 0xA5, sizeof device);
    EXPECT_EQ(qdr615_init(&device), 0);
    const scope_device zero{};
    EXPECT_EQ(std::memcmp(&device, &zero, sizeof device), 0);
    EXPECT_EQ(test_support::open_descriptors(), fds_before);
}

// A NULL record (or NULL bytes) is refused, never followed.
TEST(Record, NullArgumentsAreRefused) {
    EXPECT_EQ(qdr615_init(nullptr), 0);
    EXPECT_EQ(qdr615_shutdown(nullptr), 0);
    EXPECT_EQ(qdr615_connect(nullptr, "COM1", nullptr), 0);
    EXPECT_EQ(qdr615_disconnect(nullptr), 0);
    EXPECT_EQ(qdr615_set_baud_rate(nullptr, 57600), 0);
    EXPECT_EQ(qdr615_checksum(nullptr, 8), 0);
    EXPECT_EQ(qdr615_checksum(nullptr, 0), 0x100);  // no bytes: the checksum of none

    scope_device device{};
    ASSERT_EQ(qdr615_init(&device), 1);
    EXPECT_EQ(qdr615_connect(&device, nullptr, nullptr), 0);
    EXPECT_EQ(device.connected, 0);
    EXPECT_EQ(qdr615_shutdown(&device), 1);
}

TEST(StopEvent, IsManualResetAndReportedToTheParser) {
    scope_device device{};
    EXPECT_FALSE(stop_requested(&device));  // no event at all
    ASSERT_NE(qdr615_init(&device), 0);
    EXPECT_FALSE(stop_requested(&device));
    ASSERT_TRUE(stop_event_signal(device.stop_event));
    EXPECT_TRUE(stop_requested(&device));
    EXPECT_TRUE(stop_requested(&device));  // checking does not clear it
    ASSERT_TRUE(stop_event_signal(device.stop_event));
    ASSERT_TRUE(stop_event_reset(device.stop_event));
    EXPECT_FALSE(stop_requested(&device));
    ASSERT_TRUE(stop_event_reset(device.stop_event));  // resetting a clear event is fine
    EXPECT_EQ(qdr615_shutdown(&device), 1);
    EXPECT_FALSE(stop_requested(&device));
    EXPECT_FALSE(stop_event_signal(device.stop_event));
}

}  // namespace
