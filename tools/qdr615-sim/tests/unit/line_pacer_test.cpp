#include "line_pacer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qdr615sim {
namespace {

struct SendResult {
    double finished;  // time the last byte was written
    size_t writes;
    size_t largest;
};

// Drives the pacer as the simulator does: write what it allows, sleep until
// the line is free (waking late by `lateness`).
SendResult send(LinePacer &pacer, size_t total, double start, double lateness) {
    SendResult run{start, 0, 0};
    double now = start;
    size_t left = total;
    while (left > 0) {
        const size_t n = std::min(left, pacer.allowance(now));
        if (n > 0) {
            pacer.wrote(n, now);
            left -= n;
            ++run.writes;
            run.largest = std::max(run.largest, n);
            run.finished = now;
        }
        // The loop sleeps only while the line is busy, and oversleeps.
        if (pacer.line_free_at() > now)
            now = pacer.line_free_at() + lateness;
    }
    return run;
}

TEST(LinePacer, CarriesTheLineRateInSmallEvenWrites) {
    const std::vector<std::pair<std::string, double>> cases = {{"punctual wake-ups", 0.0},
                                                               {"0.3 ms late", 0.0003},
                                                               {"2 ms late", 0.002},
                                                               {"20 ms late", 0.020}};
    for (const auto &[name, lateness] : cases) {
        SCOPED_TRACE(name);
        LinePacer pacer;
        const SendResult run = send(pacer, 5760, 10.0, lateness);
        // One second of line time; late wake-ups catch up rather than slow down.
        EXPECT_NEAR(run.finished - 10.0, 1.0, 0.01);
        EXPECT_LE(run.largest, 2 * kLineWriteSize);
        EXPECT_GE(run.writes, 5760 / (2 * kLineWriteSize));
    }
}

TEST(LinePacer, NothingBeforeTheLineIsFree) {
    LinePacer pacer;
    EXPECT_EQ(pacer.allowance(1.0), kLineWriteSize);
    pacer.wrote(kLineWriteSize, 1.0);
    EXPECT_NEAR(pacer.line_free_at(), 1.0 + 16.0 / 5760.0, 1e-9);
    EXPECT_EQ(pacer.allowance(1.001), 0u);
    EXPECT_EQ(pacer.allowance(pacer.line_free_at()), kLineWriteSize);
}

TEST(LinePacer, AnIdleLineStartsAfreshWithoutABurst) {
    LinePacer pacer;
    pacer.wrote(16, 1.0);
    // Long after: one write's worth, not the seconds of credit.
    EXPECT_EQ(pacer.allowance(5.0), kLineWriteSize);
    pacer.wrote(16, 5.0);
    EXPECT_NEAR(pacer.line_free_at(), 5.0 + 16.0 / 5760.0, 1e-9);
    pacer.reset();
    EXPECT_EQ(pacer.allowance(5.0), kLineWriteSize);
}

}  // namespace
}  // namespace qdr615sim
