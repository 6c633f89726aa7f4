// Reads and drives a running Qdr615.exe from outside through its real windows, for a test
// script that opens the menus with the keyboard (xdotool): menus of another process cannot be
// read here. Each step prints what it saw; status 0 only when the window did what was asked.
// Usage: program_driver port NAME        picks NAME in the port box (its item, else typed)
//        program_driver unable NAME      waits for the Unable to connect box, presses OK, checks
//                                        the window is still disconnected with NAME in the box
//        program_driver connected        waits for the connected state; prints the control's
//                                        place on the screen
//        program_driver timebase         one step right on the timebase bar; waits for the
//                                        scope's echo in the bar and its label
//        program_driver mode-on-screen   selects another trigger mode on the screen alone
//                                        (nothing is written); prints "scope mode N"
//        program_driver mode-shown N     waits until the trigger mode box shows item N
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "ScopeLabels.h"
#include "vcl/win32/controls.h"

namespace {

constexpr DWORD kWaitMs = 30000;

HWND g_main = nullptr;

template <typename Done>
bool WaitFor(Done done, DWORD ms = kWaitMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms)
            return false;
        Sleep(100);
    }
    return true;
}

std::wstring TextOf(HWND window) {
    std::wstring text(512, L'\0');
    // WM_GETTEXT, not GetWindowText: the latter reads nothing from another process's controls.
    const LRESULT length =
        SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string Narrow(const std::wstring &text) {
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64];
    const int length = GetClassNameW(window, name, 64);
    std::wstring upper(name, static_cast<std::size_t>(length));
    for (wchar_t &c : upper)
        c = static_cast<wchar_t>(std::towupper(c));
    return upper;
}

