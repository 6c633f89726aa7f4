// The scope screen's shell on the system's own windows: popup menu, save
// dialog, message box, clipboard, whole-or-nothing files, PNG through the
// imaging component; and the words on the screen, drawn with GDI.
//
// Our component layer's headers come before the system's, whose macros share
// some of their names.
#include "ScreenToolkit.h"
#include "activex/dib_win32.h"
#include "qdr615control/atomic_file.h"
#include "qdr615control/png_text.h"
#include "win32/error_text.h"
#include "win32/text.h"

#include <windows.h>

#include <commdlg.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Menus, dialogs, the message box and the clipboard are all tied to owner_, the control's window.
class ControlScreenShell : public qdr615screen::ScreenShell {
public:
    explicit ControlScreenShell(HWND owner) : owner_(owner) {}

    int RunMenu(const std::vector<MenuItem> &items, gdi::Point where) override {
        HMENU menu = CreatePopupMenu();
        if (menu == nullptr) {
            return -1;
        }
        for (size_t i = 0; i < items.size(); ++i) {
            // Command ids are positions plus one, because TrackPopupMenu with TPM_RETURNCMD
            // returns 0 on dismissal; subtracting 1 maps the third item back to 2 and a dismissal
            // to -1.
            AppendMenuW(menu, MF_STRING | (items[i].enabled ? MF_ENABLED : MF_GRAYED),
                        static_cast<UINT_PTR>(i + 1), win32::to_utf16(items[i].text).c_str());
        }
        // TPM_RETURNCMD hands the choice back here, and TPM_NONOTIFY keeps WM_COMMAND from
        // reaching owner_.
        const int chosen =
            static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                            where.x, where.y, 0, owner_, nullptr));
        DestroyMenu(menu);
        return chosen - 1;
    }

    std::string ChooseFile(const FileChoice &choice) override {
        // The filter is null-separated pairs ending in an empty string, such as "Pictures
        // (*.png)\0*.png\0", with c_str's own terminator closing the list.
        std::wstring filter =
            win32::to_utf16(choice.filter) + L" (*." + win32::to_utf16(choice.extension) + L")";
        filter += L'\0';
        filter += L"*." + win32::to_utf16(choice.extension);
        filter += L'\0';
        // The dialog writes the chosen path into this buffer; the suggested name is cut short to
        // leave room for its null.
        std::vector<wchar_t> name(32768, L'\0');
        const std::wstring suggested = win32::to_utf16(choice.suggested_name);
        std::copy_n(suggested.begin(), std::min(suggested.size(), name.size() - 1), name.begin());
        const std::wstring caption = win32::to_utf16(choice.caption);
        const std::wstring extension = win32::to_utf16(choice.extension);
        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof(dialog);
        dialog.hwndOwner = owner_;
        dialog.lpstrFilter = filter.c_str();
        dialog.lpstrFile = name.data();
        dialog.nMaxFile = static_cast<DWORD>(name.size());
        dialog.lpstrTitle = caption.c_str();
        dialog.lpstrDefExt = extension.c_str();
        // The dialog asks before overwriting, refuses folders that don't exist, and leaves the
        // process's current directory unchanged.
        dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
        if (!GetSaveFileNameW(&dialog)) {
            return {};
        }
        return win32::to_utf8(name.data());
    }

    void ReportFailure(const std::string &text) override {
        MessageBoxW(owner_, win32::to_utf16(text).c_str(), L"Error", MB_OK | MB_ICONWARNING);
    }

    std::string CopyPicture(const qdr615screen::ScreenPicture &picture) override {
        const size_t pixel_bytes = picture.pixels.size() * sizeof(gdi::Pixel);
        // One block holds the header followed directly by the pixels, since 32-bit BI_RGB has no
        // colour table.
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + pixel_bytes);
        if (memory == nullptr) {
            return "out of memory";
        }
        auto *header = static_cast<BITMAPINFOHEADER *>(GlobalLock(memory));
        *header = {};
        header->biSize = sizeof(*header);
        header->biWidth = picture.width;
        header->biHeight = picture.height;  // bottom-up, as every reader expects
        header->biPlanes = 1;
        header->biBitCount = 32;
        header->biCompression = BI_RGB;
        header->biSizeImage = static_cast<DWORD>(pixel_bytes);
        auto *rows = reinterpret_cast<gdi::Pixel *>(header + 1);
        for (int y = 0; y < picture.height; ++y) {
            // Rows are written in reverse for the bottom-up layout: with height 3, picture row 0
            // lands in row 2 and row 2 lands in row 0.
            std::memcpy(rows + static_cast<size_t>(picture.height - 1 - y) * picture.width,
                        picture.pixels.data() + static_cast<size_t>(y) * picture.width,
                        static_cast<size_t>(picture.width) * sizeof(gdi::Pixel));
        }
        GlobalUnlock(memory);
        if (!OpenClipboard(owner_)) {
            GlobalFree(memory);
            return win32::error_text(GetLastError());
        }
        EmptyClipboard();
        // On success the clipboard owns the block. The error is read before CloseClipboard can
        // change it, and the block is freed only when SetClipboardData failed.
        const bool set = SetClipboardData(CF_DIB, memory) != nullptr;
        const DWORD error = GetLastError();
        CloseClipboard();
        if (!set) {
            GlobalFree(memory);
            return win32::error_text(error);
        }
        return {};
    }

    std::string WriteFile(const std::string &path, const std::string &bytes) override {
        return qdr615control::WriteWholeFile(path, bytes);
    }

    // Encoded by the imaging component in memory; the frame's settings go in
    // as text chunks, as the Linux control's pictures carry them.
    std::string WritePng(const std::string &path,
                         const qdr615screen::ScreenPicture &picture) override {
        std::string png;
        const HRESULT hr = EncodePng(picture, png);
        if (FAILED(hr)) {
            return win32::error_text(static_cast<DWORD>(hr));
        }
        // AddPngText puts the settings into the encoded bytes; an empty result is reported instead
        // of being written as an empty file.
        const std::string with_texts = qdr615control::AddPngText(png, picture.settings);
        if (with_texts.empty()) {
            return "the imaging component wrote no PNG";
        }
        return WriteFile(path, with_texts);
    }

