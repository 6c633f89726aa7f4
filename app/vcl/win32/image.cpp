/*
 * A bitmap-style static control that owns the bitmap it shows: each replacement deletes the
 * previous one, destruction deletes the last one, auto-size fits the control to the picture, and a
 * click becomes OnClick. ProgramPicture loads a named bitmap from the program's own resources.
 */
#include "vcl/win32/controls.h"

#include "vcl/win32/component.h"

namespace vcl {

// --- TImage ---------------------------------------------------------------------------------

TImage::TImage(TWinControl *parent) : TControl(parent) {
    CreateHandle(L"STATIC", "", SS_BITMAP | SS_NOTIFY);
}

TImage::~TImage() {
    // Detaches the bitmap from the window before deleting it, so the control never refers to a
    // freed bitmap.
    if (handle_)
        SendMessageW(handle_, STM_SETIMAGE, IMAGE_BITMAP, 0);
    if (picture_)
        DeleteObject(picture_);
}

void TImage::SetPicture(HBITMAP picture, bool autoSize) {
    // The new picture is attached before the old one is deleted; a null picture clears the control
    // and skips the resize.
    HBITMAP old = picture_;
    picture_ = picture;
    SendMessageW(handle_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture_));
    if (old)
        DeleteObject(old);
    if (autoSize && picture_) {
        BITMAP info{};
        GetObjectW(picture_, sizeof info, &info);
        Fit(this, info.bmWidth, info.bmHeight);
    }
}

bool TImage::Notified(UINT message, WPARAM wparam, LPARAM) {
    if (message != WM_COMMAND || HIWORD(wparam) != STN_CLICKED)
        return false;
    Fire(OnClick);
    return true;
}

HBITMAP ProgramPicture(const char *name) {
    return static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleW(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

}  // namespace vcl
