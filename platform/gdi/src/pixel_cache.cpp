#include "pixel_cache.h"

#include <new>
#include <utility>
#include <vector>

namespace gdi::pixel_cache {
namespace {

// Enough for the buffers of one paint; bigger buffers are not hoarded.
constexpr size_t kMaxKept = 4;
constexpr size_t kMaxKeptPixels = size_t{2048} * 2048;  // 16 MB

struct Kept {
    std::unique_ptr<Pixel[]> pixels;
    size_t capacity;
};

thread_local std::vector<Kept> kept;

}  // namespace

std::unique_ptr<Pixel[]> take(size_t count, size_t &capacity) {
    // The smallest kept buffer that is large enough.
    auto best = kept.end();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->capacity >= count && (best == kept.end() || it->capacity < best->capacity)) {
            best = it;
        }
    }
    if (best != kept.end()) {
        std::unique_ptr<Pixel[]> pixels = std::move(best->pixels);
        capacity = best->capacity;
        kept.erase(best);
        return pixels;
    }
    capacity = count > 0 ? count : 1;
    return std::unique_ptr<Pixel[]>(new (std::nothrow) Pixel[capacity]);
}

void give(std::unique_ptr<Pixel[]> pixels, size_t capacity) {
    if (!pixels || capacity > kMaxKeptPixels) {
        return;
    }
    if (kept.size() == kMaxKept) {
        kept.erase(kept.begin());  // the longest kept goes
    }
    kept.push_back({std::move(pixels), capacity});
}

}  // namespace gdi::pixel_cache
