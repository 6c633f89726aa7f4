/*
 * Builds a window region from a bitmap by reading its pixels as top-down 24-bit rows and
 * subtracting, one row-high rectangle at a time, each horizontal run that KeyColourRuns reports. A
 * null or unreadable bitmap gives an empty region; a failed pixel read gives the full rectangle.
 */
#include "win32/BitmapRegion.h"

#include <vector>

#include "KeyColour.h"

namespace qdr615app {

HRGN BitmapToRegion(HBITMAP bitmap) {
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info))
        return CreateRectRgn(0, 0, 0, 0);
    const int width = info.bmWidth;
    const int height = info.bmHeight;
    // The rows as 24-bit blue, green, red triples, top row first, whatever the bitmap's format.
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 24;
    format.bmiHeader.biCompression = BI_RGB;
    // Rows are padded to a multiple of 4 bytes, as the device-independent bitmap format requires:
    // width 5 gives 15 bytes, rounded to 16.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<BYTE> pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
    HDC dc = GetDC(nullptr);
    const int rows =
        GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    HRGN region = CreateRectRgn(0, 0, width, height);
    if (rows != height)
        return region;
    auto cut = [region](int left, int top, int right) {
        HRGN run = CreateRectRgn(left, top, right, top + 1);
        CombineRgn(region, region, run, RGN_DIFF);
        DeleteObject(run);  // also when the subtraction failed
    };
    for (const KeyRun &run : KeyColourRuns(pixels, width, height, static_cast<std::size_t>(stride)))
        cut(run.left, run.y, run.right);
    return region;
}

}  // namespace qdr615app
