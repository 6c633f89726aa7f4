// Bitmaps, selection, fill and block copy.
#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "gdi/surface.h"

namespace {

using gdi::ColorRef;
using gdi::rgb;

// ColorRef keeps red in the low byte, so rgb(0x12,0x34,0x56) is 0x00563412. pixel_of reverses the
// byte order, forces the top byte to 0xFF and discards the ColorRef's own top byte. colorref_of
// maps back with a zero top byte.
TEST(Color, ColorRefIsRedInTheLowByteAndPixelsHoldTheSameColour) {
    EXPECT_EQ(rgb(0x12, 0x34, 0x56), 0x00563412u);
    EXPECT_EQ(gdi::pixel_of(0x00563412u), 0xFF123456u);
    EXPECT_EQ(gdi::pixel_of(0xAB563412u), 0xFF123456u) << "top byte must be ignored";
    EXPECT_EQ(gdi::colorref_of(0xFF123456u), 0x00563412u);
}

TEST(Bitmap, NewBitmapIsBlackAndSizedAsAsked) {
    auto bitmap = gdi::Bitmap::make(3, 2);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width(), 3);
    EXPECT_EQ(bitmap->height(), 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(bitmap->row(y)[x], gdi::kBlackPixel);
        }
    }
}

// The widths sit around 16 and 1024 and past them. The inner scope destroys the red bitmap and its
// surface before the fresh one is made, so their pixels are free to be reused. ASSERT stops at the
// first stale pixel instead of reporting thousands.
TEST(Bitmap, ReusedPixelsStartBlackAgain) {
    // Released pixels are kept for the next bitmap; it must not show them.
    for (int width : {1, 16, 17, 1024, 1500}) {
        {
            auto used = gdi::Bitmap::make(width, 3);
            gdi::Surface surface;
            surface.select(used.get());
            surface.fill_rect({0, 0, width, 3}, gdi::Brush(rgb(200, 0, 0)));
        }
        auto fresh = gdi::Bitmap::make(width, 3);
        ASSERT_TRUE(fresh);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(fresh->row(y)[x], gdi::kBlackPixel) << width << ": " << x << "," << y;
            }
        }
    }
}

// The widths are at, and one on either side of, 16 and 1024, plus one well past 2048.
TEST(FillRect, LongRowsAreFilledExactly) {
    // Long runs are filled in pieces; every length must come out whole.
    for (int width : {1, 15, 16, 17, 1023, 1024, 1025, 2100}) {
        auto bitmap = gdi::Bitmap::make(width + 2, 4);
        gdi::Surface surface;
        surface.select(bitmap.get());
        // Right and bottom are exclusive. For width 1 the rect {1,1,2,3} fills x=1 on rows 1 and
        // 2, leaving a black one-pixel border on every side, which catches overruns.
        surface.fill_rect({1, 1, width + 1, 3}, gdi::Brush(rgb(1, 2, 3)));
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < width + 2; ++x) {
                const bool inside = x >= 1 && x <= width && y >= 1 && y <= 2;
                ASSERT_EQ(bitmap->color_at(x, y), inside ? rgb(1, 2, 3) : rgb(0, 0, 0))
                    << width << ": " << x << "," << y;
            }
        }
    }
}

// Negative sizes give nullptr, but a zero width is a valid, empty bitmap. Drawing a line and
// filling on it must clip everything away and leave the bitmap as it was.
TEST(Bitmap, NegativeSizeFailsAndEmptyBitmapClipsEverything) {
    EXPECT_EQ(gdi::Bitmap::make(-1, 4), nullptr);
    EXPECT_EQ(gdi::Bitmap::make(4, -1), nullptr);

    auto empty = gdi::Bitmap::make(0, 5);
    ASSERT_TRUE(empty);
    gdi::Surface surface;
    surface.select(empty.get());
    const gdi::Pen pen(rgb(255, 0, 0));
    surface.select(&pen);
    surface.line_to(10, 10);
    surface.fill_rect({0, 0, 10, 10}, gdi::Brush(rgb(1, 2, 3)));
    EXPECT_EQ(surface.bitmap().width(), 0);
}