std::vector<HWND> Descendants(HWND root) {
    std::vector<HWND> found;
    EnumChildWindows(
        root,
        [](HWND window, LPARAM list) {
            reinterpret_cast<std::vector<HWND> *>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The group box captioned `caption` and the children of `kind` in it.
std::vector<HWND> InGroup(const wchar_t *caption, const wchar_t *kind) {
    std::vector<HWND> found;
    for (HWND window : Descendants(g_main))
        if (ClassOf(window) == L"BUTTON" && TextOf(window) == caption)
            for (HWND child : Descendants(window))
                if (ClassOf(child) == kind)
                    found.push_back(child);
    return found;
}

HWND PortBox() {
    for (HWND window : Descendants(g_main))
        if (ClassOf(window) == L"COMBOBOX" &&
            (GetWindowLongPtrW(window, GWL_STYLE) & 3) == CBS_DROPDOWN)
            return window;
    return nullptr;
}

HWND TimebaseBar() {
    const std::vector<HWND> bars = InGroup(L"General", L"SCROLLBAR");
    return bars.size() == 1 ? bars[0] : nullptr;
}

HWND TimebaseLabelWindow() {
    for (HWND label : InGroup(L"General", L"STATIC"))
        if (TextOf(label).ends_with(L"/div"))
            return label;
    return nullptr;
}

HWND TriggerModeBox() {
    for (HWND box : InGroup(L"Trigger", L"COMBOBOX"))
        if (SendMessageW(box, CB_GETCOUNT, 0, 0) == 3)
            return box;
    return nullptr;
}

// The scope control's window: the one 512 x 256 pixels.
HWND ControlWindow() {
    for (HWND window : Descendants(g_main)) {
        RECT client;
        GetClientRect(window, &client);
        if (client.right == 512 && client.bottom == 256)
            return window;
    }
    return nullptr;
}

bool Connected() {
    HWND bar = TimebaseBar();
    HWND port = PortBox();
    return bar && port && IsWindowEnabled(bar) && !IsWindowEnabled(port);
}

struct Box {
    DWORD process;
    HWND box = nullptr;
};

HWND FindBox() {
    Box found{0};
    GetWindowThreadProcessId(g_main, &found.process);
    EnumWindows(
        [](HWND window, LPARAM data) {
            auto *f = reinterpret_cast<Box *>(data);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == f->process && ClassOf(window) == L"#32770" && IsWindowVisible(window)) {
                f->box = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.box;
}

// Picks `port` in the port box: its item when the box lists it, else typed in.
bool PickPort(const wchar_t *port) {
    HWND box = PortBox();
    if (!box)
        return false;
    const LRESULT index = SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(port));
    if (index != CB_ERR) {
        SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        std::printf("port %s picked from the list (item %d)\n", Narrow(port).c_str(),
                    static_cast<int>(index));
    } else {
        SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(port));
        std::printf("port %s typed in (not listed)\n", Narrow(port).c_str());
    }
    return TextOf(box) == port;
}

int Unable(const wchar_t *port) {
    HWND box = nullptr;
    if (!WaitFor([&] { return (box = FindBox()) != nullptr; })) {
        std::printf("no message box\n");
        return 1;
    }
    std::wstring texts;
    for (HWND child : Descendants(box))
        texts += TextOf(child) + L"\n";
    std::printf("box '%s':\n%s", Narrow(TextOf(box)).c_str(), Narrow(texts).c_str());
    const bool words =
        TextOf(box) == L"Error" && texts.find(L"Unable to connect") != std::wstring::npos;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    WaitFor([&] { return !IsWindow(box); }, 5000);
    const bool unchanged = !Connected() && IsWindowEnabled(PortBox()) && TextOf(PortBox()) == port;
    std::printf("after the box: %s\n",
                unchanged ? "still disconnected, port box as typed" : "changed");
    return words && unchanged ? 0 : 1;
}

int AwaitConnected() {
    if (!WaitFor(Connected)) {
        std::printf("not connected%s\n", FindBox() ? " (a message box is shown)" : "");
        return 1;
    }
    HWND control = ControlWindow();
    if (!control || !IsWindowVisible(control)) {
        std::printf("the scope control's window is not shown\n");
        return 1;
    }
    RECT place;
    GetWindowRect(control, &place);
    std::printf("connected\ncontrol %ld %ld %ld %ld\n", place.left, place.top,
                place.right - place.left, place.bottom - place.top);
    return 0;
}

int Timebase() {
    HWND bar = TimebaseBar(), label = TimebaseLabelWindow();
    if (!bar || !label || !Connected())
        return 1;
    const auto shows = [&](int step) {
        return GetScrollPos(bar, SB_CTL) == step &&
               TextOf(label) ==
                   win32::to_utf16(qdr615app::TimebaseLabel(static_cast<std::uint32_t>(step)));
    };
    // The settings the scope reported on connecting are shown first.
    const int before = GetScrollPos(bar, SB_CTL);
    if (!WaitFor([&] { return shows(before); })) {
        std::printf("label '%s' at step %d\n", Narrow(TextOf(label)).c_str(), before);
        return 1;
    }
    // The label changes only through the scope's echo: the bar's handler writes the property
    // alone.
    PostMessageW(GetParent(bar), WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0),
                 reinterpret_cast<LPARAM>(bar));
    const bool shown = WaitFor([&] { return shows(before + 1); });
    std::printf("timebase %d -> %d, label '%s'\n", before, GetScrollPos(bar, SB_CTL),
                Narrow(TextOf(label)).c_str());
    return shown ? 0 : 1;
}

int ModeOnScreen() {
    HWND box = TriggerModeBox();
    if (!box || !Connected())
        return 1;
    const LRESULT scope = SendMessageW(box, CB_GETCURSEL, 0, 0);
    if (scope == CB_ERR) {
        std::printf("trigger mode shows no item\n");
        return 1;
    }
    // A selection set by message tells the window nothing.
    const LRESULT other = (scope + 1) % 3;
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(other), 0);
    std::printf("scope mode %d\nshown %d\n", static_cast<int>(scope),
                static_cast<int>(SendMessageW(box, CB_GETCURSEL, 0, 0)));
    return SendMessageW(box, CB_GETCURSEL, 0, 0) == other ? 0 : 1;
}

int ModeShown(int item) {
    HWND box = TriggerModeBox();
    if (!box)
        return 1;
    const bool shown = WaitFor([&] { return SendMessageW(box, CB_GETCURSEL, 0, 0) == item; });
    std::printf("trigger mode box shows %d\n",
                static_cast<int>(SendMessageW(box, CB_GETCURSEL, 0, 0)));
    return shown ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t **argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc < 2)
        return 2;
    const std::wstring step = argv[1];
    if (!WaitFor([] { return (g_main = FindWindowW(nullptr, L"QDR615 (BETA)")) != nullptr; },
                 60000) ||
        !WaitFor([] { return IsWindowVisible(g_main) != 0; })) {
        std::printf("no main window\n");
        return 1;
    }
    if (step == L"port" && argc == 3)
        return PickPort(argv[2]) ? 0 : 1;
    if (step == L"unable" && argc == 3)
        return Unable(argv[2]);
    if (step == L"connected")
        return AwaitConnected();
    if (step == L"timebase")
        return Timebase();
    if (step == L"mode-on-screen")
        return ModeOnScreen();
    if (step == L"mode-shown" && argc == 3)
        return ModeShown(_wtoi(argv[2]));
    return 2;
}
