// The scope control's side on the system's own windows: the screen's shell
// (popup menu, save dialog, message box, clipboard, whole-or-nothing files,
// PNG through the imaging component), the words drawn with GDI and the About
// box from dialog resource 1.
//
// Our component layer's headers come before the system's, whose macros share
// some of their names.
#include "CQdr615Ctrl.h"
#include "Qdr615ResourceText.h"
#include "ScreenToolkit.h"
#include "activex/dib_win32.h"
#include "qdr615control/png_text.h"

#include <windows.h>

#include <commdlg.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Converts UTF-8 to UTF-16 in two passes: the first call only measures the result, the second
// fills a string of exactly that length, so no terminator is stored. Empty text gives an empty
// string.
std::wstring Wide(const std::string &text) {
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// The reverse of Wide, UTF-16 to UTF-8, measured first and then filled the same way.
std::string Narrow(const std::wstring &text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n,
                        nullptr, nullptr);
    return narrow;
}

// Text for a Windows error code, and for HRESULTs too. The system allocates the buffer, which
// LocalFree releases, and "error" stands in when no message is found. Trailing line breaks are
// stripped, leaving one bare line.
std::string SystemError(DWORD code) {
    wchar_t *text = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring message = text != nullptr ? text : L"error";
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) {
        message.pop_back();
    }
    return Narrow(message);
}

// The module holding this code, found from this function's own address, which can differ from the
// process's executable. The reference count is left unchanged, so nothing needs freeing.
HMODULE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

// A file beside `path` that becomes `path` only once whole; removed otherwise.
class WholeFile {
public:
    // "trace.png" is written first as "trace.png.part".
    explicit WholeFile(const std::wstring &path) : path_(path), temp_(path + L".part") {}
    // Runs on every exit from the writer's scope, so a failed write leaves no partial file behind.
    ~WholeFile() {
        if (!done_) {
            DeleteFileW(temp_.c_str());
        }
    }
    const std::wstring &TempPath() const { return temp_; }
    // Renames the temporary file over the target, replacing any file already there. Write-through
    // makes the call return only once the move is on disk. The result is empty on success,
    // otherwise the system's message.
    std::string Commit() {
        if (!MoveFileExW(temp_.c_str(), path_.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return SystemError(GetLastError());
        }
        done_ = true;
        return {};
    }

private:
    std::wstring path_;
    std::wstring temp_;
    bool done_ = false;
};

// Methods that can fail return an empty string on success and the words of the failure otherwise.
class Win32ScreenShell : public qdr615screen::ScreenShell {
public:
    explicit Win32ScreenShell(HWND owner) : owner_(owner) {}

