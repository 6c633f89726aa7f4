/*
 * Implements the main menu, the tab order, timers and the top-level form window. Menu items get
 * command ids counting up from kFirstMenuId, and the form's window procedure maps a menu
 * WM_COMMAND back to the item with that id to fire its OnClick. Timers register with their owner
 * form and use their own address as the system timer id, which the form matches on WM_TIMER. Calls
 * given to PostCall wait in the form's queue until its kPostedCall message runs them. The form
 * offers each message to its children's routing first, then handles its own, then falls back to
 * the default procedure.
 */
#include "vcl/win32/controls.h"

#include <algorithm>
#include <utility>

#include "vcl/win32/component.h"

namespace vcl {

// --- Menu -------------------------------------------------------------------------------------

bool TMenuItem::Enabled() const {
    // info is zeroed first, so if the lookup by command id (FALSE) fails, fState stays 0 and the
    // item reads as enabled.
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    GetMenuItemInfoW(menu_, id_, FALSE, &info);
    return (info.fState & MFS_DISABLED) == 0;
}

void TMenuItem::SetEnabled(bool enabled) {
    // A greyed item has bits of MFS_DISABLED set, so Enabled() reads it as disabled.
    EnableMenuItem(menu_, id_, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

TMainMenu::TMainMenu() : handle_(CreateMenu()) {}

// attached_ is set once TForm::MainMenu gives the menu to its window; from then on the window
// destroys it, and destroying it here too would destroy it twice.
TMainMenu::~TMainMenu() {
    // A menu set to a window goes with the window.
    if (!attached_)
        DestroyMenu(handle_);
}

TMenu *TMainMenu::AddMenu(const char *caption) {
    HMENU popup = CreatePopupMenu();
    AppendMenuW(handle_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
                win32::to_utf16(caption).c_str());
    menus_.push_back(std::make_unique<TMenu>(popup, this));
    return menus_.back().get();
}

TMenuItem *TMainMenu::AddItem(TMenu *menu, const char *caption, const TNotifyEvent &onClick) {
    // The id is kFirstMenuId plus the item's position in items_, separators included, so ids are
    // unique within one main menu; the third item added gets kFirstMenuId + 2.
    const UINT id = kFirstMenuId + static_cast<UINT>(items_.size());
    AppendMenuW(menu->Handle(), MF_STRING, id, win32::to_utf16(caption).c_str());
    items_.push_back(std::make_unique<TMenuItem>(menu->Handle(), id, onClick));
    return items_.back().get();
}

TMenuItem *TMainMenu::AddSeparator(TMenu *menu) {
    const UINT id = kFirstMenuId + static_cast<UINT>(items_.size());
    // A separator takes an id too, which keeps later ids equal to kFirstMenuId plus their
    // position; its OnClick is empty.
    AppendMenuW(menu->Handle(), MF_SEPARATOR, id, nullptr);
    items_.push_back(std::make_unique<TMenuItem>(menu->Handle(), id, TNotifyEvent{}));
    return items_.back().get();
}

// A linear search; null when the id is no item's, and HandleMessage then lets the command fall
// through.
TMenuItem *TMainMenu::Find(UINT id) const {
    for (const auto &item : items_)
        if (item->Id() == id)
            return item.get();
    return nullptr;
}

// --- Keyboard focus ---------------------------------------------------------------------------

FocusTarget FocusInside(TControl *control) {
    // The first child in the control's child list; a control without children is its own target.
    HWND inner = GetWindow(control->Handle(), GW_CHILD);
    return inner ? inner : control->Handle();
}

// Dialog navigation walks siblings in z order, so this sets that order: each window is placed
// once, a parent's first placed child goes to the top and each later one right after the one
// placed before it. For order {a, b} under one parent, a goes to the top and b after it.
void SetTabOrder(const std::vector<FocusTarget> &order) {
    std::vector<HWND> placed;
    std::vector<std::pair<HWND, HWND>> lastInParent;  // parent, its last placed child
    auto place = [&](HWND window) {
        if (std::find(placed.begin(), placed.end(), window) != placed.end())
            return;
        placed.push_back(window);
        HWND parent = GetParent(window);
        auto last = std::find_if(lastInParent.begin(), lastInParent.end(),
                                 [&](const auto &entry) { return entry.first == parent; });
        SetWindowPos(window, last == lastInParent.end() ? HWND_TOP : last->second, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
        if (last == lastInParent.end())
            lastInParent.emplace_back(parent, window);
        else
            last->second = window;
    };
    for (HWND window : order) {
        // A radio group keeps its one tab stop at its selected item.
        const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
        const bool radio =
            (style & BS_TYPEMASK) == BS_RADIOBUTTON || (style & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
        if (!radio)
            SetWindowLongPtrW(window, GWL_STYLE, style | WS_TABSTOP);
        // The containers up to the form, outermost first: Tab goes into them.
        std::vector<HWND> chain{window};
        // Walks up while the ancestor is a child window, so it stops below the form;
        // WS_EX_CONTROLPARENT makes Tab descend into each container instead of skipping it.
        for (HWND up = GetParent(window); up && (GetWindowLongPtrW(up, GWL_STYLE) & WS_CHILD);
             up = GetParent(up)) {
            SetWindowLongPtrW(up, GWL_EXSTYLE,
                              GetWindowLongPtrW(up, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
            chain.push_back(up);
        }
        // Outermost first: a container is placed among its siblings where its first listed
        // descendant appears, before its own children are placed.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            place(*it);
    }
}

// --- TTimer -----------------------------------------------------------------------------------

TTimer::TTimer(int intervalMs, TForm *owner) : owner_(owner), interval_(intervalMs) {
    // The form owns the timer through ownedTimers_ and deletes it when the form goes, so a timer
    // is made with new and left to the form.
    owner_->timers_.push_back(this);
    owner_->ownedTimers_.emplace_back(this);
}

TTimer::~TTimer() {
    // Stops the system timer on the form's window, then leaves timers_ so no WM_TIMER can find it.
    SetEnabled(false);
    auto &timers = owner_->timers_;
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // The object's address serves as the id, distinct among live timers; HandleMessage compares it
    // with WM_TIMER's wparam.
    const auto id = reinterpret_cast<UINT_PTR>(this);
    if (enabled)
        SetTimer(owner_->Handle(), id, static_cast<UINT>(interval_), nullptr);
    else
        KillTimer(owner_->Handle(), id);
}

// --- TForm ------------------------------------------------------------------------------------

namespace {
const wchar_t *FormClass() {
    // Registered once, on the first call; null is returned when registration failed.
    static const ATOM atom = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        // Messages sent while the window is being made go to DefWindowProcW, since the constructor
        // installs FormProc only after CreateHandle returns.
        windowClass.lpfnWndProc = DefWindowProcW;  // replaced per window at creation
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
        windowClass.lpszClassName = L"Qdr615Form";
        return RegisterClassExW(&windowClass);
    }();
    return atom ? L"Qdr615Form" : nullptr;
}
}  // namespace

TForm::TForm(const char *name, Border border) : TWinControl(nullptr), name_(name) {
    const DWORD style = border == Border::Single ? WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU |
                                                       WS_MINIMIZEBOX | WS_CLIPCHILDREN
                                                 : WS_POPUP | WS_CLIPCHILDREN;
    CreateHandle(FormClass(), name_, style);
    SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FormProc));
}

TForm::~TForm() {
    // Timers go first, while timers_ and the window still exist, because each timer's destructor
    // kills its system timer on the form's handle and erases itself from timers_.
    ownedTimers_.clear();
}

LRESULT CALLBACK TForm::FormProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Windows that are not forms, or not yet known to FromHandle, get the default handling.
    if (auto *form = dynamic_cast<TForm *>(FromHandle(window)))
        return form->HandleMessage(message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
    LRESULT result = 0;
    if (RouteToChild(message, wparam, lparam, result))
        return result;
    switch (message) {
        case WM_COMMAND:
            // lparam 0 and high word 0 mark a menu command, not a control notification or an
            // accelerator.
            if (lparam == 0 && HIWORD(wparam) == 0 && menu_) {
                if (TMenuItem *item = menu_->Find(LOWORD(wparam))) {
                    Fire(item->OnClick);
                    return 0;
                }
            }
            break;
        case WM_TIMER:
            for (TTimer *timer : timers_)
                if (reinterpret_cast<UINT_PTR>(timer) == wparam) {
                    Fire(timer->OnTimer);
                    return 0;
                }
            break;
        case kPostedCall: {
            // The queue is swapped out before running, so a call that posts another adds it to the
            // fresh queue, run on the next kPostedCall rather than in this loop.
            auto calls = std::exchange(posted_, {});
            for (auto &call : calls)
                call();
            return 0;
        }
        case WM_CLOSE:
            // Closing hides the form without destroying it; Show brings it back.
            Close();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(handle_, message, wparam, lparam);
}

void TForm::Show() {
    // Centred in the work area only on the first show; with a work area 1920 wide and a window 400
    // wide the left edge is 760.
    if (!shownOnce_) {
        shownOnce_ = true;
        RECT place;
        GetWindowRect(handle_, &place);
        const int width = place.right - place.left;
        const int height = place.bottom - place.top;
        RECT work;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        SetWindowPos(handle_, nullptr, work.left + (work.right - work.left - width) / 2,
                     work.top + (work.bottom - work.top - height) / 2, 0, 0,
                     SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // A shown-again form no longer reads as Closed.
    closed_ = false;
    ShowWindow(handle_, SW_SHOW);
    UpdateWindow(handle_);
}

void TForm::Hide() {
    ShowWindow(handle_, SW_HIDE);
}

bool TForm::Visible() const {
    return IsWindowVisible(handle_) != FALSE;
}

void TForm::Close() {
    Hide();
    closed_ = true;
    if (mainForm_)
        PostQuitMessage(0);
}

bool TForm::HandleKeys(MSG &message) {
    // Tab, Shift+Tab and arrows move among the windows that SetTabOrder made tab stops and
    // ordered.
    return IsDialogMessageW(handle_, &message) != 0;
}

void TForm::PostCall(std::function<void()> call) {
    posted_.push_back(std::move(call));
    // One message per call, but the first to arrive runs every queued call, and later ones find
    // the queue empty.
    PostMessageW(handle_, kPostedCall, 0, 0);
}

TMainMenu *TForm::MainMenu() {
    if (!menu_) {
        menu_ = std::make_unique<TMainMenu>();
        SetMenu(handle_, menu_->Handle());
        menu_->attached_ = true;
    }
    return menu_.get();
}

TWinControl *TForm::ClientArea(int width, int height) {
    RECT frame{0, 0, width, height};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_EXSTYLE));
    if (GetMenu(handle_))
        DrawMenuBar(handle_);
    // AdjustWindowRectEx adds borders, caption and a menu bar of one line to the wanted client
    // size.
    AdjustWindowRectEx(&frame, style, GetMenu(handle_) != nullptr, exStyle);
    SetWindowPos(handle_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    // A menu bar that wraps takes more room than one line: grow until the client area fits.
    RECT client;
    GetClientRect(handle_, &client);
    // If the menu bar wrapped, the client area is short by the extra lines; wanting 200 and
    // getting 181, the window grows by 19 pixels, in one pass.
    if (client.bottom < height) {
        GetWindowRect(handle_, &frame);
        SetWindowPos(handle_, nullptr, 0, 0, frame.right - frame.left,
                     frame.bottom - frame.top + height - client.bottom,
                     SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    }
    // The form itself serves as the container of its client area.
    return this;
}

}  // namespace vcl