private:
    // Releases its interface pointer at scope end; the unary & hands out &p as the T** that
    // creating calls fill in.
    template <class T>
    struct Ref {
        T *p = nullptr;
        ~Ref() {
            if (p != nullptr) {
                p->Release();
            }
        }
        T **operator&() { return &p; }
        T *operator->() const { return p; }
    };

    static HRESULT EncodePng(const qdr615screen::ScreenPicture &picture, std::string &png) {
        // Each step runs only while all earlier ones succeeded, so hr ends up as the first
        // failure; the Ref holders release whatever was made.
        Ref<IWICImagingFactory> factory;
        HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IWICImagingFactory, reinterpret_cast<void **>(&factory));
        Ref<IStream> stream;
        if (SUCCEEDED(hr))
            hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
        Ref<IWICBitmapEncoder> encoder;
        if (SUCCEEDED(hr))
            hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
        if (SUCCEEDED(hr))
            hr = encoder->Initialize(stream.p, WICBitmapEncoderNoCache);
        Ref<IWICBitmapFrameEncode> frame;
        if (SUCCEEDED(hr))
            hr = encoder->CreateNewFrame(&frame, nullptr);
        if (SUCCEEDED(hr))
            hr = frame->Initialize(nullptr);
        if (SUCCEEDED(hr))
            hr = frame->SetSize(picture.width, picture.height);
        // SetPixelFormat may replace the requested format with the nearest one the encoder
        // supports; the pixels are written unchanged, so any other format counts as a failure.
        WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
        if (SUCCEEDED(hr))
            hr = frame->SetPixelFormat(&format);
        if (SUCCEEDED(hr) && format != GUID_WICPixelFormat32bppBGR)
            hr = E_FAIL;
        // Rows are packed 4-byte pixels: a 640 x 480 picture has a stride of 2560 bytes and
        // 1228800 bytes in all.
        const UINT stride = static_cast<UINT>(picture.width) * sizeof(gdi::Pixel);
        if (SUCCEEDED(hr)) {
            hr = frame->WritePixels(
                picture.height, stride, stride * picture.height,
                reinterpret_cast<BYTE *>(const_cast<gdi::Pixel *>(picture.pixels.data())));
        }
        if (SUCCEEDED(hr))
            hr = frame->Commit();
        if (SUCCEEDED(hr))
            hr = encoder->Commit();
        HGLOBAL memory = nullptr;
        // The memory block may be larger than what was written, so the byte count comes from Stat.
        if (SUCCEEDED(hr))
            hr = GetHGlobalFromStream(stream.p, &memory);
        STATSTG stat{};
        if (SUCCEEDED(hr))
            hr = stream->Stat(&stat, STATFLAG_NONAME);
        if (SUCCEEDED(hr)) {
            const void *bytes = GlobalLock(memory);
            png.assign(static_cast<const char *>(bytes), static_cast<size_t>(stat.cbSize.QuadPart));
            GlobalUnlock(memory);
        }
        return hr;
    }

    HWND owner_;
};

}  // namespace

std::unique_ptr<qdr615screen::ScreenShell> MakeScreenShell(activex::Window window) {
    return std::make_unique<ControlScreenShell>(window);
}