    // Item i gets command id i + 1 because TPM_RETURNCMD answers 0 when the menu is dismissed.
    // Subtracting one gives the index (the third item returns 2), or -1 for dismissal or a menu
    // that could not be made. TPM_NONOTIFY keeps the choice from also reaching the owner as a
    // message.
    int RunMenu(const std::vector<MenuItem> &items, gdi::Point where) override {
        HMENU menu = CreatePopupMenu();
        if (menu == nullptr) {
            return -1;
        }
        for (size_t i = 0; i < items.size(); ++i) {
            AppendMenuW(menu, MF_STRING | (items[i].enabled ? MF_ENABLED : MF_GRAYED),
                        static_cast<UINT_PTR>(i + 1), Wide(items[i].text).c_str());
        }
        const int chosen =
            static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                            where.x, where.y, 0, owner_, nullptr));
        DestroyMenu(menu);
        return chosen - 1;
    }

    std::string ChooseFile(const FileChoice &choice) override {
        // The filter is label then pattern, each null-terminated, and the wstring's own terminator
        // ends the list: label "PNG picture" and extension "png" give "PNG picture (*.png)", a
        // null, "*.png" and a null.
        std::wstring filter = Wide(choice.filter) + L" (*." + Wide(choice.extension) + L")";
        filter += L'\0';
        filter += L"*." + Wide(choice.extension);
        filter += L'\0';
        // The dialog writes the chosen path here. The suggested name is copied in first, cut short
        // to leave room for the terminating null.
        std::vector<wchar_t> name(32768, L'\0');
        const std::wstring suggested = Wide(choice.suggested_name);
        std::copy_n(suggested.begin(), std::min(suggested.size(), name.size() - 1), name.begin());
        const std::wstring caption = Wide(choice.caption);
        const std::wstring extension = Wide(choice.extension);
        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof(dialog);
        dialog.hwndOwner = owner_;
        dialog.lpstrFilter = filter.c_str();
        dialog.lpstrFile = name.data();
        dialog.nMaxFile = static_cast<DWORD>(name.size());
        dialog.lpstrTitle = caption.c_str();
        dialog.lpstrDefExt = extension.c_str();
        // Asks before replacing a file, refuses a folder that does not exist and leaves the
        // current directory alone. The default extension is added when a name is typed without
        // one.
        dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
        if (!GetSaveFileNameW(&dialog)) {
            return {};
        }
        return Narrow(name.data());
    }

    void ReportFailure(const std::string &text) override {
        MessageBoxW(owner_, Wide(text).c_str(), L"Error", MB_OK | MB_ICONWARNING);
    }

    // CF_DIB is one movable block: a BITMAPINFOHEADER with the pixel rows right after it.
    std::string CopyPicture(const qdr615screen::ScreenPicture &picture) override {
        const size_t pixel_bytes = picture.pixels.size() * sizeof(gdi::Pixel);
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
        // Picture rows come top first, but the DIB is bottom-up, so row y lands at row height - 1
        // - y: with height 3, the top row goes last.
        for (int y = 0; y < picture.height; ++y) {
            std::memcpy(rows + static_cast<size_t>(picture.height - 1 - y) * picture.width,
                        picture.pixels.data() + static_cast<size_t>(y) * picture.width,
                        static_cast<size_t>(picture.width) * sizeof(gdi::Pixel));
        }
        GlobalUnlock(memory);
        // Until SetClipboardData succeeds the block is still ours, so each failure path frees it.
        // On success the clipboard owns it.
        if (!OpenClipboard(owner_)) {
            GlobalFree(memory);
            return SystemError(GetLastError());
        }
        EmptyClipboard();
        const bool set = SetClipboardData(CF_DIB, memory) != nullptr;
        // Read before CloseClipboard can overwrite the last error.
        const DWORD error = GetLastError();
        CloseClipboard();
        if (!set) {
            GlobalFree(memory);
            return SystemError(error);
        }
        return {};
    }

    // Writes the whole contents to the temporary file, flushes it and only then renames it over
    // `path`, so the target is either the old file or the complete new one.
    std::string WriteFile(const std::string &path, const std::string &bytes) override {
        WholeFile file(Wide(path));
        HANDLE handle = CreateFileW(file.TempPath().c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return SystemError(GetLastError());
        }
        DWORD written = 0;
        // A short write counts as a failure.
        const bool ok = ::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()),
                                    &written, nullptr) &&
                        written == bytes.size() && FlushFileBuffers(handle);
        const DWORD error = GetLastError();
        CloseHandle(handle);
        if (!ok) {
            return SystemError(error);
        }
        return file.Commit();
    }

    // Encoded by the imaging component in memory; the frame's settings go in
    // as text chunks, as the Linux control's pictures carry them.
    std::string WritePng(const std::string &path,
                         const qdr615screen::ScreenPicture &picture) override {
        std::string png;
        const HRESULT hr = EncodePng(picture, png);
        if (FAILED(hr)) {
            return SystemError(static_cast<DWORD>(hr));
        }
        const std::string with_texts = qdr615control::AddPngText(png, picture.settings);
        if (with_texts.empty()) {
            return "the imaging component wrote no PNG";
        }
        return WriteFile(path, with_texts);
    }

private:
    // Holds one COM interface and releases it at scope end. Taking its address gives the slot a
    // creating call fills.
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

    // Each step runs only if all earlier ones succeeded, so the first failing HRESULT is returned.
    // The stream's memory is freed with the stream, which is why the bytes are copied into `png`
    // first.
    static HRESULT EncodePng(const qdr615screen::ScreenPicture &picture, std::string &png) {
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
        // SetPixelFormat may answer with another format the encoder prefers. Anything but 32-bit
        // BGR is refused, since the pixels go in unconverted.
        WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
        if (SUCCEEDED(hr))
            hr = frame->SetPixelFormat(&format);
        if (SUCCEEDED(hr) && format != GUID_WICPixelFormat32bppBGR)
            hr = E_FAIL;
        // Rows are packed: the stride is width times the pixel's size, and the buffer is stride
        // times height.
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
        if (SUCCEEDED(hr))
            hr = GetHGlobalFromStream(stream.p, &memory);
        // The stream's size gives the PNG's length, because the memory block can be larger than
        // what was written.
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
    return std::make_unique<Win32ScreenShell>(window);
}

void CQdr615Ctrl::InstallScreenMenu() {
    // Context-menu requests on the control go to kept_screen.ShowMenu with the point they came
    // with.
    on_context_menu = [this](gdi::Point where) { kept_screen.ShowMenu(where); };
}

