#include "WindowPlace.h"

#include <algorithm>

namespace qdr615app {

namespace {

// The start of a span of `length` centred on [start, start + room), never before `start`.
int CentredStart(int start, int room, int length) {
    return start + std::max(0, (room - length) / 2);
}

}  // namespace

QPoint CentredOnScreen(const QRect &frame, const QRect &available) {
    return {CentredStart(available.left(), available.width(), frame.width()),
            CentredStart(available.top(), available.height(), frame.height())};
}

}  // namespace qdr615app
