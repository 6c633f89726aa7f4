// The outline of a picture as a region: every pixel except those of the key colour magenta
// (red 255, green 0, blue 255 exactly).
#pragma once

#include <QImage>
#include <QRegion>

namespace qdr615app {

QRegion BitmapToRegion(const QImage &bitmap);

}  // namespace qdr615app
