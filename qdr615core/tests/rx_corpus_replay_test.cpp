// Replays the saved fuzz corpus through the fuzz target's own checks, so every
// build (and every sanitizer) runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../fuzz/rx_fuzz_check.h"
#include "test_support/private_home.h"

namespace {

const std::filesystem::path kCorpus = QDR615_FUZZ_CORPUS;

TEST(RxCorpusReplay, EveryInputKeepsTheStreamInvariants) {
    test_support::PrivateHome home;
    ASSERT_TRUE(home.ok());
    ASSERT_TRUE(std::filesystem::is_directory(kCorpus)) << kCorpus;
    size_t inputs = 0;
    uint64_t notifications = 0;
    for (const auto &entry : std::filesystem::directory_iterator(kCorpus)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> input(std::istreambuf_iterator<char>(in), {});
        const qdr615::rx_check::RunResult result =
            qdr615::rx_check::run_chunk_sequence(input.data(), input.size());
        EXPECT_EQ(result.fault, nullptr) << entry.path().filename() << ": " << result.fault;
        notifications += result.notifications;
        ++inputs;
    }
    EXPECT_GE(inputs, 10u);
    EXPECT_GT(notifications, inputs);  // the corpus is made of frames, not only noise
}

}  // namespace
