// Connect, disconnect and the reader thread against a pseudo-terminal that
// plays the scope.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>
#include <string>

#include "command_frame.h"
#include "core_test_support.h"
#include "handle_table.h"
#include "os.h"
#include "protocol.h"
#include "qdr615core.h"
#include "reader_thread.h"
#include "serial_link.h"
#include "test_support/process_counts.h"
#include "test_support/scope_frames.h"
#include "test_support/waiting.h"

using namespace qdr615;  // the library's internals under test

namespace {

using bytes = test_support::Bytes;

// A window that records, on the reader thread, the timebase each settings
// notification announces.
struct recording_window : msg_window {
    // Guards timebases and pairs with changed: on_send runs on the reader thread while wait_for
    // runs on the test thread.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int32_t> timebases;

    recording_window() : msg_window{&recording_window::on_send} {}

    // wparam carries the record's address. Only settings notifications are kept, so sample
    // notifications never count toward wait_for.
    static intptr_t on_send(msg_window *window, uint32_t msg, uintptr_t wparam, intptr_t) {
        auto *self = static_cast<recording_window *>(window);
        const auto *device = reinterpret_cast<const scope_device *>(wparam);
        if (msg == WM_SCOPE_SETTINGS) {
            std::lock_guard guard(self->lock);
            self->timebases.push_back(device->timebase);
            self->changed.notify_all();
        }
        return 0;
    }

