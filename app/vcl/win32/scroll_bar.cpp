/*
 * A standalone scroll bar whose minimum, maximum and position are kept here and pushed to the
 * window by Apply. SetPosition and SetRange clamp the position into the range and fire OnChange
 * only when it moves. Scroll notifications become a new position by line, page, end or thumb
 * steps.
 */
#include "vcl/win32/controls.h"

#include <algorithm>

namespace vcl {

// --- TScrollBar -------------------------------------------------------------------------------

TScrollBar::TScrollBar(Orientation kind, TWinControl *parent) : TControl(parent), kind_(kind) {
    CreateHandle(L"SCROLLBAR", "", kind == Orientation::Vertical ? SBS_VERT : SBS_HORZ);
    Apply();
}

void TScrollBar::Apply() {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE | SIF_DISABLENOSCROLL;
    info.nMin = min_;
    info.nMax = max_;
    info.nPage = 0;  // no page size: the thumb keeps its size
    info.nPos = position_;
    SetScrollInfo(handle_, SB_CTL, &info, TRUE);
}

void TScrollBar::SetPosition(int position) {
    position = std::clamp(position, min_, max_);
    if (position == position_)
        return;
    position_ = position;
    Apply();
    Fire(OnChange);
}

void TScrollBar::SetRange(int min, int max) {
    min_ = min;
    // A maximum below the minimum is raised to it: SetRange(10, 5) gives the range 10..10 and
    // moves any position to 10.
    max_ = std::max(min, max);
    const int kept = std::clamp(position_, min_, max_);
    const bool moved = kept != position_;
    position_ = kept;
    Apply();
    if (moved)
        Fire(OnChange);
}

bool TScrollBar::Notified(UINT message, WPARAM wparam, LPARAM) {
    if (message != WM_HSCROLL && message != WM_VSCROLL)
        return false;
    int position = position_;
    switch (LOWORD(wparam)) {
        case SB_LINEUP:
            position -= smallChange_;
            break;
        case SB_LINEDOWN:
            position += smallChange_;
            break;
        case SB_PAGEUP:
            position -= largeChange_;
            break;
        case SB_PAGEDOWN:
            position += largeChange_;
            break;
        case SB_TOP:
            position = min_;
            break;
        case SB_BOTTOM:
            position = max_;
            break;
        // Dragging and releasing the thumb both read the tracking position, so the value follows
        // the thumb while it moves.
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_TRACKPOS;
            GetScrollInfo(handle_, SB_CTL, &info);
            position = info.nTrackPos;
            break;
        }
        default:
            // Other codes, such as SB_ENDSCROLL, count as handled but leave the position as it is.
            return true;
    }
    SetPosition(position);
    return true;
}

}  // namespace vcl