// A fresh Surface starts with a 1x1 stock bitmap, the stock black pen, the stock white brush and
// opaque background mode. Each select and set_background_mode returns what it replaced, so the
// caller can put it back.
TEST(Select, ReturnsTheReplacedObjectSoItCanBeRestored) {
    gdi::Surface surface;
    const gdi::Bitmap *stock = &surface.bitmap();
    EXPECT_EQ(stock->width(), 1);
    EXPECT_EQ(stock->height(), 1);

    auto first = gdi::Bitmap::make(4, 4);
    auto second = gdi::Bitmap::make(2, 2);
    EXPECT_EQ(surface.select(first.get()), stock);
    EXPECT_EQ(surface.select(second.get()), first.get());
    EXPECT_EQ(surface.select(first.get()), second.get());
    // bitmap() yields a const reference while select takes a non-const pointer, hence the
    // const_cast.
    EXPECT_EQ(surface.select(const_cast<gdi::Bitmap *>(stock)), first.get());
    EXPECT_EQ(&surface.bitmap(), stock);
    // The cast picks the Bitmap overload. Selecting a null bitmap returns nullptr and keeps the
    // current bitmap.
    EXPECT_EQ(surface.select(static_cast<gdi::Bitmap *>(nullptr)), nullptr);
    EXPECT_EQ(&surface.bitmap(), stock);

    const gdi::Pen red(rgb(255, 0, 0));
    const gdi::Pen *stock_pen = surface.select(&red);
    EXPECT_EQ(stock_pen, &gdi::Pen::stock_black());
    EXPECT_EQ(surface.select(stock_pen), &red);

    const gdi::Brush blue(rgb(0, 0, 255));
    EXPECT_EQ(surface.select(&blue), &gdi::Brush::stock_white());

    EXPECT_EQ(surface.set_background_mode(gdi::BackgroundMode::transparent),
              gdi::BackgroundMode::opaque);
    EXPECT_EQ(surface.set_background_mode(gdi::BackgroundMode::opaque),
              gdi::BackgroundMode::transparent);
}

// line_to leaves out its end point. The line from 0 to 2 colours x=0 and x=1 of a, but not x=2.
TEST(Select, LinesUseTheSelectedPenAndTheSelectedBitmap) {
    auto a = gdi::Bitmap::make(4, 1);
    auto b = gdi::Bitmap::make(4, 1);
    const gdi::Pen green(rgb(0, 255, 0));
    const gdi::Pen red(rgb(255, 0, 0));
    gdi::Surface surface;
    surface.select(a.get());
    surface.select(&green);
    surface.move_to(0, 0);
    surface.line_to(2, 0);
    surface.select(b.get());
    surface.select(&red);
    // The current position (2,0) survives the switch of bitmap and pen, so this line paints x=2
    // and x=3 of b in red, and x=1 of b stays black.
    surface.line_to(4, 0);
    EXPECT_EQ(a->color_at(0, 0), rgb(0, 255, 0));
    EXPECT_EQ(a->color_at(2, 0), rgb(0, 0, 0));
    EXPECT_EQ(b->color_at(1, 0), rgb(0, 0, 0));
    EXPECT_EQ(b->color_at(2, 0), rgb(255, 0, 0));
    EXPECT_EQ(b->color_at(3, 0), rgb(255, 0, 0));
}

TEST(WindowSurface, DrawsIntoTheOuterPixelsWithinTheirWidthAndRefusesOtherBitmaps) {
    // 3 x 2 pixels in rows of 5: the 2 padding pixels of each row stay put.
    std::vector<gdi::Pixel> pixels(10, 0x11111111u);
    // The arguments are pixels, width, height and row stride. The surface draws into the caller's
    // vector rather than a bitmap of its own.
    gdi::Surface window(pixels.data(), 3, 2, 5);
    // A rect far larger than the window is clipped to the 3x2 picture. 0xFF0000FF is rgb(0,0,255)
    // as a pixel, and columns 3 and 4 of each row keep 0x11111111.
    window.fill_rect({-10, -10, 10, 10}, gdi::Brush(rgb(0, 0, 255)));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(pixels[y * 5 + x], x < 3 ? 0xFF0000FFu : 0x11111111u) << x << "," << y;
        }
    }
    auto other = gdi::Bitmap::make(2, 2);
    // A window surface refuses any other bitmap: select returns nullptr and the window's own
    // bitmap stays selected.
    EXPECT_EQ(window.select(other.get()), nullptr);
    EXPECT_EQ(window.bitmap().width(), 3);
}

struct FillCase {
    const char *name;
    gdi::Rect rect;
    // Lists every (x, y) expected to hold the fill colour; all others must stay black.
    std::vector<std::pair<int, int>> filled;  // on a 4 x 3 bitmap
};

// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const FillCase &c, std::ostream *os) {
    *os << c.name;
}

class FillRect : public testing::TestWithParam<FillCase> {};

