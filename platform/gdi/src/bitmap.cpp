#include "gdi/bitmap.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace gdi {

std::unique_ptr<Bitmap> Bitmap::make(int width, int height) {
    if (width < 0 || height < 0) {
        return nullptr;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::unique_ptr<Pixel[]> storage(new (std::nothrow) Pixel[count > 0 ? count : 1]);
    if (!storage) {
        return nullptr;
    }
    std::fill_n(storage.get(), count, kBlackPixel);
    return std::unique_ptr<Bitmap>(new (std::nothrow) Bitmap(std::move(storage), width, height));
}

Bitmap::Bitmap(Pixel *pixels, int width, int height, int stride)
    : pixels_(pixels), width_(width), height_(height), stride_(stride) {}

Bitmap::Bitmap(std::unique_ptr<Pixel[]> storage, int width, int height)
    : storage_(std::move(storage)),
      pixels_(storage_.get()),
      width_(width),
      height_(height),
      stride_(width) {}

}  // namespace gdi
