/*
 * Builds a window's outline from a picture. The region starts as the whole picture, and each row's
 * runs of exact magenta are cut out as one-pixel-high rectangles, including a run that reaches the
 * row's end.
 */
#include "BitmapRegion.h"

namespace qdr615app {

namespace {

bool IsKey(const uchar *rgb) {
    return rgb[0] == 255 && rgb[1] == 0 && rgb[2] == 255;
}

}  // namespace

QRegion BitmapToRegion(const QImage &bitmap) {
    // Three bytes per pixel whatever the source format, so the colour test is exact.
    const QImage pixels = bitmap.convertToFormat(QImage::Format_RGB888);
    const int width = pixels.width();
    const int height = pixels.height();
    QRegion region(0, 0, width, height);
    for (int y = 0; y < height; ++y) {
        const uchar *row = pixels.constScanLine(y);
        int runStart = -1;
        for (int x = 0; x < width; ++x) {
            if (IsKey(row + 3 * x)) {
                if (runStart < 0)
                    runStart = x;
            } else if (runStart >= 0) {
                // A run ends at the first pixel that is not the key: key pixels at x = 2, 3 and 4
                // cut a rectangle 3 wide starting at 2.
                region -= QRegion(runStart, y, x - runStart, 1);
                runStart = -1;
            }
        }
        if (runStart >= 0)
            region -= QRegion(runStart, y, width - runStart, 1);
    }
    return region;
}

}  // namespace qdr615app