TEST_P(FillRect, FillsLeftAndTopButNotRightAndBottom) {
    const FillCase &c = GetParam();
    auto bitmap = gdi::Bitmap::make(4, 3);
    gdi::Surface surface;
    surface.select(bitmap.get());
    const ColorRef fill = rgb(9, 8, 7);
    surface.fill_rect(c.rect, gdi::Brush(fill));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool want =
                std::find(c.filled.begin(), c.filled.end(), std::pair{x, y}) != c.filled.end();
            EXPECT_EQ(bitmap->color_at(x, y), want ? fill : rgb(0, 0, 0)) << x << "," << y;
        }
    }
}

// Traces: "Inside" {1,1,3,2} fills x=1..2 on row 1. "ClippedLeftTop" {-5,-5,1,2} clips to column
// 0, rows 0..1. "Inverted", with left above right, fills nothing rather than being swapped.
// "FarOutside" lies near the smallest int, wholly left of the bitmap. The lambda names each case,
// so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillRect,
    testing::Values(FillCase{"Inside", {1, 1, 3, 2}, {{1, 1}, {2, 1}}},
                    FillCase{"ClippedLeftTop", {-5, -5, 1, 2}, {{0, 0}, {0, 1}}},
                    FillCase{"ClippedRightBottom", {3, 2, 99, 99}, {{3, 2}}},
                    FillCase{"Empty", {2, 1, 2, 3}, {}}, FillCase{"Inverted", {3, 2, 1, 0}, {}},
                    FillCase{"FarOutside", {-2147483647, 0, -2147483000, 3}, {}}),
    [](const testing::TestParamInfo<FillCase> &info) { return info.param.name; });

// Block copy against a per-pixel model: a destination pixel takes the source
// pixel at the same offset when it lies in the block and that source pixel
// lies inside the source bitmap; everything else keeps its value.
struct CopyCase {
    const char *name;
    // Destination corner, block size, and source corner that maps onto it.
    int x, y, width, height, source_x, source_y;
};

void PrintTo(const CopyCase &c, std::ostream *os) {
    *os << c.name;
}

class CopyBlock : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyBlock, CopiesOnlyWhatLiesInsideBothBitmaps) {
    const CopyCase &c = GetParam();
    constexpr int kSw = 4, kSh = 3, kDw = 6, kDh = 5;
    auto source_bitmap = gdi::Bitmap::make(kSw, kSh);
    auto target_bitmap = gdi::Bitmap::make(kDw, kDh);
    for (int y = 0; y < kSh; ++y) {
        for (int x = 0; x < kSw; ++x) {
            // Each source pixel gets a colour from its position, rgb(10+x, 20+y, 1), so a pixel
            // copied from the wrong offset shows.
            source_bitmap->row(y)[x] =
                gdi::pixel_of(rgb(static_cast<uint8_t>(10 + x), static_cast<uint8_t>(20 + y), 1));
        }
    }
    gdi::Surface source;
    gdi::Surface target;
    source.select(source_bitmap.get());
    target.select(target_bitmap.get());
    target.copy_block(c.x, c.y, c.width, c.height, source, c.source_x, c.source_y);

