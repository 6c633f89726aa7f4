// The screen's one compose function with the control's standard steps, as a
// host without Qt draws it: what each view shows, the order of the steps,
// the veil of a stale screen, and the same pixels composed in place or copied.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qdr615screen/ScopeScreen.h"

namespace {

using gdi::ColorRef;
using qdr615screen::ScreenView;

// The expected colours: the grid is kGrey, channel 1's trace kGreen and channel 2's trace kRed,
// with black (0) as the background.
constexpr ColorRef kGrey = 0x484848;
constexpr ColorRef kGreen = 0x00FF00;
constexpr ColorRef kRed = 0x0000FF;

// The standard steps, each step and the words it was given recorded.
class RecordingSteps : public qdr615screen::StandardSteps {
public:
    using StandardSteps::StandardSteps;
    // Step names in call order, each followed by a space, which is why the expected strings end in
    // one.
    std::string steps;
    std::vector<std::string> words;

    // Each override records its step and then draws the standard step, so the pixels are the
    // standard ones; channel is 0 or 1.
    void DrawTrace(gdi::Surface *pdc, const gdi::Rect &frame, int channel) override {
        steps += "trace" + std::to_string(channel) + " ";
        StandardSteps::DrawTrace(pdc, frame, channel);
    }
    void DrawGrid(gdi::Surface *pdc, const gdi::Rect &frame) override {
        steps += "grid ";
        StandardSteps::DrawGrid(pdc, frame);
    }
    void DrawOverlay(gdi::Surface *pdc, const gdi::Rect &frame) override {
        steps += "overlay ";
        StandardSteps::DrawOverlay(pdc, frame);
    }
    void DrawBackground(gdi::Surface *pdc, const gdi::Rect &frame) override {
        steps += "background ";
        StandardSteps::DrawBackground(pdc, frame);
    }
    // A white bar stands for the words; the pixel under it tells whether the
    // veil came first.
    void DrawWords(gdi::Surface *pdc, const gdi::Rect &,
                   const qdr615screen::ScreenWords &w) override {
        steps += "words ";
        // Kept so the test can compare them with the lines the view was given.
        words = w.lines;
        // Covers x 200 to 299 and y 100 to 109, the box the pixel check expects to be white.
        pdc->fill_rect({200, 100, 300, 110}, gdi::Brush(0xFFFFFF));
    }
};

struct Picture {
    // Each pixel starts as the 0xFF123456 sentinel, so any pixel the compose never wrote can be
    // recognised.
    Picture(int width, int height) : width(width), pixels(size_t(width) * height, 0xFF123456u) {}
    void Compose(const ScreenView &view, const gdi::Rect &bounds, RecordingSteps &steps) {
        // The height is derived from the buffer: 512 by 256 gives 131072 / 512 = 256 rows.
        gdi::Surface surface(pixels.data(), width, int(pixels.size()) / width, width);
        qdr615screen::ComposeScreen(&surface, bounds, view, steps);
    }
    // Row-major index: (3, 254) in a 512-wide picture is 254 * 512 + 3 = 130051.
    ColorRef at(int x, int y) const { return gdi::colorref_of(pixels[size_t(y) * width + x]); }
    int width;
    std::vector<gdi::Pixel> pixels;
};

// Background and grid only: grey on every 15th column and every 30th row, black elsewhere; (30, 7)
// is grey and (31, 7) is black.
ColorRef GridOnly(int x, int y) {
    return x % 15 == 0 || y % 30 == 0 ? kGrey : 0;
}

// The veil halves each component: kGrey's 72 becomes 36, and kGreen becomes rgb(0, 127, 0).
ColorRef Halved(ColorRef color) {
    return gdi::rgb(gdi::red_of(color) / 2, gdi::green_of(color) / 2, gdi::blue_of(color) / 2);
}

struct ViewCase {
    const char *name;
    bool traces;
    bool ch1;  // channel 1 at 200 (row 56), channel 2 at 50 (row 206)
    bool ch2;
    bool veiled;
    std::vector<std::string> words;
    const char *steps;
};

TEST(ComposeScreen, EachViewShowsWhatItSaysInStepOrder) {
    // Flat samples give flat traces: a sample s lands on row 256 - s, so 200 gives row 56 and 50
    // gives row 206.
    uint8_t high[256];
    uint8_t low[256];
    std::fill(std::begin(high), std::end(high), 200);
    std::fill(std::begin(low), std::end(low), 50);
    // With traces off, no trace step runs even though both sample pointers are set, and a null
    // channel gets no step of its own.
    const ViewCase cases[] = {
        {"grid only, samples ignored", false, true, true, false, {}, "background grid "},
        {"live, both", true, true, true, false, {}, "background grid overlay trace0 trace1 "},
        {"live, channel 2", true, false, true, false, {}, "background grid overlay trace1 "},
        {"frame shown, no channel on", true, false, false, false, {}, "background grid overlay "},
        {"stale and veiled with words",
         true,
         true,
         false,
         true,
         {"Link lost", "Port COM3 went away"},
         "background grid overlay trace0 words "},
    };
    for (const ViewCase &c : cases) {
        SCOPED_TRACE(c.name);
        ScreenView view;
        view.traces = c.traces;
        view.samples[0] = c.ch1 ? high : nullptr;
        view.samples[1] = c.ch2 ? low : nullptr;
        view.veiled = c.veiled;
        view.words.lines = c.words;
        // A fresh picture per case, so no case sees another's pixels.
        RecordingSteps steps(view);
        Picture picture(512, 256);
        picture.Compose(view, qdr615screen::kFrame, steps);
        EXPECT_EQ(steps.steps, c.steps);
        EXPECT_EQ(steps.words, c.words);
        // A trace shows only when traces are on and its channel has samples.
        const bool green = c.traces && c.ch1;
        const bool red = c.traces && c.ch2;
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 512; ++x) {
                ColorRef expected = GridOnly(x, y);
                // Sample i sits at x = 2i, so the 256 samples end at x 510 and the last two
                // columns keep the grid.
                if (x < 510 && green && y == 56) {
                    expected = kGreen;
                } else if (x < 510 && red && y == 206) {
                    expected = kRed;
                }
                // The veil comes after the traces, so they are halved too.
                if (c.veiled) {
                    expected = Halved(expected);
                }
                // The words are drawn after the veil and stay full white.
                if (!c.words.empty() && x >= 200 && x < 300 && y >= 100 && y < 110) {
                    expected = 0xFFFFFF;  // the words go over the veil
                }
                ASSERT_EQ(picture.at(x, y), expected) << x << "," << y;
            }
        }
    }

    // With a null surface no step may run at all.
    ScreenView view;
    RecordingSteps steps(view);
    qdr615screen::ComposeScreen(nullptr, qdr615screen::kFrame, view, steps);
    EXPECT_EQ(steps.steps, "") << "steps ran without a surface";
}

