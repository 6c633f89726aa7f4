// An outside Automation client of Qdr615Control.ocx, as hosts use it: made by
// its ProgID, members called by name, SettingsChanged sunk through a
// connection point, the thread's messages pumped as a host's would be.
//   ocx_client.exe script PORT         connect, set the timebase, wait for the
//                                      scope's confirmation and sample frames
//   ocx_client.exe embed PORT FILE.bmp  the same inside the system's ATL host
//                                      window (AtlAxWin), left on screen a
//                                      until FILE.bmp.shot appears (the
//                                      screenshot is taken); IViewObject2::Draw
//                                      into a 512 x 256 bitmap written to FILE.bmp
//                                      after Hold (the last frame stays drawn)
//   ocx_client.exe module PORT OCX      unload test, persistence, property
//                                      page, advise sinks, 200 cycles
// Prints what it saw, one fact a line; exit 1 on the first thing missing.
#include <windows.h>

#include <ocidl.h>
#include <ole2.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ocx_client_support.h"
#include "ocx_module_checks.h"

using namespace ocx_client;

namespace {

bool Drive(IDispatch *ctl, const wchar_t *port) {
    IConnectionPointContainer *container = nullptr;
    IConnectionPoint *point = nullptr;
    IProvideClassInfo2 *class_info = nullptr;
    IID events{};
    if (FAILED(
            ctl->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void **>(&class_info))) ||
        FAILED(class_info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events))) {
        std::printf("no default source interface\n");
        return false;
    }
    class_info->Release();
    static Sink sink(events);
    DWORD cookie = 0;
    if (FAILED(ctl->QueryInterface(IID_IConnectionPointContainer,
                                   reinterpret_cast<void **>(&container))) ||
        FAILED(container->FindConnectionPoint(events, &point)) ||
        FAILED(point->Advise(&sink, &cookie))) {
        std::printf("no connection point for the events\n");
        return false;
    }
    container->Release();

    VARIANT arg;
    VariantInit(&arg);
    V_VT(&arg) = VT_BSTR;
    V_BSTR(&arg) = SysAllocString(port);
    Call(ctl, L"ComPort", DISPATCH_PROPERTYPUT, &arg, nullptr);
    VariantClear(&arg);
    VARIANT result;
    VariantInit(&result);
    Call(ctl, L"Connect", DISPATCH_METHOD, nullptr, &result);
    VariantChangeType(&result, &result, 0, VT_I4);
    std::printf("Connect %ld\n", V_I4(&result));
    if (V_I4(&result) == 0)
        return false;
    Call(ctl, L"RequestSettings", DISPATCH_METHOD, nullptr, nullptr);
    const bool settings = PumpUntil([] { return g_settings_changed > 0; });
    std::printf("SettingsChanged after RequestSettings: %d\n", g_settings_changed);
    const long before = GetLong(ctl, L"Timebase");
    const long wanted = before == 5 ? 6 : 5;
    V_VT(&arg) = VT_I4;
    V_I4(&arg) = wanted;
    Call(ctl, L"Timebase", DISPATCH_PROPERTYPUT, &arg, nullptr);
    const bool confirmed = PumpUntil([&] { return GetLong(ctl, L"Timebase") == wanted; });
    std::printf("Timebase %ld -> %ld confirmed by the scope: %ld\n", before, wanted,
                GetLong(ctl, L"Timebase"));
    // The first sample frame may come after the confirmation: the count is
    // taken once frames arrive, then it must grow.
    const bool arriving = PumpUntil([&] { return GetLong(ctl, L"SampleFrames") > 0; });
    const long frames = GetLong(ctl, L"SampleFrames");
    const bool growing = PumpUntil([&] { return GetLong(ctl, L"SampleFrames") > frames; });
    std::printf("SampleFrames %ld, then %ld\n", frames, GetLong(ctl, L"SampleFrames"));
    point->Unadvise(cookie);
    point->Release();
    return settings && confirmed && arriving && growing;
}

// Hold on: the scope sends no further sample frame, so the picture drawn
// next is of the last frame it sent (which the test draws on Linux too).
bool Hold(IDispatch *ctl) {
    VARIANT on;
    VariantInit(&on);
    V_VT(&on) = VT_BOOL;
    V_BOOL(&on) = VARIANT_TRUE;
    Call(ctl, L"Hold", DISPATCH_PROPERTYPUT, &on, nullptr);
    const bool held = PumpUntil([&] { return GetLong(ctl, L"Hold") != 0; });
    // A frame on its way when the scope held arrives whole: the count then
    // stays put for 800 ms, however slowly the machine runs.
    long count = GetLong(ctl, L"SampleFrames");
    ULONGLONG still_since = GetTickCount64();
    const ULONGLONG end = still_since + 30000;
    while (GetTickCount64() - still_since < 800 && GetTickCount64() < end) {
        Pump(50);
        const long now = GetLong(ctl, L"SampleFrames");
        if (now != count) {
            count = now;
            still_since = GetTickCount64();
        }
    }
    std::printf("Hold confirmed by the scope: %s\n", held ? "yes" : "no");
    return held;
}

