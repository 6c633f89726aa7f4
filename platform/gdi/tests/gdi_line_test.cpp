// Lines and polylines: which pixels are set, end points left out, clipping.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "gdi/surface.h"
#include "line_raster.h"

namespace {

using gdi::Point;

// White, so a line stands apart from the black a new bitmap starts with.
constexpr gdi::ColorRef kInk = gdi::rgb(255, 255, 255);

// A memory surface with a black bitmap of its own and a white pen selected.
struct Canvas {
    // Members are built before the body runs, so the bitmap and pen exist when selected; the
    // surface, declared last, is destroyed first and never outlives them.
    explicit Canvas(int width, int height) : bitmap(gdi::Bitmap::make(width, height)) {
        surface.select(bitmap.get());
        surface.select(&pen);
    }
    // Collects every pixel whose colour equals kInk as (x, y) pairs, so a test compares the whole
    // picture and catches stray pixels too.
    std::set<std::pair<int, int>> inked() const {
        std::set<std::pair<int, int>> result;
        for (int y = 0; y < bitmap->height(); ++y) {
            for (int x = 0; x < bitmap->width(); ++x) {
                if (bitmap->color_at(x, y) == kInk) {
                    result.insert({x, y});
                }
            }
        }
        return result;
    }
    gdi::Pen pen{kInk};
    std::unique_ptr<gdi::Bitmap> bitmap;
    gdi::Surface surface;
};

struct LineCase {
    const char *name;
    Point from;
    Point to;
    std::set<std::pair<int, int>> pixels;
};

// Lets test output name a case by its name rather than by its bytes.
void PrintTo(const LineCase &c, std::ostream *os) {
    *os << c.name;
}

class LineTo : public testing::TestWithParam<LineCase> {};

// Also checks that line_to makes its end point the current position even though that point is left
// out.
TEST_P(LineTo, SetsExactlyThePixelsBeforeTheEndPoint) {
    const LineCase &c = GetParam();
    Canvas canvas(8, 8);
    canvas.surface.move_to(c.from.x, c.from.y);
    canvas.surface.line_to(c.to.x, c.to.y);
    EXPECT_EQ(canvas.inked(), c.pixels);
    EXPECT_EQ(canvas.surface.position(), c.to);
}

// For Shallow there are four steps along x with a rise of 1, so the y offset at step i is
// floor((2i + 4) / 8): 0, 0, 1, 1. For Steep there are six steps along y with a rise of 2, so the
// x offset is floor((4i + 6) / 12): 0, 0, 1, 1, 1, 2.
INSTANTIATE_TEST_SUITE_P(
    EndPoints, LineTo,
    testing::Values(
        LineCase{"Rightwards", {1, 2}, {5, 2}, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        LineCase{"Leftwards", {5, 2}, {1, 2}, {{5, 2}, {4, 2}, {3, 2}, {2, 2}}},
        LineCase{"Downwards", {3, 0}, {3, 3}, {{3, 0}, {3, 1}, {3, 2}}},
        LineCase{"Upwards", {3, 3}, {3, 0}, {{3, 3}, {3, 2}, {3, 1}}},
        LineCase{"DiagonalDownRight", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        LineCase{"DiagonalUpLeft", {3, 3}, {0, 0}, {{3, 3}, {2, 2}, {1, 1}}},
        LineCase{"DiagonalDownLeft", {4, 1}, {1, 4}, {{4, 1}, {3, 2}, {2, 3}}},
        LineCase{"DiagonalUpRight", {1, 4}, {4, 1}, {{1, 4}, {2, 3}, {3, 2}}},
        LineCase{"SinglePixel", {2, 2}, {3, 2}, {{2, 2}}},
        LineCase{"ZeroLength", {2, 2}, {2, 2}, {}},
        // Shallow and steep: the minor coordinate rounds to nearest, a half
        // away from the start.
        LineCase{"Shallow", {0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        LineCase{"ShallowReversed", {4, 1}, {0, 0}, {{4, 1}, {3, 1}, {2, 0}, {1, 0}}},
        LineCase{"Steep", {0, 0}, {2, 6}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}}},
        LineCase{"SteepUp", {2, 6}, {0, 0}, {{2, 6}, {2, 5}, {1, 4}, {1, 3}, {1, 2}, {0, 1}}}),
    [](const testing::TestParamInfo<LineCase> &info) { return info.param.name; });

// Clipping must keep exactly the pixels that the unclipped line puts inside
// the bitmap: draw each line on an 8 x 8 bitmap and, shifted by (8, 8), on a
// 24 x 24 one, and compare the 8 x 8 window of the large one.
class ClippedLine : public testing::TestWithParam<std::pair<Point, Point>> {};

TEST_P(ClippedLine, MatchesTheUnclippedLineInsideTheBitmap) {
    const auto [from, to] = GetParam();
    Canvas small(8, 8);
    small.surface.move_to(from.x, from.y);
    small.surface.line_to(to.x, to.y);

    // After the shift by 8, no case leaves the 24 x 24 bitmap, so it shows the unclipped line; its
    // 8 x 8 window at (8, 8) is what clipping should keep.
    Canvas large(24, 24);
    large.surface.move_to(from.x + 8, from.y + 8);
    large.surface.line_to(to.x + 8, to.y + 8);
    std::set<std::pair<int, int>> expected;
    for (const auto &[x, y] : large.inked()) {
        if (x >= 8 && x < 16 && y >= 8 && y < 16) {
            expected.insert({x - 8, y - 8});
        }
    }
    EXPECT_EQ(small.inked(), expected);
    // An empty expectation would pass trivially, so a case that never reaches the bitmap is
    // flagged.
    EXPECT_FALSE(expected.empty()) << "case does not reach the bitmap";
}

// The last case shows only its first pixel, (7, 7); the end point (8, 8) lies outside and is left
// out anyway.
INSTANTIATE_TEST_SUITE_P(EveryEdge, ClippedLine,
                         testing::Values(std::pair{Point{-5, 3}, Point{4, 3}},     // left
                                         std::pair{Point{4, 3}, Point{-5, 3}},     // to left
                                         std::pair{Point{2, 5}, Point{13, 5}},     // right
                                         std::pair{Point{13, 5}, Point{2, 5}},     // from right
                                         std::pair{Point{6, -4}, Point{6, 3}},     // top
                                         std::pair{Point{6, 3}, Point{6, -4}},     // to top
                                         std::pair{Point{1, 4}, Point{1, 12}},     // bottom
                                         std::pair{Point{-3, -3}, Point{11, 11}},  // corners
                                         std::pair{Point{11, -3}, Point{-3, 11}},  // corners
                                         std::pair{Point{-6, 1}, Point{13, 6}},    // shallow
                                         std::pair{Point{5, -7}, Point{2, 14}},    // steep
                                         std::pair{Point{7, 7}, Point{8, 8}}));    // last pixel

// The line spans 4 000 000 000 pixels, more than an int holds, yet only the eight visible ones are
// set.
TEST(LineTo, FarOutsideCoordinatesKeepOnlyTheVisibleRun) {
    Canvas canvas(8, 8);
    canvas.surface.move_to(-2000000000, 3);
    canvas.surface.line_to(2000000000, 3);
    std::set<std::pair<int, int>> row3;
    for (int x = 0; x < 8; ++x) {
        row3.insert({x, 3});
    }
    EXPECT_EQ(canvas.inked(), row3);

    Canvas missed(8, 8);
    missed.surface.move_to(-100, -100);
    missed.surface.line_to(-100, 100);
    // From (-100, 100) to (100, -50) the line is at y 25 where x is 0 and reaches row 7 only at x
    // 24, so it misses the bitmap.
    missed.surface.line_to(100, -50);
    EXPECT_TRUE(missed.inked().empty());
}

TEST(LineTo, ConsecutiveLinesContinueFromTheLastEndPoint) {
    Canvas canvas(8, 8);
    // A new surface's position is (0, 0), which move_to returns.
    EXPECT_EQ(canvas.surface.move_to(1, 1), (Point{0, 0}));
    canvas.surface.line_to(4, 1);
    // (4, 1), which the first line leaves out, is the second line's first pixel, so the corner is
    // drawn once.
    canvas.surface.line_to(4, 3);
    EXPECT_EQ(canvas.inked(),
              (std::set<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}}));
}

TEST(Polyline, DrawsEverySegmentLikeLineToAndLeavesOutTheLastPoint) {
    Canvas canvas(8, 8);
    // A position far from the points shows that polyline neither starts from it nor moves it.
    canvas.surface.move_to(7, 7);
    const Point points[] = {{0, 0}, {3, 0}, {3, 2}, {0, 2}};
    ASSERT_TRUE(canvas.surface.polyline(points, 4));
    // (0, 2), the last point, is the one pixel of the path left blank.
    EXPECT_EQ(canvas.inked(), (std::set<std::pair<int, int>>{
                                  {0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {2, 2}, {1, 2}}));
    EXPECT_EQ(canvas.surface.position(), (Point{7, 7})) << "polyline moved the current position";
}

TEST(Polyline, NeedsTwoPoints) {
    Canvas canvas(8, 8);
    const Point points[] = {{1, 1}, {5, 5}};
    EXPECT_FALSE(canvas.surface.polyline(points, 1));
    EXPECT_FALSE(canvas.surface.polyline(points, 0));
    // A null array is refused even with a valid count.
    EXPECT_FALSE(canvas.surface.polyline(nullptr, 2));
    EXPECT_TRUE(canvas.inked().empty());
}

}  // namespace

namespace gdi_fast_paths {

using gdi::Point;

// The pixels a drawing leaves on a fresh 8 x 6 bitmap (taller than wide, so
// rows and columns clip differently).
template <typename Draw>
std::vector<gdi::Pixel> Drawn(Draw draw) {
    // Each drawing gets a new bitmap, so the direct and general paths start from the same black
    // pixels.
    auto bitmap = gdi::Bitmap::make(8, 6);
    draw(*bitmap);
    std::vector<gdi::Pixel> pixels;
    for (int y = 0; y < 6; ++y) {
        // Collected row by row, giving 48 pixels in reading order for a whole-picture comparison.
        pixels.insert(pixels.end(), bitmap->row(y), bitmap->row(y) + 8);
    }
    return pixels;
}

constexpr gdi::Pixel kInkPixel = 0xFFABCDEFu;
// Far enough that the span between two such coordinates overflows int.
constexpr int kFar = 2000000000;

// Horizontal and vertical lines take a direct path; it must set exactly the
// pixels the general stepping sets, over every edge and far outside.
TEST(AxisLines, DirectPathMatchesTheGeneralOne) {
    // The cases cover lines starting or ending outside each edge, lines on rows -1 and 6 or
    // columns -1 and 8 just outside, zero length and far coordinates, each in both directions.
    const std::pair<Point, Point> lines[] = {
        {{-3, 2}, {5, 2}},       {{5, 2}, {-3, 2}},       {{2, 2}, {8, 2}},
        {{9, 2}, {3, 2}},        {{0, 0}, {8, 0}},        {{8, 5}, {-1, 5}},
        {{3, -1}, {6, -1}},      {{3, 6}, {6, 6}},        {{-kFar, 4}, {kFar, 4}},
        {{kFar, 4}, {-kFar, 4}}, {{4, 4}, {4, 4}},        {{2, -3}, {2, 4}},
        {{2, 4}, {2, -3}},       {{5, 1}, {5, 6}},        {{5, 7}, {5, 2}},
        {{0, 0}, {0, 6}},        {{7, 5}, {7, -1}},       {{-1, 1}, {-1, 4}},
        {{8, 1}, {8, 4}},        {{6, -kFar}, {6, kFar}}, {{6, kFar}, {6, -kFar}},
        {{1, 5}, {1, 6}},
    };
    for (const auto &[from, to] : lines) {
        // draw_line takes the direct path for these, while draw_line_general always steps.
        const auto direct = Drawn([&](gdi::Bitmap &b) { gdi::draw_line(b, kInkPixel, from, to); });
        const auto general =
            Drawn([&](gdi::Bitmap &b) { gdi::draw_line_general(b, kInkPixel, from, to); });
        EXPECT_EQ(direct, general)
            << "(" << from.x << "," << from.y << ") to (" << to.x << "," << to.y << ")";
    }
}

// A batch of vertical lines sets what one line_to per line sets, whether the
// rows are filled lazily (a fill down to the bottom first) or not.
TEST(AxisLines, VerticalBatchMatchesOneLinePerLine) {
    struct Case {
        std::vector<int> xs;
        int y1, y2;
    };
    // The cases include x outside the width, a repeated x, upward lines, a zero-length line (3 to
    // 3) and far ends.
    const Case cases[] = {{{0, 3, 7}, 0, 6}, {{-2, 1, 8, 5}, 6, -1}, {{2, 2}, 1, 4},
                          {{4}, 3, 3},       {{1, 6}, -kFar, kFar},  {{0, 7}, 5, 0}};
    for (bool filled_first : {false, true}) {
        for (const Case &c : cases) {
            auto prepare = [&](gdi::Surface &surface) {
                if (filled_first) {
                    // The fill is full width and reaches the last row, so rows 2 to 5 are left
                    // pending when the lines are drawn.
                    surface.fill_rect({0, 2, 8, 6}, gdi::Brush(gdi::rgb(9, 9, 9)));
                }
            };
            const gdi::Pen pen(gdi::rgb(200, 100, 50));
            const auto batch = Drawn([&](gdi::Bitmap &b) {
                gdi::Surface surface;
                surface.select(&b);
                surface.select(&pen);
                prepare(surface);
                // Lines reaching the height (row 6) end at the bottom, so over pending rows they
                // go through the shared row.
                surface.vertical_lines(c.xs.data(), static_cast<int>(c.xs.size()), c.y1, c.y2);
            });
            const auto single = Drawn([&](gdi::Bitmap &b) {
                gdi::Surface surface;
                surface.select(&b);
                surface.select(&pen);
                prepare(surface);
                for (int x : c.xs) {
                    // One move_to and line_to per line is the reference the batch must equal.
                    surface.move_to(x, c.y1);
                    surface.line_to(x, c.y2);
                }
            });
            EXPECT_EQ(batch, single) << c.xs.size() << " lines from " << c.y1 << " to " << c.y2
                                     << (filled_first ? ", filled first" : "");
        }
    }
}

}  // namespace gdi_fast_paths

namespace gdi_template_rows {

constexpr int kWidth = 8;
constexpr int kHeight = 6;
// The window is filled with kMark first, so any pixel a copy does not reach stands out.
constexpr gdi::Pixel kMark = 0xFF010203u;

// The bitmap's pixels (read through row()) and those of a window the last
// step may copy to.
struct Picture {
    // Read before row() is used, so it sees the pixel in whatever state the step left it.
    gdi::ColorRef first_read = 0;  // color_at(4, last row) before any other read
    std::vector<gdi::Pixel> bitmap;
    std::vector<gdi::Pixel> window;
    bool operator==(const Picture &) const = default;
};

using Step = std::function<void(gdi::Surface &drawn, gdi::Surface &window)>;

// Rows pending below a lazy fill take a batch of vertical lines down to the
// bottom once, through the row they all copy. Whatever comes next (lines
// crossing or overlapping those rows, fills, copies, reads) must find the
// same pixels as when every row was written before the batch.
TEST(TemplateRows, LaterDrawingFindsTheRowsAsIfWritten) {
    // Declared before the steps so that the captured pointer stays valid for every picture.
    const gdi::Pen other(gdi::rgb(7, 200, 9));
    const gdi::Pen *pen = &other;
    struct Case {
        const char *name;
        Step step;
    };
    // For the clipped copy, dx -2 becomes 0 and sx 1 becomes 3; the width of 9 shrinks to 5
    // (source columns 3 to 7) and the height of 9 to 5 (window rows 1 to 5).
    const Case steps[] = {
        {"nothing", [](gdi::Surface &, gdi::Surface &) {}},
        {"whole-row line",
         [](gdi::Surface &s, gdi::Surface &) { s.move_to(-1, 3), s.line_to(9, 3); }},
        {"part-row line",
         [](gdi::Surface &s, gdi::Surface &) { s.move_to(2, 4), s.line_to(6, 4); }},
        {"line across rows",
         [](gdi::Surface &s, gdi::Surface &) { s.move_to(0, 5), s.line_to(7, 0); }},
        {"line on a grid line",
         [pen](gdi::Surface &s, gdi::Surface &) {
             s.select(pen);
             // Redraws column 4, one of the batch's columns, in another colour across the pending
             // rows.
             s.move_to(4, 1), s.line_to(4, 6);
         }},
        {"part fill",
         [](gdi::Surface &s, gdi::Surface &) {
             // The fill does not cover whole rows, so the pending rows it touches must carry the
             // batch's pixels before the fill.
             s.fill_rect({2, 1, 6, 4}, gdi::Brush(gdi::rgb(5, 6, 7)));
         }},
        {"whole-row fill",
         [](gdi::Surface &s, gdi::Surface &) {
             s.fill_rect({0, 2, 8, 4}, gdi::Brush(gdi::rgb(5, 6, 7)));
         }},
        {"fill to the bottom",
         [](gdi::Surface &s, gdi::Surface &) {
             // A second lazy fill from row 4: with rows pending from 2, rows 2 and 3 must first be
             // written from the shared row.
             s.fill_rect({0, 4, 8, 6}, gdi::Brush(gdi::rgb(5, 6, 7)));
         }},
        {"second batch",
         [pen](gdi::Surface &s, gdi::Surface &) {
             s.select(pen);
             const int xs[] = {0, 4, 5};
             // Reaches the bottom again, so the shared row may take these lines too.
             s.vertical_lines(xs, 3, 2, 6);
         }},
        {"fill to the bottom, then a batch",
         [](gdi::Surface &s, gdi::Surface &) {
             // The new fill drops the shared row, which the batch after it must rebuild in the new
             // colour.
             s.fill_rect({0, 3, 8, 6}, gdi::Brush(gdi::rgb(5, 6, 7)));
             const int xs[] = {6};
             s.vertical_lines(xs, 1, 0, 6);
         }},
        {"clipped copy out",
         [](gdi::Surface &s, gdi::Surface &w) { w.copy_block(-2, 1, 9, 9, s, 1, 0); }},
        {"copy into itself downwards",
         [](gdi::Surface &s, gdi::Surface &) { s.copy_block(1, 2, 6, 4, s, 0, 0); }},
        {"copy into itself upwards",
         [](gdi::Surface &s, gdi::Surface &) { s.copy_block(0, 0, 8, 4, s, 0, 2); }},
    };
    const int xs[] = {1, 4, 7, -3, 9};
    for (int pending_from : {0, 2}) {
        for (int batch_top : {0, 2, -5}) {
            if (batch_top > pending_from) {
                continue;  // rows above the batch stay plain
            }
            for (const Case &c : steps) {
                auto picture = [&](bool written_first) {
                    auto bitmap = gdi::Bitmap::make(kWidth, kHeight);
                    gdi::Surface drawn;
                    drawn.select(bitmap.get());
                    drawn.fill_rect({0, 0, kWidth, kHeight}, gdi::Brush(gdi::rgb(1, 1, 1)));
                    // From row 2 this writes rows 0 and 1 with the first colour and re-marks the
                    // rest; from row 0 it only re-marks.
                    drawn.fill_rect({0, pending_from, kWidth, kHeight},
                                    gdi::Brush(gdi::rgb(40, 50, 60)));
                    if (written_first) {
                        // The reference: with all pending rows written, the batch below sets its
                        // pixels row by row.
                        bitmap->write_pending_rows();
                    }
                    const gdi::Pen ink(gdi::rgb(255, 128, 0));
                    drawn.select(&ink);
                    // The x values -3 and 9 lie outside the 8 columns and must be ignored on both
                    // paths.
                    drawn.vertical_lines(xs, 5, batch_top, kHeight);
                    Picture result{0, {}, std::vector<gdi::Pixel>(kWidth * kHeight, kMark)};
                    // A window surface over result.window, which only the copy step targets.
                    gdi::Surface window(result.window.data(), kWidth, kHeight, kWidth);
                    c.step(drawn, window);
                    result.first_read = bitmap->color_at(4, kHeight - 1);
                    for (int y = 0; y < kHeight; ++y) {
                        result.bitmap.insert(result.bitmap.end(), bitmap->row(y),
                                             bitmap->row(y) + kWidth);
                    }
                    return result;
                };
                // Runs each of the 13 steps for each of the five kept pairs of pending_from and
                // batch_top.
                EXPECT_TRUE(picture(false) == picture(true))
                    << c.name << ", pending from row " << pending_from << ", batch from "
                    << batch_top;
            }
        }
    }
}

}  // namespace gdi_template_rows