// Copies the frame into a GDI bitmap, draws the lines there in a framed, centred box and copies
// the result back. Nothing happens when there are no lines or the frame is empty.
void DrawScreenWords(gdi::Surface *pdc, const gdi::Rect &frame,
                     const qdr615screen::ScreenWords &words) {
    if (words.lines.empty() || frame.right <= 0 || frame.bottom <= 0) {
        return;
    }
    // The frame goes through a bitmap the text can be drawn on, and back.
    const BITMAPINFO info = activex::TopDownDib32(frame.right, frame.bottom);
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    // If either object failed, whichever was made is released and the frame stays as it was.
    if (bitmap == nullptr || dc == nullptr) {
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        if (dc != nullptr)
            DeleteDC(dc);
        return;
    }
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    // Wraps the bitmap's own bits, so the component layer's surface copies the frame straight into
    // the memory GDI draws on.
    gdi::Bitmap view(static_cast<gdi::Pixel *>(bits), frame.right, frame.bottom, frame.right);
    gdi::Surface scratch;
    gdi::Bitmap *old_view = scratch.select(&view);
    scratch.copy_block(0, 0, frame.right, frame.bottom, *pdc, 0, 0);
    GdiFlush();

    // A negative height asks for a character height in pixels: 16 for the first line, the heading,
    // and 13 for the rest.
    HFONT heading_font = CreateFontW(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                                     ANTIALIASED_QUALITY, 0, L"MS Sans Serif");
    HFONT body_font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                                  ANTIALIASED_QUALITY, 0, L"MS Sans Serif");
    std::vector<std::wstring> lines;
    std::vector<SIZE> sizes;
    int width = 0;
    int height = 0;
    // Each line is measured in its own font. The box takes the widest line and the sum of all
    // heights.
    for (size_t i = 0; i < words.lines.size(); ++i) {
        lines.push_back(Wide(words.lines[i]));
        HGDIOBJ old = SelectObject(dc, i == 0 ? heading_font : body_font);
        SIZE size{};
        GetTextExtentPoint32W(dc, lines[i].c_str(), static_cast<int>(lines[i].size()), &size);
        SelectObject(dc, old);
        sizes.push_back(size);
        width = std::max(width, static_cast<int>(size.cx));
        height += size.cy;
    }
    const int pad = 10;
    // The text is centred with 10 pixels of padding: a 400 by 300 frame with text 200 by 50 gives
    // the box 90, 115 to 310, 185.
    const RECT box{(frame.right - width) / 2 - pad, (frame.bottom - height) / 2 - pad,
                   (frame.right - width) / 2 + width + pad,
                   (frame.bottom - height) / 2 + height + pad};
    HBRUSH fill = CreateSolidBrush(RGB(16, 16, 16));
    FillRect(dc, &box, fill);
    DeleteObject(fill);
    HBRUSH edge = CreateSolidBrush(RGB(200, 200, 200));
    FrameRect(dc, &box, edge);
    DeleteObject(edge);
    SetBkMode(dc, TRANSPARENT);
    const gdi::ColorRef heading = words.heading;
    int y = box.top + pad;
    // Each line sits in a strip as tall as it measured, centred across the box. DT_NOPREFIX keeps
    // an ampersand from turning into an underline.
    for (size_t i = 0; i < lines.size(); ++i) {
        HGDIOBJ old = SelectObject(dc, i == 0 ? heading_font : body_font);
        SetTextColor(dc, i == 0 ? static_cast<COLORREF>(heading) : RGB(230, 230, 230));
        RECT line{box.left, y, box.right, y + sizes[i].cy};
        DrawTextW(dc, lines[i].c_str(), static_cast<int>(lines[i].size()), &line,
                  DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        y += sizes[i].cy;
    }
    // GDI must finish drawing before the bits are read directly.
    GdiFlush();
    // GDI leaves the spare byte of the pixels it drew at 0: opaque again.
    auto *pixels = static_cast<gdi::Pixel *>(bits);
    for (size_t i = 0; i < static_cast<size_t>(frame.right) * frame.bottom; ++i) {
        pixels[i] |= 0xFF000000u;
    }
    pdc->copy_block(0, 0, frame.right, frame.bottom, scratch, 0, 0);
    // The scratch surface lets go of the view before the bitmap under it is deleted.
    scratch.select(old_view);
    DeleteObject(heading_font);
    DeleteObject(body_font);
    // The bitmap leaves the DC before both are deleted, since GDI does not delete an object still
    // selected.
    SelectObject(dc, old_bitmap);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

namespace {

// TRUE for WM_INITDIALOG lets the system place the focus. OK and Cancel end the dialog with their
// own id. Every other message returns FALSE for default handling.
INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

// Modal: returns once the box closes. The template is looked up in the module holding this code.
void ShowAboutBox(activex::Window parent) {
    DialogBoxParamW(ThisModule(), MAKEINTRESOURCEW(IDD_ABOUTBOX_QDR615), parent, AboutProc, 0);
}
