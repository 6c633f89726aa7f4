#include "qdr615screen/COffscreenDC.h"

COffscreenDC::COffscreenDC(gdi::Surface *target, const gdi::Rect &rect)
    : target_(target), old_bitmap_(nullptr), rect_(rect) {
    memory_.emplace();
    gdi::Bitmap *window = target->window_bitmap();
    if (window != nullptr && rect.right > 0 && rect.bottom > 0 && window->width() == rect.right &&
        window->height() == rect.bottom) {
        // The window is exactly the picture's size, so drawing on its pixels
        // clips alike: the picture is composed there, black first as a new
        // bitmap is, and the copy finds it already in place.
        bitmap_.emplace(window->row_unchecked(0), rect.right, rect.bottom, window->stride(),
                        gdi::Bitmap::Lent{});
        bitmap_->erase();
    } else {
        bitmap_.emplace(rect.right, rect.bottom);
    }
    // Without a bitmap (a negative size, or no memory) the memory surface
    // keeps its own 1 x 1 one, and the drawing is clipped away.
    if (bitmap_->allocated()) {
        old_bitmap_ = memory_->select(&*bitmap_);
    }
}

COffscreenDC::~COffscreenDC() {
    Release();
}

void COffscreenDC::CopyToTarget() {
    if (memory_) {
        target_->copy_block(0, 0, rect_.right, rect_.bottom, *memory_, 0, 0);
    }
}

void COffscreenDC::Release() {
    if (!memory_) {
        return;
    }
    if (old_bitmap_ != nullptr) {
        memory_->select(old_bitmap_);
    }
    bitmap_.reset();
    memory_.reset();
}
