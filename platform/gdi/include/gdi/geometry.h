// Points and rectangles in pixels. A rectangle holds its left and top edges
// and excludes its right and bottom ones.
#pragma once

namespace gdi {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point &, const Point &) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const Rect &, const Rect &) = default;
};

}  // namespace gdi
