// The splash outline: every pixel except those of exactly magenta.
#include <gtest/gtest.h>

#include <QImage>

#include "qt/BitmapRegion.h"

namespace qdr615app {
namespace {

// 'M' magenta, '.' grey, 'r' (254,0,255), 'g' (255,1,255), 'b' (255,0,254), 'd' (255,0,128).
QColor ColourOf(char c) {
    // The near-magenta letters each differ from the key in one channel, by one step, or by half in
    // 'd', so that only an exact match may count as the key.
    switch (c) {
        case 'M':
            return QColor(255, 0, 255);
        case 'r':
            return QColor(254, 0, 255);
        case 'g':
            return QColor(255, 1, 255);
        case 'b':
            return QColor(255, 0, 254);
        case 'd':
            return QColor(255, 0, 128);
        default:
            return QColor(128, 128, 128);
    }
}

// Draws every picture in RGB32 and only then converts it, so each format starts from the same
// pixels. The rows must be non-empty and all as long as the first, which sets the width.
QImage Picture(const std::vector<std::string> &rows, QImage::Format format) {
    QImage image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()),
                 QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, ColourOf(rows[y][x]));
    return image.convertToFormat(format);
}

// Every picture is tried in three pixel formats. The region may not reach outside the picture, is
// empty when every pixel is the key, and must contain a pixel exactly when its letter is not 'M'.
TEST(BitmapToRegion, KeepsExactlyThePixelsThatAreNotMagenta) {
    struct Case {
        const char *name;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"no key pixel", {"....", "....", "...."}},
        {"run to the right edge", {"..MMM", ".....", "....M"}},
        {"run from the left edge", {"MM...", "M....", "....."}},
        {"whole row", {"MMMM", "....", "MMMM"}},
        {"several runs in a row", {".M.MM..M", "MM.M.MMM"}},
        {"near-magenta stays", {"rgbd", "MrMg", "bMdM"}},
        {"all key", {"MMM", "MMM"}},
        {"single pixel", {"M"}},
    };
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_ARGB32}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", format " << format);
            const QImage picture = Picture(c.rows, format);
            const QRegion region = BitmapToRegion(picture);
            EXPECT_TRUE(region.boundingRect().isEmpty() ||
                        QRect(QPoint(), picture.size()).contains(region.boundingRect()));
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    EXPECT_EQ(region.contains(QPoint(x, y)), c.rows[y][x] != 'M')
                        << "pixel " << x << "," << y;
        }
    }
}

// With no key pixel the runs of all rows must merge into one rectangle covering the whole picture,
// not one rectangle per row or per run.
TEST(BitmapToRegion, PictureWithoutKeyIsOnePlainRectangle) {
    const QRegion region =
        BitmapToRegion(Picture({".....", ".....", "rgbdr"}, QImage::Format_RGB888));
    EXPECT_EQ(region, QRegion(0, 0, 5, 3));
    EXPECT_EQ(region.rectCount(), 1);
}

// Colour table entry 0 is magenta, and only pixel (0,0) uses entry 1, so the region is that single
// pixel.
TEST(BitmapToRegion, IndexedPictureIsConvertedFirst) {
    QImage indexed(3, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 255), qRgb(10, 20, 30)});
    indexed.setPixel(0, 0, 1);
    indexed.setPixel(1, 0, 0);
    indexed.setPixel(2, 0, 0);
    EXPECT_EQ(BitmapToRegion(indexed), QRegion(0, 0, 1, 1));
}

}  // namespace
}  // namespace qdr615app
