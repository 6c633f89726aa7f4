#include "offscreen_dc.h"

COffscreenDC::COffscreenDC(gdi::Surface *target, const gdi::Rect &rect)
    : target_(target),
      memory_(std::make_unique<gdi::Surface>()),
      bitmap_(gdi::Bitmap::make(rect.right, rect.bottom)),
      old_bitmap_(nullptr),
      rect_(rect) {
    // Without a bitmap (a negative size, or no memory) the memory surface
    // keeps its own 1 x 1 one, and the drawing is clipped away.
    old_bitmap_ = memory_->select(bitmap_.get());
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
