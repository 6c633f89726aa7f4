// The outline of a picture as a region: every pixel except those of the key colour
// (KeyColour.h).
#pragma once

#include <QImage>
#include <QRegion>

namespace qdr615app {

QRegion BitmapToRegion(const QImage &bitmap);

}  // namespace qdr615app
