// The header of a 32-bit top-down device-independent bitmap: the layout of
// our pixels (0xFFRRGGBB, read as blue, green, red and a spare byte), so a
// picture goes to and from the system without conversion.
#pragma once

#include <windows.h>

namespace activex {

inline BITMAPINFO TopDownDib32(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace activex
