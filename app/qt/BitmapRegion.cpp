#include "qt/BitmapRegion.h"

#include "KeyColour.h"

namespace qdr615app {

QRegion BitmapToRegion(const QImage &bitmap) {
    // Three bytes per pixel whatever the source format, so the colour test is exact.
    const QImage pixels = bitmap.convertToFormat(QImage::Format_RGB888);
    QRegion region(0, 0, pixels.width(), pixels.height());
    const std::span<const std::uint8_t> bytes(pixels.constBits(),
                                              static_cast<std::size_t>(pixels.sizeInBytes()));
    for (const KeyRun &run : KeyColourRuns(bytes, pixels.width(), pixels.height(),
                                           static_cast<std::size_t>(pixels.bytesPerLine())))
        region -= QRegion(run.left, run.y, run.right - run.left, 1);
    return region;
}

}  // namespace qdr615app
