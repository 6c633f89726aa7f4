// The splash form and its pictures: shape, size, modal About box at the start-up place.
#include <gtest/gtest.h>

#include <QFile>
#include <QMouseEvent>
#include <QTimer>
#include <cstring>

#include "SplashForm.h"
#include "test_support/qt_application.h"
#include "test_support/qt_events.h"

namespace qdr615app::test {
namespace {

using test_support::click_at;

// Only the fields the picture test compares; a value-initialised header, all zeros, stands for a
// file that could not be read as a bitmap, so every comparison against it fails.
struct BitmapHeader {
    std::int32_t width, height;
    std::uint16_t bitsPerPixel;
    std::uint32_t compression;
};

// Takes the fields from the stored bytes, so depth and compression are those written in the file
// and not those of a decoded image.
BitmapHeader ReadBitmapHeader(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    BitmapHeader header{};
    // Compression ends at byte 34 (offset 30 plus 4), so a shorter file or one without the BMP
    // signature returns the zeroed header instead of reading past its end.
    if (bytes.size() < 34 || !bytes.startsWith("BM"))
        return header;
    // BMP layout: a 14-byte file header, then the info header with width at 18, height at 22, bit
    // count at 28 and compression at 30.
    std::memcpy(&header.width, bytes.constData() + 18, 4);
    std::memcpy(&header.height, bytes.constData() + 22, 4);
    std::memcpy(&header.bitsPerPixel, bytes.constData() + 28, 2);
    std::memcpy(&header.compression, bytes.constData() + 30, 4);
    return header;
}

TEST(Pictures, BitmapsHaveTheirSizesAndColourDepths) {
    struct Case {
        const char *path;
        int width, height, bits;
    };
    const Case cases[] = {{":/pictures/splash.bmp", 355, 139, 24},
                          {":/pictures/logo_small.bmp", 119, 27, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const BitmapHeader header = ReadBitmapHeader(c.path);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_EQ(header.bitsPerPixel, c.bits);
        EXPECT_EQ(header.compression, 0u);  // uncompressed
    }
}

TEST(SplashScreen, ShapedBorderlessPictureSizedOnShow) {
    TSplashScreen splash;
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash.imgSplash->pos(), QPoint(0, 0));
    EXPECT_EQ(splash.imgSplash->size(), QSize(355, 139));
    // The picture's corners are key-coloured and cut away; its middle stays.
    const QRegion mask = splash.mask();
    // 354 is the last column of the 355-pixel-wide picture, so these are its two top corners.
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(354, 0)));
    EXPECT_TRUE(mask.contains(QPoint(177, 70)));

    // The form's own size is checked only after show, when it is expected to take the picture's
    // size.
    splash.show();
    EXPECT_EQ(splash.size(), QSize(355, 139));
    splash.hide();
}

TEST(SplashScreen, AboutBoxComesBackAtTheStartUpPlaceAndClosesOnAClick) {
    TSplashScreen splash;
    // Shown once and hidden so the form has a start-up position to compare the About box's place
    // with.
    splash.show();
    const QPoint startUpPlace = splash.pos();
    splash.hide();

    QPoint aboutPlace;
    bool wasModal = false;
    // A zero-delay single shot runs only once ShowModal's own event loop is running, so it can
    // inspect the box while modal and then click it shut; otherwise ShowModal would never return.
    QTimer::singleShot(0, [&] {
        aboutPlace = splash.pos();
        wasModal = splash.isModal() && splash.isVisible();
        click_at(splash.imgSplash, QPoint(177, 70));
    });
    splash.ShowModal();  // returns only once the click has closed it
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(aboutPlace, startUpPlace);
    EXPECT_FALSE(splash.isVisible());
}

TEST(SplashScreen, ClickOutsideThePictureLeavesItOpen) {
    TSplashScreen splash;
    splash.show();
    // x 400 lies beyond the picture's 355-pixel width, so this click misses it and must leave the
    // form open.
    click_at(splash.imgSplash, QPoint(400, 70));
    EXPECT_TRUE(splash.isVisible());
    click_at(splash.imgSplash, QPoint(177, 70));
    EXPECT_FALSE(splash.isVisible());
}

}  // namespace
}  // namespace qdr615app::test