// A window of exactly the bounds' size is composed in place; a larger one
// gets a copy, and keeps its pixels outside the bounds. Twice each, so the
// second paint finds the first one's picture.
TEST(ComposeScreen, InPlaceAndCopiedPicturesAreEqual) {
    uint8_t wave[256];
    for (int i = 0; i < 256; ++i) {
        // Rises by 7 over the first 32 of every 64 samples and then holds at 240; i = 31 gives 20
        // + 217 = 237 and i = 32 gives 240.
        wave[i] = static_cast<uint8_t>(i % 64 < 32 ? 20 + 7 * (i % 32) : 240);
    }
    uint8_t ramp[256];
    for (int i = 0; i < 256; ++i) {
        ramp[i] = static_cast<uint8_t>(i);
    }
    ScreenView view;
    view.traces = true;
    view.samples[0] = ramp;
    view.samples[1] = wave;
    RecordingSteps steps(view);
    // exact matches the 512 by 256 frame the checks use; larger is 8 columns and 4 rows bigger.
    Picture exact(512, 256);
    Picture larger(520, 260);
    for (int paint = 0; paint < 2; ++paint) {
        exact.Compose(view, qdr615screen::kFrame, steps);
        larger.Compose(view, qdr615screen::kFrame, steps);
        for (int y = 0; y < 260; ++y) {
            for (int x = 0; x < 520; ++x) {
                // Within the bounds both pictures agree; outside them larger's raw pixels must
                // still be the sentinel.
                if (x < 512 && y < 256) {
                    ASSERT_EQ(exact.at(x, y), larger.at(x, y)) << x << "," << y;
                } else {
                    ASSERT_EQ(larger.pixels[size_t(y) * 520 + x], 0xFF123456u) << x << "," << y;
                }
            }
        }
    }
    // ramp[1] = 1 puts sample 1 at (2, 255) and ramp[2] = 2 puts sample 2 at (4, 254), so the
    // segment passes through (3, 254).
    EXPECT_EQ(exact.at(3, 254), kGreen);  // ramp: segment 1 from (2, 255) to (4, 254)
}

TEST(WordsOnScreen, LostLinkFirstThenTheHostsLines) {
    // Status lines split at each newline with empty lines dropped; a lost link puts two lines
    // first and turns the heading from rgb(255, 210, 60) to rgb(255, 80, 80).
    const struct {
        bool lost;
        const char *status;
        std::vector<std::string> lines;
        ColorRef heading;
    } cases[] = {
        {false, "", {}, gdi::rgb(255, 210, 60)},
        {false, "No signal\nWrong port?", {"No signal", "Wrong port?"}, gdi::rgb(255, 210, 60)},
        {false, "\n\nOne\n\n", {"One"}, gdi::rgb(255, 210, 60)},
        {true, "", {"Link lost", "Port /dev/ttyUSB0 went away"}, gdi::rgb(255, 80, 80)},
        {true,
         "Waiting",
         {"Link lost", "Port /dev/ttyUSB0 went away", "Waiting"},
         gdi::rgb(255, 80, 80)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        // The port name appears only in the second line of a lost link.
        const auto words = qdr615screen::WordsOnScreen(c.lost, "/dev/ttyUSB0", c.status);
        EXPECT_EQ(words.lines, c.lines);
        // With no lines the heading is not checked.
        if (!c.lines.empty()) {
            EXPECT_EQ(words.heading, c.heading);
        }
    }
}

}  // namespace
