#include "gdi/bitmap.h"

#include <new>

#include "pixel_cache.h"
#include "pixel_fill.h"

namespace gdi {

std::unique_ptr<Bitmap> Bitmap::make(int width, int height) {
    if (width < 0 || height < 0) {
        return nullptr;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    size_t capacity = 0;
    std::unique_ptr<Pixel[]> storage = pixel_cache::take(count, capacity);
    if (!storage) {
        return nullptr;
    }
    fill_pixels(storage.get(), count, kBlackPixel);
    return std::unique_ptr<Bitmap>(new (std::nothrow)
                                       Bitmap(std::move(storage), capacity, width, height));
}

Bitmap::Bitmap(Pixel *pixels, int width, int height, int stride)
    : pixels_(pixels), width_(width), height_(height), stride_(stride) {}

Bitmap::Bitmap(std::unique_ptr<Pixel[]> storage, size_t capacity, int width, int height)
    : storage_(std::move(storage)),
      capacity_(capacity),
      pixels_(storage_.get()),
      width_(width),
      height_(height),
      stride_(width) {}

Bitmap::~Bitmap() {
    pixel_cache::give(std::move(storage_), capacity_);
}

}  // namespace gdi