bool WriteBmp(const char *path, const std::vector<DWORD> &pixels, int width, int height) {
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = -height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    const DWORD bytes = static_cast<DWORD>(pixels.size() * 4);
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + bytes;
    FILE *out = std::fopen(path, "wb");
    if (out == nullptr)
        return false;
    std::fwrite(&file, sizeof(file), 1, out);
    std::fwrite(&info, sizeof(info), 1, out);
    std::fwrite(pixels.data(), 4, pixels.size(), out);
    return std::fclose(out) == 0;
}

bool DrawInto(IUnknown *control, const char *path) {
    IViewObject2 *view = nullptr;
    if (FAILED(control->QueryInterface(IID_IViewObject2, reinterpret_cast<void **>(&view)))) {
        std::printf("no IViewObject2\n");
        return false;
    }
    const int width = 512, height = 256;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECTL bounds{0, 0, width, height};
    const HRESULT hr = view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds,
                                  nullptr, nullptr, 0);
    GdiFlush();
    std::vector<DWORD> pixels(static_cast<const DWORD *>(bits),
                              static_cast<const DWORD *>(bits) + width * height);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    view->Release();
    int green = 0, red = 0;
    for (DWORD p : pixels) {
        green += (p & 0xFFFFFF) == 0x00FF00;
        red += (p & 0xFFFFFF) == 0xFF0000;
    }
    std::printf("Draw 0x%08lx: %d green and %d red pixels\n", static_cast<unsigned long>(hr), green,
                red);
    return SUCCEEDED(hr) && WriteBmp(path, pixels, width, height) && green > 0 && red > 0;
}

}  // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ocx_client script|embed|module PORT [FILE.bmp|OCX]\n");
        return 2;
    }
    const std::wstring mode = argv[1];
    OleInitialize(nullptr);
    bool ok = false;
    if (mode == L"script") {
        CLSID clsid{};
        IDispatch *ctl = nullptr;
        if (FAILED(CLSIDFromProgID(L"QDR615CONTROL.Qdr615Ctrl.1", &clsid)) ||
            FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                    reinterpret_cast<void **>(&ctl)))) {
            std::printf("not created by its ProgID\n");
        } else {
            ok = Drive(ctl, argv[2]);
            Call(ctl, L"Disconnect", DISPATCH_METHOD, nullptr, nullptr);
            ctl->Release();
        }
    } else if (mode == L"module" && argc >= 4) {
        ok = RunModuleChecks(argv[2], argv[3]);
    } else if (mode == L"embed" && argc >= 4) {
        HMODULE atl = LoadLibraryW(L"atl.dll");
        auto init = reinterpret_cast<BOOL(WINAPI *)()>(
            reinterpret_cast<void *>(GetProcAddress(atl, "AtlAxWinInit")));
        auto get = reinterpret_cast<HRESULT(WINAPI *)(HWND, IUnknown **)>(
            reinterpret_cast<void *>(GetProcAddress(atl, "AtlAxGetControl")));
        if (init == nullptr || get == nullptr || !init()) {
            std::printf("no AtlAxWin in the system's atl.dll\n");
        } else {
            HWND frame = CreateWindowExW(0, L"STATIC", L"Qdr615 control in AtlAxWin",
                                         WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 560, 320, nullptr,
                                         nullptr, nullptr, nullptr);
            HWND host = CreateWindowExW(0, L"AtlAxWin", L"QDR615CONTROL.Qdr615Ctrl.1",
                                        WS_CHILD | WS_VISIBLE, 10, 10, 512, 256, frame, nullptr,
                                        nullptr, nullptr);
            IUnknown *control = nullptr;
            IDispatch *ctl = nullptr;
            if (host == nullptr || FAILED(get(host, &control)) ||
                FAILED(control->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&ctl)))) {
                std::printf("AtlAxWin made no control\n");
            } else {
                HWND inner = GetWindow(host, GW_CHILD);
                std::printf("embedded: the control's window is %s the host's child\n",
                            inner != nullptr && IsWindowVisible(inner) ? "a visible" : "not");
                std::string bmp;
                for (const wchar_t *c = argv[3]; *c; ++c)
                    bmp += static_cast<char>(*c);
                ok = Drive(ctl, argv[2]) && inner != nullptr && Hold(ctl) &&
                     DrawInto(control, bmp.c_str());
                std::printf("READY\n");
                std::fflush(stdout);
                // On screen until the screenshot is taken (FILE.bmp.shot appears).
                const std::string shot = bmp + ".shot";
                PumpUntil(
                    [&] { return GetFileAttributesA(shot.c_str()) != INVALID_FILE_ATTRIBUTES; },
                    120000);
                Call(ctl, L"Disconnect", DISPATCH_METHOD, nullptr, nullptr);
                ctl->Release();
                control->Release();
            }
            DestroyWindow(frame);
        }
    }
    std::printf(ok ? "all seen\n" : "something missing\n");
    std::fflush(stdout);
    OleUninitialize();
    return ok ? 0 : 1;
}
