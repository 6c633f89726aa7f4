// The scope screen, pixel by pixel: background, grid, traces, bounds, and
// the gradient the background is made of.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "ctrl_probe.h"
#include "test_support/qt_application.h"

namespace {

using gdi::ColorRef;
using gdi::rgb;

constexpr ColorRef kBlack = rgb(0, 0, 0);
constexpr ColorRef kGrey = 0x484848;
constexpr ColorRef kGreen = 0x00FF00;
constexpr ColorRef kRed = 0x0000FF;
constexpr gdi::Pixel kSentinel = 0xFF123456u;  // what the window held before

// The window's pixels, painted by OnDraw through a window surface.
struct Window {
    Window(int width, int height)
        : width(width), pixels(static_cast<size_t>(width) * height, kSentinel) {}
    void Paint(CQdr615Ctrl &control, const gdi::Rect &bounds) {
        gdi::Surface surface(pixels.data(), width, height(), width);
        control.OnDraw(&surface, bounds, bounds);
    }
    int height() const { return static_cast<int>(pixels.size()) / width; }
    gdi::Pixel raw(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    ColorRef at(int x, int y) const { return gdi::colorref_of(raw(x, y)); }

    int width;
    std::vector<gdi::Pixel> pixels;
};

// Background and grid as the screen shows them without traces: grey on
// columns 0, 15 .. 510 and rows 0, 30 .. 240 of the frame, black elsewhere.
ColorRef ScreenWithoutTraces(int x, int y) {
    const bool in_frame = x < 512 && y < 256;
    const bool grid = in_frame && (x % 15 == 0 || y % 30 == 0);
    return grid ? kGrey : kBlack;
}

struct Samples {
    uint8_t values[256];
};

Samples Constant(uint8_t value) {
    Samples s;
    std::fill(std::begin(s.values), std::end(s.values), value);
    return s;
}

Samples Ramp() {
    Samples s;
    for (int i = 0; i < 256; ++i) {
        s.values[i] = static_cast<uint8_t>(i);
    }
    return s;
}

TEST(Display, NewControlHasItsPortPensAndShowsGridOnly) {
    CtrlProbe control;
    EXPECT_EQ(control.port_name, "COM1");
    EXPECT_EQ(control.trace_pen_ch1.color(), kGreen);
    EXPECT_EQ(control.trace_pen_ch2.color(), kRed);
    EXPECT_EQ(control.grid_pen.color(), kGrey);
    EXPECT_EQ(control.device.connected, 0);

    Window window(512, 256);
    window.Paint(control, {0, 0, 512, 256});
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 512; ++x) {
            ASSERT_EQ(window.at(x, y), ScreenWithoutTraces(x, y)) << x << "," << y;
        }
    }
}

// Which channels get a trace: only while connected, only for enabled == 1.
// Channel 1 holds 200 everywhere (row 56), channel 2 holds 50 (row 206).
struct WhichCase {
    const char *name;
    bool connected;
    int32_t enabled1;
    int32_t enabled2;
    bool green;
    bool red;
};

void PrintTo(const WhichCase &c, std::ostream *os) {
    *os << c.name;
}

class WhichTraces : public testing::TestWithParam<WhichCase> {};

