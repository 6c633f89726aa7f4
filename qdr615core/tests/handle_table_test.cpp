// Handles: a released handle never resolves again, whatever reuses its slot.
#include <gtest/gtest.h>

#include <set>

#include "handle_table.h"

using namespace qdr615;  // the library's internals under test

namespace {

TEST(HandleTable, ResolvesOnlyLiveHandlesOfTheirOwnKind) {
    const qdr615_handle port = handle_insert(handle_kind::port, 7);
    ASSERT_NE(port, QDR615_INVALID_HANDLE);
    // 0 is never issued, since it is one of the values that must not resolve.
    ASSERT_NE(port, 0u);
    intptr_t object = 0;
    EXPECT_TRUE(handle_lookup(port, handle_kind::port, &object));
    EXPECT_EQ(object, 7);
    for (const handle_kind other : {handle_kind::event, handle_kind::thread, handle_kind::none}) {
        EXPECT_FALSE(handle_lookup(port, other, &object));
    }
    // The raw object value 7 is not a handle, nor are values near the live one: one more, or one
    // differing only in bit 40.
    for (const qdr615_handle bogus : {qdr615_handle{0}, QDR615_INVALID_HANDLE, qdr615_handle{7},
                                      port + 1, port ^ (qdr615_handle{1} << 40)}) {
        EXPECT_FALSE(handle_lookup(bogus, handle_kind::port, &object)) << bogus;
    }
    EXPECT_TRUE(handle_remove(port, handle_kind::port, &object));
    EXPECT_FALSE(handle_lookup(port, handle_kind::port, &object));
    // A second remove of the same handle fails as well.
    EXPECT_FALSE(handle_remove(port, handle_kind::port, &object));
}

TEST(HandleTable, ReusedSlotsGetNewHandles) {
    std::set<qdr615_handle> issued;
    qdr615_handle previous = QDR615_INVALID_HANDLE;
    // Each handle is removed before the next insert, so slots are free to reuse, yet none of the
    // 1000 handles repeats and the previous one stays dead.
    for (int i = 0; i < 1000; ++i) {
        const qdr615_handle h = handle_insert(handle_kind::event, i);
        ASSERT_NE(h, QDR615_INVALID_HANDLE);
        EXPECT_TRUE(issued.insert(h).second) << "handle issued twice: " << h;
        intptr_t object = -1;
        if (previous != QDR615_INVALID_HANDLE) {
            EXPECT_FALSE(handle_lookup(previous, handle_kind::event, &object));
        }
        ASSERT_TRUE(handle_remove(h, handle_kind::event, &object));
        EXPECT_EQ(object, i);
        previous = h;
    }
}

TEST(HandleTable, DuplicateOutlivesTheHandle) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const qdr615_handle h = handle_insert(handle_kind::port, pipe_fds[1]);
    const qdr615_handle event = handle_insert(handle_kind::event, pipe_fds[1]);
    // An event handle yields no duplicate even though it holds a descriptor.
    EXPECT_EQ(handle_duplicate_port(event), os::kNone);  // only a port is duplicated
    intptr_t ignored;
    EXPECT_TRUE(handle_remove(event, handle_kind::event, &ignored));
    const os::native duplicate = handle_duplicate_port(h);
    ASSERT_NE(duplicate, os::kNone);
    const int dup = static_cast<int>(duplicate);
    EXPECT_NE(dup, pipe_fds[1]);
    intptr_t object = -1;
    ASSERT_TRUE(handle_remove(h, handle_kind::port, &object));
    // handle_remove hands back the object; the test closes the original descriptor itself, freeing
    // its number for reuse.
    close(static_cast<int>(object));
    // Once removed, the handle yields no duplicate.
    EXPECT_EQ(handle_duplicate_port(h), os::kNone);
    // The duplicate still names the pipe, not whatever reuses the number.
    EXPECT_EQ(write(dup, "x", 1), 1);
    char c = 0;
    EXPECT_EQ(read(pipe_fds[0], &c, 1), 1);
    EXPECT_EQ(c, 'x');
    os::port_release_duplicate(duplicate);
    EXPECT_EQ(write(dup, "x", 1), -1);  // released means closed
    close(pipe_fds[0]);
}

}  // namespace
