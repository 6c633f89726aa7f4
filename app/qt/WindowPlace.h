// Where a top-level window goes on the screen.
#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace qdr615app {

// The top-left corner for a window whose frame (title bar included) is `frame`: centred on
// `available`, then moved so that the frame's top and left edges lie on it. A frame larger than
// the area keeps its top-left corner, with the title and the menu, on the area.
QPoint CentredOnScreen(const QRect &frame, const QRect &available);

// Centres `window` on the primary screen's available area when it is first shown, and once more
// when the window manager has put its frame around it (the frame's size is known only then), so
// that the title bar is never placed above the screen.
void CentreWhenShown(QWidget *window);

}  // namespace qdr615app
