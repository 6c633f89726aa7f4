// An off-screen surface for one drawing call: everything is drawn on a
// memory surface and reaches the target in one copy. Surface and bitmap are
// held in place, and the bitmap's pixels come back from the previous call's,
// so a paint allocates nothing. On a window surface of exactly the picture's
// size the bitmap lends the window's own pixels: the picture is composed
// there (nobody reads them during the call) and the copy has nothing to move;
// Release without a copy then leaves what was drawn.
#pragma once

#include <optional>

#include "gdi/bitmap.h"
#include "gdi/geometry.h"
#include "gdi/surface.h"

class COffscreenDC {
public:
    // A memory surface with a bitmap rect.right wide and rect.bottom high
    // (right and bottom themselves, whatever left and top are).
    COffscreenDC(gdi::Surface *target, const gdi::Rect &rect);
    ~COffscreenDC();

    COffscreenDC(const COffscreenDC &) = delete;
    COffscreenDC &operator=(const COffscreenDC &) = delete;

    // The surface to draw on; null once released.
    gdi::Surface *Surface() { return memory_ ? &*memory_ : nullptr; }

    // Copies the bitmap to the target's (0, 0), rect.right x rect.bottom.
    void CopyToTarget();

    // Restores the memory surface's own bitmap and frees both; no copy.
    void Release();

private:
    gdi::Surface *target_;
    std::optional<gdi::Surface> memory_;
    std::optional<gdi::Bitmap> bitmap_;
    gdi::Bitmap *old_bitmap_;
    gdi::Rect rect_;
};
