// Where a top-level window goes on the screen.
#pragma once

#include <QPoint>
#include <QRect>

namespace qdr615app {

// The top-left corner for a window whose frame (title bar included) is `frame`: centred on
// `available`, then moved so that the frame's top and left edges lie on it. A frame larger than
// the area keeps its top-left corner, with the title and the menu, on the area.
QPoint CentredOnScreen(const QRect &frame, const QRect &available);

}  // namespace qdr615app