void DrawScreenWords(gdi::Surface *pdc, const gdi::Rect &frame,
                     const qdr615screen::ScreenWords &words) {
    // With no lines or a frame with no area, the surface is left untouched; the frame is taken to
    // start at (0, 0).
    if (words.lines.empty() || frame.right <= 0 || frame.bottom <= 0) {
        return;
    }
    // The frame goes through a bitmap the text can be drawn on, and back.
    const BITMAPINFO info = activex::TopDownDib32(frame.right, frame.bottom);
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    // If the bitmap or the memory DC cannot be made, whichever one was made is freed and nothing
    // is drawn.
    if (bitmap == nullptr || dc == nullptr) {
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        if (dc != nullptr)
            DeleteDC(dc);
        return;
    }
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    // GDI draws into the DIB through the DC while the gdi::Bitmap view shares its pixels; 32-bit
    // DIB rows need no padding, so the stride is frame.right.
    gdi::Bitmap view(static_cast<gdi::Pixel *>(bits), frame.right, frame.bottom, frame.right);
    gdi::Surface scratch;
    gdi::Bitmap *old_view = scratch.select(&view);
    scratch.copy_block(0, 0, frame.right, frame.bottom, *pdc, 0, 0);
    // Finishes any batched GDI work on the section before GDI draws over pixels that were written
    // directly.
    GdiFlush();

    // Negative heights ask for 16- and 13-pixel character heights rather than cell heights.
    HFONT heading_font = CreateFontW(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                                     ANTIALIASED_QUALITY, 0, L"MS Sans Serif");
    HFONT body_font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                                  ANTIALIASED_QUALITY, 0, L"MS Sans Serif");
    std::vector<std::wstring> lines;
    std::vector<SIZE> sizes;
    int width = 0;
    int height = 0;
    // Each line is measured with its own font, which is then deselected again; the box is as wide
    // as the widest line and as tall as all lines together.
    for (size_t i = 0; i < words.lines.size(); ++i) {
        lines.push_back(win32::to_utf16(words.lines[i]));
        HGDIOBJ old = SelectObject(dc, i == 0 ? heading_font : body_font);
        SIZE size{};
        GetTextExtentPoint32W(dc, lines[i].c_str(), static_cast<int>(lines[i].size()), &size);
        SelectObject(dc, old);
        sizes.push_back(size);
        width = std::max(width, static_cast<int>(size.cx));
        height += size.cy;
    }
    const int pad = 10;
    // Centred and padded by 10: a 400 x 300 frame with 120 x 45 of text gets a box from (130, 117)
    // to (270, 182).
    const RECT box{(frame.right - width) / 2 - pad, (frame.bottom - height) / 2 - pad,
                   (frame.right - width) / 2 + width + pad,
                   (frame.bottom - height) / 2 + height + pad};
    HBRUSH fill = CreateSolidBrush(RGB(16, 16, 16));
    FillRect(dc, &box, fill);
    DeleteObject(fill);
    HBRUSH edge = CreateSolidBrush(RGB(200, 200, 200));
    FrameRect(dc, &box, edge);
    DeleteObject(edge);
    // Transparent mode keeps the text from painting its own background over the dark fill.
    SetBkMode(dc, TRANSPARENT);
    const gdi::ColorRef heading = words.heading;
    int y = box.top + pad;
    for (size_t i = 0; i < lines.size(); ++i) {
        HGDIOBJ old = SelectObject(dc, i == 0 ? heading_font : body_font);
        SetTextColor(dc, i == 0 ? static_cast<COLORREF>(heading) : RGB(230, 230, 230));
        RECT line{box.left, y, box.right, y + sizes[i].cy};
        DrawTextW(dc, lines[i].c_str(), static_cast<int>(lines[i].size()), &line,
                  DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        y += sizes[i].cy;
    }
    // Makes sure all of GDI's text is in the bits before they are changed and copied back
    // directly.
    GdiFlush();
    // GDI leaves the spare byte of the pixels it drew at 0: opaque again.
    auto *pixels = static_cast<gdi::Pixel *>(bits);
    for (size_t i = 0; i < static_cast<size_t>(frame.right) * frame.bottom; ++i) {
        pixels[i] |= 0xFF000000u;
    }
    pdc->copy_block(0, 0, frame.right, frame.bottom, scratch, 0, 0);
    scratch.select(old_view);
    DeleteObject(heading_font);
    DeleteObject(body_font);
    // The DIB is selected out before the DC and the bitmap are deleted, since a bitmap still
    // selected into a DC cannot be deleted.
    SelectObject(dc, old_bitmap);
    DeleteDC(dc);
    DeleteObject(bitmap);
}