    // Waits up to 5 s for count notifications; returns what arrived.
    std::vector<int32_t> wait_for(size_t count) {
        std::unique_lock guard(lock);
        // The predicate is rechecked on each wake-up. On timeout the shorter list is returned, so
        // a missing notification fails the comparison instead of hanging the test.
        changed.wait_for(guard, std::chrono::seconds(5), [&] { return timebases.size() >= count; });
        return timebases;
    }
};

// Builds the bytes the scope sends back for a set-timebase command carrying index. Once they are
// decoded, the record's timebase becomes index, as several tests check.
bytes timebase_echo(uint8_t index) {
    const command_frame f = build_command_frame(TX_COMMAND_SET_TIMEBASE, index, 0);
    return bytes(f.begin(), f.end());
}

// errno of opening path as a normal user in a child process, 0 if it opened.
int open_error_as_normal_user(const std::string &path) {
    // The open runs in a child, so the test process keeps its own ids and descriptors.
    const pid_t pid = fork();
    if (pid == 0) {
        // Under root the child drops to uid and gid 65534, since root could open a terminal
        // despite the exclusive flag; 120 marks a failed drop.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(120);
        const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        // _exit skips the test framework's exit handlers in the forked copy. errno is masked to 7
        // bits to fit the exit status, and the descriptor is left to the exit.
        _exit(fd >= 0 ? 0 : (errno & 0x7F));
    }
    int status = 0;
    // Returns -1 when the fork or wait fails or the child did not exit normally, so it never
    // equals 0 or EBUSY.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

int exclusive_flag(int fd) {
    int flag = -1;
    // TIOCGEXCL reports 1 while the terminal is in exclusive mode and 0 otherwise; -1 marks a
    // failed query.
    return ioctl(fd, TIOCGEXCL, &flag) == 0 ? flag : -1;
}

class SerialLink : public core_test::port_record_test<recording_window> {};

TEST_F(SerialLink, ConnectAppliesRawLineSettingsAndExclusiveAccess) {
    ASSERT_EQ(qdr615_connect(&device, scope.path().c_str(), &window), 1);
    EXPECT_EQ(device.connected, 1);
    EXPECT_EQ(device.notify_window, &window);
    EXPECT_NE(device.port, QDR615_INVALID_HANDLE);
    EXPECT_NE(device.reader_thread, QDR615_INVALID_HANDLE);

    termios tio;
    // scope.port() is the test's own end of the same terminal, so its attributes show what connect
    // set. The expected result is 57600 baud, 8 data bits, no parity, one stop bit, no flow
    // control, fully raw, with reads returning after one byte.
    ASSERT_EQ(tcgetattr(scope.port(), &tio), 0);
    EXPECT_EQ(cfgetispeed(&tio), B57600);
    EXPECT_EQ(cfgetospeed(&tio), B57600);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS | HUPCL), 0u);
    EXPECT_EQ(tio.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(tio.c_cc[VMIN], 1);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
    EXPECT_EQ(exclusive_flag(scope.port()), 1);

    EXPECT_EQ(qdr615_disconnect(&device), 1);
    EXPECT_EQ(device.connected, 0);
    // Left set, the flag would lock a normal user out of the next connect.
    EXPECT_EQ(exclusive_flag(scope.port()), 0);
}

TEST_F(SerialLink, NormalUsersAreLockedOutOnlyWhileConnected) {
    // This mode lets the unprivileged child open the terminal at all, so only the exclusive flag
    // can stop it.
    ASSERT_EQ(fchmod(scope.port(), 0666), 0);
    ASSERT_EQ(open_error_as_normal_user(scope.path()), 0);
    ASSERT_EQ(qdr615_connect(&device, scope.path().c_str(), nullptr), 1);
    // EBUSY is what an open of a terminal in exclusive mode gets.
    EXPECT_EQ(open_error_as_normal_user(scope.path()), EBUSY);
    ASSERT_EQ(qdr615_disconnect(&device), 1);
    EXPECT_EQ(open_error_as_normal_user(scope.path()), 0);
}

TEST_F(SerialLink, ConnectTwiceKeepsTheFirstConnection) {
    ASSERT_EQ(qdr615_connect(&device, scope.path().c_str(), &window), 1);
    const qdr615_handle port = device.port;
    const qdr615_handle reader = device.reader_thread;

    // A second pseudo-terminal, so the refused connect is not merely the busy first port.
    test_support::PtyScopePeer other{test_support::PtyScopePeer::PortEnd::kept};
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(qdr615_connect(&device, other.path().c_str(), nullptr), 0);
    EXPECT_EQ(device.port, port);
    EXPECT_EQ(device.reader_thread, reader);
    EXPECT_EQ(device.notify_window, &window);

    // The first link still delivers: its echo reaches the first window.
    ASSERT_TRUE(scope.send(timebase_echo(9)));
    EXPECT_EQ(window.wait_for(1), std::vector<int32_t>{9});
}

TEST_F(SerialLink, SecondRecordOnTheSamePortIsRefused) {
    ASSERT_EQ(qdr615_connect(&device, scope.path().c_str(), &window), 1);
    // A separately initialised record aims at the port the first record already holds.
    scope_device second{};
    ASSERT_NE(qdr615_init(&second), 0);
    EXPECT_EQ(qdr615_connect(&second, scope.path().c_str(), nullptr), 0);
    EXPECT_EQ(second.connected, 0);
    EXPECT_EQ(second.port, QDR615_INVALID_HANDLE);
    // An unconnected record's disconnect reports 0, while its shutdown still returns 1.
    EXPECT_EQ(qdr615_disconnect(&second), 0);
    EXPECT_EQ(qdr615_shutdown(&second), 1);
}

TEST_F(SerialLink, PortThatCannotBeOpenedLeavesTheRecordUnconnected) {
    // A regular file opens but is no terminal, COM4's link dangles and COM200 has no link. The
    // empty and null names cover the remaining ways a name can fail.
    const std::string regular_file = home.root().string() + "/not-a-terminal";
    std::ofstream(regular_file) << "x";
    const std::string dangling = home.config().string() + "/qdr615/ports/com4";
    std::filesystem::create_directories(home.config().string() + "/qdr615/ports");
    std::filesystem::create_symlink(home.root().string() + "/gone", dangling);

    // These are values no connect would write, so a failed connect must leave notify_window and
    // reader_thread as it found them, not just port and connected.
    auto *const sentinel_window = reinterpret_cast<msg_window *>(uintptr_t{0x1234});
    const qdr615_handle sentinel_thread = 0x5678;
    for (const char *name : {"/dev/qdr615-no-such-port", regular_file.c_str(), "COM4", "COM200", "",
                             static_cast<const char *>(nullptr)}) {
        SCOPED_TRACE(name != nullptr ? name : "(null)");
        device.notify_window = sentinel_window;
        device.reader_thread = sentinel_thread;
        EXPECT_EQ(qdr615_connect(&device, name, &window), 0);
        EXPECT_EQ(device.connected, 0);
        EXPECT_EQ(device.port, QDR615_INVALID_HANDLE);
        EXPECT_EQ(device.notify_window, sentinel_window);
        EXPECT_EQ(device.reader_thread, sentinel_thread);
        EXPECT_EQ(qdr615_disconnect(&device), 0);
    }
    // Cleared again so the fixture does not end with the fake pointer and handle in the record.
    device.notify_window = nullptr;
    device.reader_thread = 0;
}

TEST_F(SerialLink, ComNameResolvesThroughTheUserLink) {
    std::filesystem::create_directories(home.config().string() + "/qdr615/ports");
    // COM names resolve through this link in the user's config folder. All three spellings reach
    // it, so the lookup ignores case.
    std::filesystem::create_symlink(scope.path(), home.config().string() + "/qdr615/ports/com7");
    for (const char *name : {"COM7", "com7", "Com7"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(qdr615_connect(&device, name, nullptr), 1);
        qdr615_cmd_beep(device.port);
        // The beep frame arrives byte for byte: 0x0F + 0x02 + 0xEF = 0x100, so its checksum zeroes
        // the sum.
        EXPECT_EQ(scope.receive(6), (bytes{0x0F, 0x02, 0x00, 0x00, 0xEF, 0x04}));
        EXPECT_EQ(qdr615_disconnect(&device), 1);
    }
}

TEST_F(SerialLink, LinkLeftByAGoneSimulatorIsNotFollowed) {
    // The terminal the stale link now points at belongs to someone else.
    const std::string link = home.config().string() + "/qdr615/ports/com8";
    std::filesystem::create_directories(home.config().string() + "/qdr615/ports");
    std::filesystem::create_symlink(scope.path(), link);
    // The lock file beside the link is created but not locked. With no holder, the link counts as
    // stale.
    const int lock = open((link + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    termios before;
    ASSERT_EQ(tcgetattr(scope.port(), &before), 0);

    EXPECT_EQ(qdr615_connect(&device, "COM8", &window), 0);
    EXPECT_EQ(device.connected, 0);
    termios after;
    ASSERT_EQ(tcgetattr(scope.port(), &after), 0);
    // A refused connect must not have touched the terminal: flags, speed and exclusive mode all
    // stay as before.
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    EXPECT_EQ(exclusive_flag(scope.port()), 0);

    // While a simulator holds the lock, the link is its terminal.
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(qdr615_connect(&device, "COM8", &window), 1);
    EXPECT_EQ(qdr615_disconnect(&device), 1);
    close(lock);
}

TEST_F(SerialLink, ReconnectedRecordReceivesAgainAndKeepsItsMirror) {
    // Each round reconnects the same record and sends one echo, so the window's list grows by one
    // per round: 1, then 1 2, then 1 2 3.
    for (uint8_t round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(qdr615_connect(&device, scope.path().c_str(), &window), 1);
        ASSERT_TRUE(scope.send(timebase_echo(round)));
        ASSERT_EQ(window.wait_for(round).size(), round);
        EXPECT_EQ(qdr615_disconnect(&device), 1);
        EXPECT_EQ(device.connected, 0);
        EXPECT_EQ(device.timebase, round);  // the mirror outlives the link
    }
    EXPECT_EQ(window.wait_for(3), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(SerialLink, ConnectStartsTheStreamOnAFrameBoundary) {
    // The first half of a frame cut off when an earlier link ended.
    const bytes cut = timebase_echo(99);
    // Plants the first 3 of 6 bytes of an echo, as if cut off mid-frame. Were they kept, the new
    // echo's bytes would be read as their tail and the decoded timebase would not be 7.
    std::memcpy(device.stream.data, cut.data(), 3);
    device.stream.used = 3;
    device.stream.parse_state = RX_ECHO;
    device.stream.expected_length = 6;

    ASSERT_EQ(qdr615_connect(&device, scope.path().c_str(), &window), 1);
    ASSERT_TRUE(scope.send(timebase_echo(7)));
    EXPECT_EQ(window.wait_for(1), std::vector<int32_t>{7});
    EXPECT_EQ(qdr615_disconnect(&device), 1);
    EXPECT_EQ(device.timebase, 7);
}

TEST_F(SerialLink, ChunksReachTheStreamOnceEachAndInOrder) {
    ASSERT_EQ(qdr615_connect(&device, scope.path().c_str(), &window), 1);
    constexpr size_t kFrames = 400;
    bytes stream;
    std::vector<int32_t> expected;
    for (size_t i = 0; i < kFrames; ++i) {
        // i * 7 wraps in a byte (i = 37 gives 259, kept as 3), so indexes repeat, but each frame
        // still differs from its neighbour.
        const uint8_t index = static_cast<uint8_t>(i * 7);
        const bytes echo = timebase_echo(index);
        stream.insert(stream.end(), echo.begin(), echo.end());
        expected.push_back(index);
    }
    // Writes that split frames, fill less than a chunk, and far exceed one.
    size_t at = 0;
    // These pieces add up to 1 + 4 + 7 + 500 + 13 + 1100 = 1625 of the 2400 bytes; the last send
    // carries the remaining 775.
    for (size_t piece : {1u, 4u, 7u, 500u, 13u, 1100u}) {
        ASSERT_TRUE(scope.send(bytes(stream.begin() + at, stream.begin() + at + piece)));
        at += piece;
    }
    ASSERT_TRUE(scope.send(bytes(stream.begin() + at, stream.end())));
    EXPECT_EQ(window.wait_for(kFrames), expected);
}

TEST_F(SerialLink, DisconnectWakesAnIdleReaderAtOnce) {
    ASSERT_EQ(qdr615_connect(&device, scope.path().c_str(), &window), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the reader wait
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(qdr615_disconnect(&device), 1);
    const auto waited = std::chrono::steady_clock::now() - start;
    // A reader that only noticed the stop at its idle wait's end would take
    // the whole idle wait; half of it leaves ample room for a loaded machine.
    EXPECT_LT(waited, std::chrono::milliseconds(os::kReaderIdleWaitMs / 2));
}

TEST_F(SerialLink, LostLinkEndsTheReaderQuietly) {
    const size_t threads_before = test_support::running_threads();
    ASSERT_EQ(qdr615_connect(&device, scope.path().c_str(), &window), 1);
    // The reader is the one thread connect adds.
    ASSERT_EQ(test_support::running_threads(), threads_before + 1);

    scope.unplug();  // the adapter is unplugged
    EXPECT_TRUE(test_support::eventually(
        [&] { return test_support::running_threads() == threads_before; }));
    // Losing the link ends the reader but not the connection: connected stays 1 until a disconnect
    // clears it.
    EXPECT_EQ(device.connected, 1);

    // Writes fail now: nothing is traced.
    qdr615_cmd_beep(device.port);
    EXPECT_TRUE(home.trace_lines().empty());
    EXPECT_EQ(qdr615_disconnect(&device), 1);
    EXPECT_EQ(device.connected, 0);
}

// Init would wipe, and shutdown free, what the running reader uses: both are
// refused while the record is connected, also after its link was lost, and
// leave it whole for the disconnect that follows.
TEST_F(SerialLink, InitAndShutdownRefuseAConnectedRecord) {
    const size_t threads_before = test_support::running_threads();
    // The second pass unplugs the peer and waits for the reader to end before trying init and
    // shutdown.
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "after a lost link" : "while the reader runs");
        test_support::PtyScopePeer peer{test_support::PtyScopePeer::PortEnd::kept};
        ASSERT_TRUE(peer.ok());
        ASSERT_EQ(qdr615_connect(&device, peer.path().c_str(), &window), 1);
        if (lost) {
            peer.unplug();
            ASSERT_TRUE(test_support::eventually(
                [&] { return test_support::running_threads() == threads_before; }));
        }
        // Fields the reader never writes: read them while it may run.
        const qdr615_handle port = device.port, stop = device.stop_event;
        const qdr615_handle reader = device.reader_thread;
        uint8_t *const page = device.stream.data;
        EXPECT_EQ(qdr615_init(&device), 0);
        EXPECT_EQ(qdr615_shutdown(&device), 0);
        // Both refusals leave the handles, the page and its capacity untouched, so the disconnect
        // below still finds all of them.
        EXPECT_EQ(device.port, port);
        EXPECT_EQ(device.stop_event, stop);
        EXPECT_EQ(device.reader_thread, reader);
        EXPECT_EQ(device.stream.data, page);
        EXPECT_NE(device.stream.capacity, 0u);
        EXPECT_EQ(device.connected, 1);
        EXPECT_EQ(qdr615_disconnect(&device), 1);
    }
    // Disconnected, both work again.
    EXPECT_EQ(qdr615_shutdown(&device), 1);
    EXPECT_EQ(qdr615_init(&device), 1);
}

TEST_F(SerialLink, ManyCyclesLeaveNoDescriptorOrThreadBehind) {
    const size_t fds_before = test_support::open_descriptors();
    const size_t threads_before = test_support::running_threads();
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(qdr615_connect(&device, scope.path().c_str(), &window), 1);
        // Each cycle writes one 6-byte frame, so 60 cycles must deliver 360 bytes.
        qdr615_cmd_hold(device.port, i % 2);
        ASSERT_EQ(qdr615_disconnect(&device), 1);
    }
    EXPECT_EQ(scope.receive(60 * 6).size(), 60u * 6);
    EXPECT_EQ(test_support::open_descriptors(), fds_before);
    EXPECT_EQ(test_support::running_threads(), threads_before);
}

TEST_F(SerialLink, RecordsThatCannotReceiveAreNotConnected) {
    const size_t threads_before = test_support::running_threads();
    struct record_case {
        const char *label;
        void (*spoil)(scope_device &);
    };
    const record_case cases[] = {
        {"init got no page",
         [](scope_device &d) {
             // init mapped the page, so it is unmapped here to leave the record with a capacity
             // but no data.
             munmap(d.stream.data, d.stream.capacity);
             d.stream.data = nullptr;  // capacity stays, as init leaves it
         }},
        {"shut down", [](scope_device &d) { qdr615_shutdown(&d); }},
        {"never initialised", [](scope_device &d) { d = scope_device{}; }},
    };
    for (const record_case &c : cases) {
        SCOPED_TRACE(c.label);
        scope_device record{};
        ASSERT_NE(qdr615_init(&record), 0);
        // Kept before spoiling so the event can go back into the record for the final shutdown.
        const qdr615_handle stop = record.stop_event;
        c.spoil(record);
        EXPECT_EQ(qdr615_connect(&record, scope.path().c_str(), &window), 0);
        EXPECT_EQ(record.connected, 0);
        EXPECT_EQ(record.port, 0u);
        EXPECT_EQ(test_support::running_threads(), threads_before);
        // The saved stop event goes back in and capacity is zeroed, so the final shutdown is given
        // no page to release; its result is not checked.
        record.stop_event = stop;
        record.stream.capacity = 0;
        qdr615_shutdown(&record);
    }
}

TEST_F(SerialLink, BaudRateIsAppliedOnlyToAnOpenPortAndKnownRate) {
    ASSERT_EQ(qdr615_connect(&device, scope.path().c_str(), nullptr), 1);
    struct rate_case {
        int32_t baud;
        int32_t result;
        speed_t speed;  // expected line speed afterwards
    };
    // Cases run in order: once 9600 is applied, each refused rate must leave the line at 9600.
    const rate_case cases[] = {
        {115200, 1, B115200}, {9600, 1, B9600}, {12345, 0, B9600}, {-1, 0, B9600}, {0, 0, B9600},
    };
    for (const rate_case &c : cases) {
        SCOPED_TRACE(c.baud);
        EXPECT_EQ(qdr615_set_baud_rate(&device, c.baud), c.result);
        termios tio;
        ASSERT_EQ(tcgetattr(scope.port(), &tio), 0);
        EXPECT_EQ(cfgetospeed(&tio), c.speed);
    }
    ASSERT_EQ(qdr615_disconnect(&device), 1);
    EXPECT_EQ(qdr615_set_baud_rate(&device, 57600), 0);  // stale port
}

// A window whose handler calls disconnect on the reader thread, against the
// rule, and records what that call returned and left.
struct self_disconnecting_window : msg_window {
    scope_device *device = nullptr;
    // Atomics, since the reader thread writes these fields while the test thread polls them.
    std::atomic<int> notifications{0};
    std::atomic<int> result{-1};
    std::atomic<int> connected_after{-1};

    self_disconnecting_window() : msg_window{&self_disconnecting_window::on_send} {}

    static intptr_t on_send(msg_window *window, uint32_t, uintptr_t, intptr_t) {
        auto *self = static_cast<self_disconnecting_window *>(window);
        self->result = qdr615_disconnect(self->device);
        self->connected_after = self->device->connected;
        ++self->notifications;
        return 0;
    }
};

TEST_F(SerialLink, DisconnectOnTheReaderThreadFailsAndChangesNothing) {
    self_disconnecting_window rogue;
    rogue.device = &device;
    ASSERT_EQ(qdr615_connect(&device, scope.path().c_str(), &rogue), 1);
    const qdr615_handle port = device.port;
    const qdr615_handle reader = device.reader_thread;
    ASSERT_TRUE(scope.send(timebase_echo(3)));
    ASSERT_TRUE(test_support::eventually([&] { return rogue.notifications >= 1; }));
    // The refused call returned 0 and left connected, port and reader as they were.
    EXPECT_EQ(rogue.result, 0);
    EXPECT_EQ(rogue.connected_after, 1);
    EXPECT_EQ(device.port, port);
    EXPECT_EQ(device.reader_thread, reader);
    // The reader still runs: the next frame is decoded and notified.
    ASSERT_TRUE(scope.send(timebase_echo(4)));
    EXPECT_TRUE(test_support::eventually([&] { return rogue.notifications >= 2; }));
    EXPECT_EQ(device.timebase, 4);
    EXPECT_EQ(qdr615_disconnect(&device), 1);
}

TEST_F(SerialLink, PortStaysNonBlockingSoAStolenChunkCannotHoldDisconnect) {
    ASSERT_EQ(qdr615_connect(&device, scope.path().c_str(), &window), 1);
    intptr_t fd = -1;
    // The record's port handle maps to the descriptor the reader reads.
    ASSERT_TRUE(handle_lookup(device.port, handle_kind::port, &fd));
    const int flags = fcntl(static_cast<int>(fd), F_GETFL);
    ASSERT_GE(flags, 0);
    EXPECT_NE(flags & O_NONBLOCK, 0);

    // Another reader of the same terminal takes bytes the reader's poll saw
    // (itself without blocking: the reader may win a byte it was told of).
    ASSERT_EQ(fcntl(scope.port(), F_SETFL, fcntl(scope.port(), F_GETFL) | O_NONBLOCK), 0);
    std::atomic<bool> stealing{true};
    // The thief polls with a 1 ms timeout and reads single bytes until told to stop.
    std::thread thief([&] {
        uint8_t byte;
        while (stealing) {
            pollfd p{scope.port(), POLLIN, 0};
            if (poll(&p, 1, 1) == 1) [[maybe_unused]]
                const ssize_t n = read(scope.port(), &byte, 1);
        }
    });
    // 300 single bytes, 300 µs apart, give the thief many chances to take a byte the reader's poll
    // already reported.
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(scope.send({0x55}));
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    stealing = false;
    thief.join();
    // Disconnect must return within 5 s. returns_within is also given one more byte to send, as
    // its way to release a stuck call.
    EXPECT_TRUE(test_support::returns_within(
        std::chrono::seconds(5), [&] { EXPECT_EQ(qdr615_disconnect(&device), 1); },
        [&] { scope.send({0x55}); }));
}

TEST_F(SerialLink, WritesToAPeerThatStopsReadingGiveUpAndTraceNothing) {
    ASSERT_EQ(qdr615_connect(&device, scope.path().c_str(), nullptr), 1);
    const command_frame beep = build_command_frame(TX_COMMAND_BEEP, 0, 0);
    // The peer never reads: frames pile up until the terminal takes no more.
    size_t written = 0;
    bool refused = false;
    const bool returned = test_support::returns_within(
        std::chrono::seconds(10),
        [&] {
            // The 200000 cap ends the loop if the line never fills; write_port returning 0 marks
            // the first refused frame.
            while (written < 200000 && !refused) {
                if (write_port(device.port, beep.data(), beep.size()) == 0) {
                    refused = true;
                } else {
                    ++written;
                }
            }
        },
        [&] { scope.drain(); });
    EXPECT_TRUE(returned);
    EXPECT_TRUE(refused);
    EXPECT_GT(written, 0u);

    // A command meets the same full line: it fails, so nothing is traced.
    const size_t traced = home.trace_lines().size();
    qdr615_cmd_beep(device.port);
    EXPECT_EQ(home.trace_lines().size(), traced);

    // Once the peer reads again, commands go out again.
    scope.drain();
    qdr615_cmd_beep(device.port);
    // One new line: the drained line accepts the beep, and it is traced once.
    EXPECT_EQ(home.trace_lines().size(), traced + 1);
    EXPECT_EQ(qdr615_disconnect(&device), 1);
}

// A peer that stops reading can be left the start of a frame when the write gives up: the rest
// goes out before the next frame, so the peer reads whole frames only.
TEST_F(SerialLink, AFrameCutShortByAStalledPeerIsFinishedBeforeTheNextOne) {
    ASSERT_EQ(qdr615_connect(&device, scope.path().c_str(), nullptr), 1);
    const command_frame beep = build_command_frame(TX_COMMAND_BEEP, 0, 0);
    size_t whole = 0;
    // Writes until the first refused frame; whole counts the frames fully accepted.
    while (whole < 200000 && write_port(device.port, beep.data(), beep.size()) == 1)
        ++whole;
    ASSERT_LT(whole, 200000u) << "the line never filled";
    // Takes everything the line holds, waiting 300 ms for more. A length that is not a multiple of
    // 6 shows the refused frame went out in part.
    bytes line = scope.receive(SIZE_MAX, std::chrono::milliseconds(300));
    ASSERT_NE(line.size() % beep.size(), 0u) << "no frame was cut short: the case is not shown";

    // This write first completes the cut frame, then sends its own, so the stream is whole frames
    // again.
    EXPECT_EQ(write_port(device.port, beep.data(), beep.size()), 1);
    const bytes rest = scope.receive(SIZE_MAX, std::chrono::milliseconds(300));
    line.insert(line.end(), rest.begin(), rest.end());
    ASSERT_EQ(line.size() % beep.size(), 0u) << "a frame is left cut short";
    EXPECT_EQ(line.size() / beep.size(), whole + 2);  // the cut one and the last one
    // Every 6-byte block must equal the beep frame, so no part of the cut frame was repeated or
    // lost.
    for (size_t at = 0; at < line.size(); at += beep.size()) {
        ASSERT_TRUE(std::equal(beep.begin(), beep.end(), line.begin() + static_cast<ptrdiff_t>(at)))
            << "frame " << at / beep.size() << " is not whole";
    }
    EXPECT_EQ(qdr615_disconnect(&device), 1);
}

TEST_F(SerialLink, ReaderThatCannotStartFailsTheConnectAndFreesThePort) {
    const size_t fds_before = test_support::open_descriptors();
    const size_t threads_before = test_support::running_threads();
    // Fill the handle table, then free one slot: the port gets it, the
    // reader thread gets none.
    core_test::full_handle_table taken;
    // took_any checks that the table was filled at all, and free_one that a slot was given back.
    ASSERT_TRUE(taken.took_any());
    ASSERT_TRUE(taken.free_one());

    EXPECT_EQ(qdr615_connect(&device, scope.path().c_str(), &window), 0);
    EXPECT_EQ(device.connected, 0);
    EXPECT_EQ(qdr615_disconnect(&device), 0);
    // After the failed connect, the port's descriptor is closed and the exclusive flag is clear
    // again.
    EXPECT_EQ(test_support::open_descriptors(), fds_before);
    EXPECT_EQ(test_support::running_threads(), threads_before);
    EXPECT_EQ(exclusive_flag(scope.port()), 0);
    qdr615_cmd_beep(device.port);  // the closed port's handle writes nothing
    EXPECT_TRUE(scope.receive(6).empty());

    taken.release();
    // The port's lock went with it: the next connect gets the port.
    ASSERT_EQ(qdr615_connect(&device, scope.path().c_str(), &window), 1);
    ASSERT_TRUE(scope.send(timebase_echo(6)));
    EXPECT_EQ(window.wait_for(1), std::vector<int32_t>{6});
}

}  // namespace
