// What the components do, whatever draws them: the rules both platforms' widgets follow, free of
// any toolkit (vcl/qt/ and vcl/win32/ map them onto their widgets).
#pragma once

namespace vcl {

// --- Speed buttons ---------------------------------------------------------------------------
// Group 0 is no group: such a button never stays down. In a group at most one button is down.

// Whether a button of `groupIndex` asked to be `down` stays so.
constexpr bool StaysDown(int groupIndex, bool down) {
    return groupIndex != 0 && down;
}
// A click: outside a group the button comes up again; in a group it goes down, and a down button
// comes up only when its group may have all up.
constexpr bool DownAfterClick(int groupIndex, bool down, bool allowAllUp) {
    if (groupIndex == 0)
        return false;
    return !down || !allowAllUp;
}
// Whether another button of the same parent comes up when a button of `groupIndex` goes down.
constexpr bool ReleasedBySibling(int groupIndex, int otherGroupIndex, bool otherDown) {
    return groupIndex != 0 && otherGroupIndex == groupIndex && otherDown;
}

// --- Lists (combo box, radio group) ------------------------------------------------------------

// The item selected for `index` among `count` items: -1 (none) for any index out of range.
constexpr int ItemIndexOf(long long index, int count) {
    return index >= 0 && index < count ? static_cast<int>(index) : -1;
}

// --- Labels ------------------------------------------------------------------------------------

struct Bounds {
    int left;
    int top;
    int width;
    int height;

    friend constexpr bool operator==(const Bounds &, const Bounds &) = default;
};

// An auto-sized label takes its caption's size; a right-aligned one keeps its right edge, any
// other its left edge. `place` is where it is now.
constexpr Bounds FitToText(const Bounds &place, int textWidth, int textHeight, bool rightAligned) {
    const int left = rightAligned ? place.left + place.width - textWidth : place.left;
    return {left, place.top, textWidth, textHeight};
}

}  // namespace vcl