TEST_P(WhichTraces, AppearOnlyForEnabledChannelsWhileConnected) {
    const WhichCase &c = GetParam();
    CtrlProbe control;
    control.SetChannel(0, c.enabled1, Constant(200).values);
    control.SetChannel(1, c.enabled2, Constant(50).values);
    control.FakeConnected(c.connected);
    Window window(512, 256);
    window.Paint(control, {0, 0, 512, 256});

    EXPECT_EQ(window.at(100, 56), c.green ? kGreen : kBlack);
    EXPECT_EQ(window.at(100, 206), c.red ? kRed : kBlack);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 512; ++x) {
            const bool trace_row = (c.green && y == 56) || (c.red && y == 206);
            if (!trace_row || x > 509) {
                ASSERT_EQ(window.at(x, y), ScreenWithoutTraces(x, y)) << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WhichTraces,
    testing::Values(WhichCase{"BothOn", true, 1, 1, true, true},
                    WhichCase{"Channel1Only", true, 1, 0, true, false},
                    WhichCase{"Channel2Only", true, 0, 1, false, true},
                    WhichCase{"EnabledTwoIsNotOn", true, 2, 1, false, true},
                    WhichCase{"EnabledTwoOnChannel2", true, 1, 2, true, false},
                    WhichCase{"EnabledNegative", true, -1, 0, false, false},
                    WhichCase{"NoneOn", true, 0, 0, false, false},
                    WhichCase{"NotConnectedBothEnabled", false, 1, 1, false, false}),
    [](const testing::TestParamInfo<WhichCase> &info) { return info.param.name; });

// Trace geometry: x = 2 j, y = 256 - sample; every segment leaves out its end
// point, so the last point (x = 510) is not drawn and column 511 stays empty.
struct Probe {
    int x;
    int y;
    ColorRef color;
};

struct TraceCase {
    const char *name;
    Samples channel1;
    Samples channel2;
    bool channel2_on;
    std::vector<Probe> probes;
    std::vector<ColorRef> absent;
};

void PrintTo(const TraceCase &c, std::ostream *os) {
    *os << c.name;
}

Samples WithPeak(uint8_t base, int index, uint8_t peak) {
    Samples s = Constant(base);
    s.values[index] = peak;
    return s;
}

class TraceGeometry : public testing::TestWithParam<TraceCase> {};

TEST_P(TraceGeometry, PutsThePointsWhereTheSamplesSay) {
    const TraceCase &c = GetParam();
    CtrlProbe control;
    control.SetChannel(0, 1, c.channel1.values);
    control.SetChannel(1, c.channel2_on ? 1 : 0, c.channel2.values);
    control.FakeConnected(true);
    Window window(512, 256);
    window.Paint(control, {0, 0, 512, 256});

    for (const Probe &p : c.probes) {
        EXPECT_EQ(window.at(p.x, p.y), p.color) << "at " << p.x << "," << p.y;
    }
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 512; ++x) {
            const ColorRef color = window.at(x, y);
            for (ColorRef absent : c.absent) {
                ASSERT_NE(color, absent) << x << "," << y;
            }
            // Off the trace the screen is untouched; no trace on row 0 or column 511.
            if (color != kGreen && color != kRed) {
                ASSERT_EQ(color, ScreenWithoutTraces(x, y)) << x << "," << y;
            } else {
                ASSERT_NE(y, 0);
                ASSERT_NE(x, 511);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TraceGeometry,
    testing::Values(
        TraceCase{"Sample255OnRow1",
                  Constant(255),
                  {},
                  false,
                  {{0, 1, kGreen},
                   {254, 1, kGreen},
                   {509, 1, kGreen},
                   {510, 1, kGrey},
                   {511, 1, kBlack},
                   {100, 2, kBlack}},
                  {kRed}},
        TraceCase{"ZeroSamplesLieBelowTheFrame", Constant(0), {}, false, {}, {kGreen, kRed}},
        // Points (198, 256), (200, 128), (202, 256): the peak and both
        // segments down to row 255 show, the zero run beside them does not.
        TraceCase{"SegmentsLeadingToZeroSamplesShow",
                  WithPeak(0, 100, 128),
                  {},
                  false,
                  {{200, 128, kGreen},
                   {198, 255, kGreen},
                   {202, 255, kGreen},
                   {199, 200, kGreen},
                   {196, 255, kBlack},
                   {197, 255, kBlack},
                   {203, 255, kBlack}},
                  {kRed}},
        // Last segment from (508, 156) to (510, 56): column 510 carries it
        // up to row 57, the end point itself is left out.
        TraceCase{"LastPointAtColumn510",
                  WithPeak(100, 255, 200),
                  {},
                  false,
                  {{508, 156, kGreen}, {510, 70, kGreen}, {510, 57, kGreen}, {510, 56, kGrey}},
                  {kRed}},
        TraceCase{"Ramp",
                  Ramp(),
                  {},
                  false,
                  // Segment k runs from (2k, 256 - k) and sets (2k, 256 - k)
                  // and (2k + 1, 255 - k).
                  {{0, 255, kGrey},
                   {1, 255, kGreen},
                   {2, 255, kGreen},
                   {2, 254, kBlack},
                   {3, 254, kGreen},
                   {508, 2, kGreen},
                   {509, 1, kGreen},
                   {510, 1, kGrey}},
                  {kRed}},
        TraceCase{"Channel2DrawnOverChannel1",
                  Constant(128),
                  Constant(128),
                  true,
                  {{0, 128, kRed}, {300, 128, kRed}, {509, 128, kRed}},
                  {kGreen}}),
    [](const testing::TestParamInfo<TraceCase> &info) { return info.param.name; });

// Bounds: the off-screen bitmap is bounds.right x bounds.bottom and reaches
// the window at (0, 0); the frame stays at (0, 0, 512, 256); a bitmap larger
// than the frame is black outside it; the window beyond the copy keeps what
// it had.
struct BoundsCase {
    const char *name;
    int window_width;
    int window_height;
    gdi::Rect bounds;
};

void PrintTo(const BoundsCase &c, std::ostream *os) {
    *os << c.name;
}

class Bounds : public testing::TestWithParam<BoundsCase> {};

TEST_P(Bounds, CopyRightTimesBottomToTheWindowOrigin) {
    const BoundsCase &c = GetParam();
    CtrlProbe control;
    Window window(c.window_width, c.window_height);
    window.Paint(control, c.bounds);
    for (int y = 0; y < c.window_height; ++y) {
        for (int x = 0; x < c.window_width; ++x) {
            if (x < c.bounds.right && y < c.bounds.bottom) {
                ASSERT_EQ(window.at(x, y), ScreenWithoutTraces(x, y)) << x << "," << y;
            } else {
                ASSERT_EQ(window.raw(x, y), kSentinel) << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Bounds,
    testing::Values(BoundsCase{"Frame", 512, 256, {0, 0, 512, 256}},
                    BoundsCase{"Larger", 600, 300, {0, 0, 600, 300}},
                    BoundsCase{"Smaller", 300, 100, {0, 0, 300, 100}},
                    BoundsCase{"NotAtOrigin", 300, 200, {10, 20, 300, 200}},
                    BoundsCase{"WindowBeyondBounds", 400, 300, {0, 0, 300, 200}},
                    BoundsCase{"Empty", 20, 10, {0, 0, 0, 0}}),
    [](const testing::TestParamInfo<BoundsCase> &info) { return info.param.name; });

// A window exactly the bounds' size gets the picture composed in its own
// pixels; a larger one gets it copied from an off-screen bitmap. With both
// traces across the grid, and the window painted twice (the second paint
// finds the first picture there), both show the same pixels.
TEST(Display, PictureComposedInTheWindowEqualsTheCopiedOne) {
    CtrlProbe control;
    control.SetChannel(0, 1, Ramp().values);
    Samples wave;
    for (int i = 0; i < 256; ++i) {
        wave.values[i] = static_cast<uint8_t>(i % 64 < 32 ? 20 + 7 * (i % 32) : 240);
    }
    control.SetChannel(1, 1, wave.values);
    control.FakeConnected(true);
    const gdi::Rect bounds{0, 0, 512, 256};
    Window exact(512, 256);
    Window larger(520, 260);
    for (int paint = 0; paint < 2; ++paint) {
        exact.Paint(control, bounds);
        larger.Paint(control, bounds);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 512; ++x) {
                ASSERT_EQ(exact.raw(x, y), larger.raw(x, y))
                    << x << "," << y << ", paint " << paint;
            }
        }
    }
}

// The drawing steps run in the order background, grid, overlay, traces, and
// only on a surface.
class StepRecorder : public CtrlProbe {
public:
    std::string steps;

protected:
    void DrawTrace(gdi::Surface *pdc, const gdi::Rect &frame, int channel) override {
        steps += "trace" + std::to_string(channel) + " ";
        CtrlProbe::DrawTrace(pdc, frame, channel);
    }
    void DrawGrid(gdi::Surface *pdc, const gdi::Rect &frame) override {
        steps += "grid ";
        EXPECT_EQ(frame, (gdi::Rect{0, 0, 512, 256}));
        CtrlProbe::DrawGrid(pdc, frame);
    }
    void DrawOverlay(gdi::Surface *pdc, const gdi::Rect &frame) override {
        steps += "overlay ";
        CtrlProbe::DrawOverlay(pdc, frame);
    }
    void DrawBackground(gdi::Surface *pdc, const gdi::Rect &frame) override {
        steps += "background ";
        CtrlProbe::DrawBackground(pdc, frame);
    }
};

TEST(Display, StepsRunInOrderAndOnlyOnASurface) {
    struct Case {
        bool connected;
        int32_t enabled1, enabled2;
        const char *steps;
    };
    const Case cases[] = {
        {false, 1, 1, "background grid "},
        {true, 0, 0, "background grid overlay "},
        {true, 1, 0, "background grid overlay trace0 "},
        {true, 1, 1, "background grid overlay trace0 trace1 "},
    };
    for (const Case &c : cases) {
        StepRecorder control;
        control.SetChannel(0, c.enabled1, Constant(10).values);
        control.SetChannel(1, c.enabled2, Constant(10).values);
        control.FakeConnected(c.connected);
        Window window(512, 256);
        window.Paint(control, {0, 0, 512, 256});
        EXPECT_EQ(control.steps, c.steps);

        control.steps.clear();
        control.OnDraw(nullptr, {0, 0, 512, 256}, {0, 0, 512, 256});
        EXPECT_EQ(control.steps, "");
    }
}

TEST(Display, TraceOfAChannelTheRecordDoesNotHoldDrawsNothing) {
    CtrlProbe control;
    control.SetChannel(0, 1, Constant(100).values);
    control.SetChannel(1, 1, Constant(100).values);
    auto bitmap = gdi::Bitmap::make(512, 256);
    gdi::Surface surface;
    surface.select(bitmap.get());
    for (int channel : {-1, 2, 1000}) {
        control.DrawTrace(&surface, {0, 0, 512, 256}, channel);
    }
    control.DrawTrace(nullptr, {0, 0, 512, 256}, 0);
    for (int x = 0; x < 512; ++x) {
        ASSERT_EQ(bitmap->color_at(x, 156), kBlack) << x;
    }
    control.DrawTrace(&surface, {0, 0, 512, 256}, 1);
    EXPECT_EQ(bitmap->color_at(100, 156), kRed);
}

// The gradient: 50 bands of bottom / 50 + 1 rows from x = 0, band i of colour
// top + i (bottom - top) / 50 truncated toward zero and cut to 8 bits.
struct GradientCase {
    const char *name;
    gdi::Rect rect;
    int top[3];
    int bottom[3];
    std::vector<Probe> probes;
};

void PrintTo(const GradientCase &c, std::ostream *os) {
    *os << c.name;
}

class Gradient : public testing::TestWithParam<GradientCase> {};

TEST_P(Gradient, BandsHaveTheirComputedColours) {
    const GradientCase &c = GetParam();
    CtrlProbe control;
    auto bitmap = gdi::Bitmap::make(c.rect.right, c.rect.bottom);
    gdi::Surface surface;
    surface.select(bitmap.get());
    surface.fill_rect({0, 0, c.rect.right, c.rect.bottom}, gdi::Brush(0x123456));
    control.FillVerticalGradient(&surface, c.rect, c.top[0], c.top[1], c.top[2], c.bottom[0],
                                 c.bottom[1], c.bottom[2]);
    for (const Probe &p : c.probes) {
        EXPECT_EQ(bitmap->color_at(p.x, p.y), p.color) << "at " << p.x << "," << p.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Gradient,
                         testing::Values(
                             // Frame height: bands of 6 rows, band 42 covers rows 252 to 255.
                             GradientCase{"FrameBands",
                                          {0, 0, 4, 256},
                                          {0, 0, 0},
                                          {255, 100, 50},
                                          {{0, 0, rgb(0, 0, 0)},
                                           {3, 5, rgb(0, 0, 0)},
                                           {0, 6, rgb(5, 2, 1)},
                                           {0, 251, rgb(209, 82, 41)},
                                           {0, 252, rgb(214, 84, 42)},
                                           {3, 255, rgb(214, 84, 42)}}},
                             // Band 49 is visible from row 2450: it stops at 0.98 of the way.
                             GradientCase{"LastBandNeverReachesTheBottomColour",
                                          {0, 0, 1, 2499},
                                          {0, 0, 0},
                                          {255, 255, 255},
                                          {{0, 2449, rgb(244, 244, 244)},
                                           {0, 2450, rgb(249, 249, 249)},
                                           {0, 2498, rgb(249, 249, 249)}}},
                             GradientCase{"DescendingTruncatesTowardZero",
                                          {0, 0, 1, 256},
                                          {255, 255, 255},
                                          {0, 0, 0},
                                          {{0, 0, rgb(255, 255, 255)}, {0, 6, rgb(249, 249, 249)}}},
                             GradientCase{"NegativeComponentKeepsItsLowByte",
                                          {0, 0, 1, 256},
                                          {0, 0, 0},
                                          {-255, 0, 0},
                                          {{0, 6, rgb(0xFB, 0, 0)}}},
                             // Bands start at x = 0 whatever rect.left says.
                             GradientCase{"BandsStartAtColumnZero",
                                          {3, 0, 6, 12},
                                          {10, 20, 30},
                                          {10, 20, 30},
                                          {{0, 0, rgb(10, 20, 30)}, {5, 11, rgb(10, 20, 30)}}}),
                         [](const testing::TestParamInfo<GradientCase> &info) {
                             return info.param.name;
                         });

}  // namespace
