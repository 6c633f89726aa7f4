/*
 * A static text that, when auto-sizing is on, is refitted to its caption's measured extent in the
 * form's font after construction, each caption change and each auto-size change. FitToText decides
 * how that size moves the bounds, given the right-aligned flag.
 */
#include "vcl/win32/controls.h"

#include "vcl/behaviour.h"

namespace vcl {

// --- TLabel -----------------------------------------------------------------------------------

TLabel::TLabel(const String &caption, TWinControl *parent) : TControl(parent) {
    CreateHandle(L"STATIC", caption, SS_LEFT | SS_NOPREFIX);
    FitToCaption();
}

void TLabel::SetCaption(const String &caption) {
    if (caption == Caption())
        return;
    SetCaptionText(caption);
    FitToCaption();
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    FitToCaption();
}

void TLabel::SetRightAligned(bool right) {
    rightAligned_ = right;
    LONG_PTR style = GetWindowLongPtrW(handle_, GWL_STYLE);
    // Replaces the alignment bits in the style. The flag is also kept for FitToCaption, which does
    // not run here, so the bounds follow the new alignment only at the next refit.
    style = (style & ~static_cast<LONG_PTR>(SS_LEFT | SS_RIGHT)) | (right ? SS_RIGHT : SS_LEFT);
    SetWindowLongPtrW(handle_, GWL_STYLE, style);
    InvalidateRect(handle_, nullptr, TRUE);
}

void TLabel::FitToCaption() {
    if (!autoSize_ || !handle_)
        return;
    const SIZE size = TextExtent(FormFont(), win32::to_utf16(Caption()));
    const RECT place = Bounds();
    const vcl::Bounds fit =
        FitToText({place.left, place.top, place.right - place.left, place.bottom - place.top},
                  size.cx, size.cy, rightAligned_);
    SetBounds(fit.left, fit.top, fit.width, fit.height);
    InvalidateRect(handle_, nullptr, TRUE);
}

}  // namespace vcl
