// Chunk boundaries do not matter: a stream of every frame kind cut into two
// chunks at every position gives the same notifications, each seeing the same
// record, as the frames fed one by one.
#include <gtest/gtest.h>

#include <string>

#include "rx_test_record.h"
#include "test_support/private_home.h"
#include "test_support/scope_frames.h"

using namespace qdr615;  // the library's internals under test

namespace {

using rx_test::TestRecord;
using test_support::Bytes;

// Frames fed one at a time give the reference notifications; every two-chunk cut of the same bytes
// must then match it.
TEST(RxSplit, EveryCutGivesTheSameResult) {
    test_support::PrivateHome home;
    ASSERT_TRUE(home.ok());
    const std::vector<Bytes> frames = {
        test_support::command_bytes(24),
        test_support::settings_frame({{3, 9}, {9, 17}, {10, 0x8D}, {16, 99}, {21, 0x98}}),
        test_support::sample_frame(0x0C),
        test_support::sample_frame(0x04),
        test_support::sample_frame(0x08),
        test_support::sample_frame(0x00),
        test_support::command_bytes(35, 42),
    };
    // Both command echoes and the settings frame are expected to notify as WM_SCOPE_SETTINGS; the
    // four sample frames, one for each setting of bits 2 and 3 of the third byte, notify as
    // WM_SCOPE_SAMPLES.
    const std::vector<uint32_t> kinds = {WM_SCOPE_SETTINGS, WM_SCOPE_SETTINGS, WM_SCOPE_SAMPLES,
                                         WM_SCOPE_SAMPLES,  WM_SCOPE_SAMPLES,  WM_SCOPE_SAMPLES,
                                         WM_SCOPE_SETTINGS};

    TestRecord reference;
    for (const Bytes &frame : frames)
        reference.feed(frame);
    // The reference itself must give one fault-free notification per frame, carrying that frame's
    // bytes; otherwise the cut comparison below would match against a wrong baseline.
    ASSERT_EQ(reference.notifications().size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(reference.notifications()[i].message, kinds[i]);
        EXPECT_EQ(reference.notifications()[i].frame, frames[i]);
        EXPECT_EQ(reference.notifications()[i].fault, nullptr);
    }

    Bytes stream;
    for (const Bytes &frame : frames)
        stream.insert(stream.end(), frame.begin(), frame.end());
    // Cuts run from 1 to size - 1, so both chunks are never empty, and each cut gets a fresh
    // record so no state leaks between cuts.
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        TestRecord record;
        record.feed(Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut)));
        record.feed(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(cut), stream.end()));

        const auto &got = record.notifications();
        ASSERT_EQ(got.size(), frames.size()) << "cut at " << cut;
        for (size_t i = 0; i < got.size(); ++i) {
            const auto &want = reference.notifications()[i];
            ASSERT_EQ(got[i].message, want.message) << "cut at " << cut << ", frame " << i;
            ASSERT_EQ(got[i].frame, want.frame) << "cut at " << cut << ", frame " << i;
            // Comparing the record as it stood at each notification catches a cut that delivers
            // the right frame bytes but leaves the mirrored settings or samples different.
            ASSERT_TRUE(rx_test::same_mirror(got[i].record, want.record))
                << "cut at " << cut << ", frame " << i;
        }
        // After the last chunk nothing may stay held and the parser must wait for a new header
        // again.
        ASSERT_EQ(record.stream().used, 0u) << "cut at " << cut;
        ASSERT_EQ(record.stream().parse_state, RX_HEADER) << "cut at " << cut;
    }
}

}  // namespace
