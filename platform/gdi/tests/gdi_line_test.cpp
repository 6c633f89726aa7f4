// Lines and polylines: which pixels are set, end points left out, clipping.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "gdi/surface.h"

namespace {

using gdi::Point;

constexpr gdi::ColorRef kInk = gdi::rgb(255, 255, 255);

// A memory surface with a black bitmap of its own and a white pen selected.
struct Canvas {
    explicit Canvas(int width, int height) : bitmap(gdi::Bitmap::make(width, height)) {
        surface.select(bitmap.get());
        surface.select(&pen);
    }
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

void PrintTo(const LineCase &c, std::ostream *os) {
    *os << c.name;
}

class LineTo : public testing::TestWithParam<LineCase> {};

TEST_P(LineTo, SetsExactlyThePixelsBeforeTheEndPoint) {
    const LineCase &c = GetParam();
    Canvas canvas(8, 8);
    canvas.surface.move_to(c.from.x, c.from.y);
    canvas.surface.line_to(c.to.x, c.to.y);
    EXPECT_EQ(canvas.inked(), c.pixels);
    EXPECT_EQ(canvas.surface.position(), c.to);
}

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
    EXPECT_FALSE(expected.empty()) << "case does not reach the bitmap";
}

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
    missed.surface.line_to(100, -50);
    EXPECT_TRUE(missed.inked().empty());
}

TEST(LineTo, ConsecutiveLinesContinueFromTheLastEndPoint) {
    Canvas canvas(8, 8);
    EXPECT_EQ(canvas.surface.move_to(1, 1), (Point{0, 0}));
    canvas.surface.line_to(4, 1);
    canvas.surface.line_to(4, 3);
    EXPECT_EQ(canvas.inked(),
              (std::set<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}}));
}

TEST(Polyline, DrawsEverySegmentLikeLineToAndLeavesOutTheLastPoint) {
    Canvas canvas(8, 8);
    canvas.surface.move_to(7, 7);
    const Point points[] = {{0, 0}, {3, 0}, {3, 2}, {0, 2}};
    ASSERT_TRUE(canvas.surface.polyline(points, 4));
    EXPECT_EQ(canvas.inked(), (std::set<std::pair<int, int>>{
                                  {0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {2, 2}, {1, 2}}));
    EXPECT_EQ(canvas.surface.position(), (Point{7, 7})) << "polyline moved the current position";
}

TEST(Polyline, NeedsTwoPoints) {
    Canvas canvas(8, 8);
    const Point points[] = {{1, 1}, {5, 5}};
    EXPECT_FALSE(canvas.surface.polyline(points, 1));
    EXPECT_FALSE(canvas.surface.polyline(points, 0));
    EXPECT_FALSE(canvas.surface.polyline(nullptr, 2));
    EXPECT_TRUE(canvas.inked().empty());
}

}  // namespace