    int copied = 0;
    for (int y = 0; y < kDh; ++y) {
        for (int x = 0; x < kDw; ++x) {
            // Model mapping: for "PastSourceLeftTop" {1,1,4,3,-1,-1}, destination (1,1) maps to
            // source (-1,-1), which is outside, so it stays black. (2,2) maps to (0,0) and is
            // copied.
            const int sx = x - c.x + c.source_x;
            const int sy = y - c.y + c.source_y;
            const bool in_block = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
            const bool from_source = in_block && source_bitmap->contains(sx, sy);
            copied += from_source;
            EXPECT_EQ(target_bitmap->color_at(x, y),
                      from_source ? source_bitmap->color_at(sx, sy) : rgb(0, 0, 0))
                << x << "," << y;
        }
    }
    // A case named "Nothing..." must move no pixel, and every other case must move at least one,
    // so no case passes by testing nothing. "NothingSourceOutside" starts at source x 4, one past
    // the last column.
    if (std::string(c.name).starts_with("Nothing")) {
        EXPECT_EQ(copied, 0);
    } else {
        EXPECT_GT(copied, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyBlock,
                         testing::Values(CopyCase{"Whole", 0, 0, 4, 3, 0, 0},
                                         CopyCase{"Offset", 2, 1, 4, 3, 0, 0},
                                         CopyCase{"FromInside", 0, 0, 2, 2, 1, 1},
                                         CopyCase{"PastDestinationRightBottom", 4, 3, 4, 3, 0, 0},
                                         CopyCase{"PastDestinationLeftTop", -2, -1, 4, 3, 0, 0},
                                         CopyCase{"PastSourceRightBottom", 0, 0, 6, 5, 2, 1},
                                         CopyCase{"PastSourceLeftTop", 1, 1, 4, 3, -1, -1},
                                         CopyCase{"NothingZeroSize", 0, 0, 0, 3, 0, 0},
                                         CopyCase{"NothingNegativeSize", 3, 3, -2, -2, 0, 0},
                                         CopyCase{"NothingSourceOutside", 0, 0, 4, 3, 4, 0},
                                         CopyCase{"NothingFarAway", 2147483600, 0, 100, 3, 0, 0}),
                         [](const testing::TestParamInfo<CopyCase> &info) {
                             return info.param.name;
                         });

// One column holding reds 1,2,3,4, shifted down by one inside the same bitmap. Copying top to
// bottom in place would give 1,1,1,1. The result 1,1,2,3 shows each source row was read before it
// was overwritten.
TEST(CopyBlock, OverlappingCopyWithinOneBitmapReadsBeforeItWrites) {
    auto bitmap = gdi::Bitmap::make(1, 4);
    for (int y = 0; y < 4; ++y) {
        bitmap->row(y)[0] = gdi::pixel_of(rgb(static_cast<uint8_t>(y + 1), 0, 0));
    }
    gdi::Surface surface;
    surface.select(bitmap.get());
    surface.copy_block(0, 1, 1, 3, surface, 0, 0);  // shift down by one
    const ColorRef expected[] = {rgb(1, 0, 0), rgb(1, 0, 0), rgb(2, 0, 0), rgb(3, 0, 0)};
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(bitmap->color_at(0, y), expected[y]) << y;
    }
}

// A picture composed in a window's own pixels through a lent view, then
// copied onto the window (a copy with nothing to move), must leave exactly
// what composing it in a bitmap of its own and copying leaves, also when the
// window's pixels held something else or a lazy erase was still pending.
TEST(LentView, PictureComposedInPlaceEqualsOneCopiedIn) {
    constexpr int kW = 9;
    constexpr int kH = 7;
    constexpr int kStride = 11;  // wider than the picture, as a window in a larger image
    const gdi::Pen pen(gdi::rgb(250, 10, 20));
    const int xs[] = {0, 4, 8};
    // Both pictures are drawn by the same call sequence, so any difference comes only from where
    // the pixels live.
    auto compose = [&](gdi::Surface &s) {
        s.erase();
        s.fill_rect({0, 0, kW, kH}, gdi::Brush(gdi::rgb(3, 4, 5)));
        s.select(&pen);
        s.vertical_lines(xs, 3, 0, kH);
        s.move_to(0, 3);
        s.line_to(kW, 3);
        s.move_to(1, 6);
        s.line_to(7, 0);
        s.fill_rect({2, 4, 5, 6}, gdi::Brush(gdi::rgb(60, 70, 80)));
    };
    // The whole comparison runs once with and once without an erase left pending on the window
    // before the memory surface draws.
    for (bool erased_before : {false, true}) {
        auto shown = [&](bool in_place) {
            // The image starts as 0xFF123456 everywhere, including the two padding columns, so
            // leftovers and stray writes both show.
            std::vector<gdi::Pixel> image(kStride * kH, 0xFF123456u);
            gdi::Surface window(image.data(), kW, kH, kStride);
            if (erased_before) {
                window.erase();
            }
            gdi::Surface memory;
            std::optional<gdi::Bitmap> own;
            gdi::Bitmap *target = window.window_bitmap();
            if (in_place) {
                // Lent wraps the window's own rows, at its stride, without owning them. The memory
                // surface then draws straight into image, and the copy_block below has source and
                // destination in the same pixels.
                own.emplace(target->row_unchecked(0), kW, kH, kStride, gdi::Bitmap::Lent{});
            } else {
                own.emplace(kW, kH);
            }
            memory.select(&*own);
            compose(memory);
            window.copy_block(0, 0, kW, kH, memory, 0, 0);
            // Rows whose erase is still pending may not have reached image yet, so the flush must
            // come before the vectors are compared.
            window.bitmap().write_pending_rows();  // as the window completes a paint
            return image;
        };
        // The whole vectors are compared, padding columns 9 and 10 of each row included.
        EXPECT_EQ(shown(true), shown(false)) << (erased_before ? "erased before" : "");
    }
}

}  // namespace
