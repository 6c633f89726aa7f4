// The program's windows on Windows, read back from the real windows: places and sizes of the main
// window's components, their texts whole in the font the window uses, the connection states on
// the real controls, the speed-button groups, and the splash form's region.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "ScopeForm.h"
#include "vcl/win32/controls.h"
#include "SplashForm.h"
#include "win32/BitmapRegion.h"

namespace qdr615app {
namespace {

// Each test gets a fresh main form, and it is destroyed when the fixture goes, so connection
// changes, shown windows and selected items made in one test never reach the next.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The form is handed a callback that does nothing with the TQdr615Control it receives, so
        // no test depends on what that callback would do.
        form = std::make_unique<TfrmMain>([](TQdr615Control &) {});
    }
    std::unique_ptr<TfrmMain> form;
};

// A component's place in its parent's client area, as the system has it.
RECT PlaceOf(HWND window) {
    // GetWindowRect gives screen coordinates; the RECT is then mapped as its two POINTs into the
    // parent's client area. For example, a window at (100, 200)-(141, 222) whose parent's client
    // origin is at screen (84, 32) becomes (16, 168)-(57, 190), which is 41 by 22.
    RECT place;
    GetWindowRect(window, &place);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT *>(&place), 2);
    return place;
}

// One row of the layout table; a null parent means the form itself is the expected parent window.
struct Expected {
    const char *name;
    vcl::TControl *control;
    vcl::TControl *parent;
    int left, top, width, height;  // width and height -1: sized to its text
};

// The client height is the two stacked panels together: pnlControls 550 plus pnlSettings 35 gives
// 585.
TEST_F(FormTest, ClientAreaCaptionAndBorder) {
    RECT client;
    // A client rectangle always starts at (0, 0), so right and bottom are the width and height.
    GetClientRect(form->Handle(), &client);
    EXPECT_EQ(client.right, 531);
    EXPECT_EQ(client.bottom, 585);
    EXPECT_EQ(form->Caption(), "QDR615 (BETA)");
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(form->Handle(), GWL_STYLE));
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);  // the user cannot resize it
    EXPECT_FALSE(style & (WS_HSCROLL | WS_VSCROLL));
}

TEST_F(FormTest, EveryComponentAtItsPlace) {
    TfrmMain &f = *form;
    const Expected table[] = {
        {"pnlControls", f.pnlControls, nullptr, 0, 0, 531, 550},
        {"Panel1", f.Panel1, f.pnlControls, 0, 1, 529, 273},
        {"axQdr615", f.axQdr615, f.Panel1, 8, 8, 512, 256},
        {"grpTrigger", f.grpTrigger, f.pnlControls, 8, 280, 113, 257},
        {"lblTrigLvl", f.lblTrigLvl, f.grpTrigger, 40, 24, -1, -1},
        {"scTrigLvl", f.scTrigLvl, f.grpTrigger, 16, 24, 16, 137},
        {"cmdTrigSlopeRising", f.cmdTrigSlopeRising, f.grpTrigger, 16, 168, 41, 22},
        {"cmdTrigSlopeFalling", f.cmdTrigSlopeFalling, f.grpTrigger, 56, 168, 41, 22},
        {"cboTrigChan", f.cboTrigChan, f.grpTrigger, 16, 200, 81, 21},
        {"cboTrigMode", f.cboTrigMode, f.grpTrigger, 16, 224, 81, 21},
        {"grpChannel1", f.grpChannel1, f.pnlControls, 128, 280, 129, 257},
        {"lblYPosCh1", f.lblYPosCh1, f.grpChannel1, 40, 24, -1, -1},
        {"scYPosCh1", f.scYPosCh1, f.grpChannel1, 16, 24, 16, 137},
        {"lblYPosCh1Val", f.lblYPosCh1Val, f.grpChannel1, 40, 40, -1, -1},
        {"Shape1", f.Shape1, f.grpChannel1, 104, 24, 9, 9},
        {"spACCh1", f.spACCh1, f.grpChannel1, 80, 90, 33, 22},
        {"spDCCh1", f.spDCCh1, f.grpChannel1, 80, 111, 33, 22},
        {"spGNDCh1", f.spGNDCh1, f.grpChannel1, 80, 139, 33, 22},
        {"lblVDivCh1", f.lblVDivCh1, f.grpChannel1, 16, 184, -1, -1},
        {"scVDivCh1", f.scVDivCh1, f.grpChannel1, 16, 200, 97, 16},
        {"cmdProbeCh1", f.cmdProbeCh1, f.grpChannel1, 16, 224, 25, 22},
        {"grpChannel2", f.grpChannel2, f.pnlControls, 264, 280, 129, 257},
        {"lblYPosCh2", f.lblYPosCh2, f.grpChannel2, 40, 24, -1, -1},
        {"scYPosCh2", f.scYPosCh2, f.grpChannel2, 16, 24, 16, 137},
        {"lblYPosCh2Val", f.lblYPosCh2Val, f.grpChannel2, 40, 40, -1, -1},
        {"Shape2", f.Shape2, f.grpChannel2, 104, 24, 9, 9},
        {"spACCh2", f.spACCh2, f.grpChannel2, 80, 90, 33, 22},
        {"spDCCh2", f.spDCCh2, f.grpChannel2, 80, 111, 33, 22},
        {"spGNDCh2", f.spGNDCh2, f.grpChannel2, 80, 139, 33, 22},
        {"lblVDivCh2", f.lblVDivCh2, f.grpChannel2, 15, 184, -1, -1},
        {"scVDivCh2", f.scVDivCh2, f.grpChannel2, 16, 200, 97, 16},
        {"cmdProbeCh2", f.cmdProbeCh2, f.grpChannel2, 16, 224, 25, 22},
        {"grpChannel", f.grpChannel, f.pnlControls, 400, 320, 121, 89},
        {"grpGeneral", f.grpGeneral, f.pnlControls, 400, 416, 121, 89},
        {"lblTimebase", f.lblTimebase, f.grpGeneral, 16, 24, -1, -1},
        {"scTimebase", f.scTimebase, f.grpGeneral, 16, 40, 89, 16},
        {"chkHold", f.chkHold, f.pnlControls, 472, 280, 49, 17},
        {"chkAutorange", f.chkAutorange, f.pnlControls, 448, 296, 73, 17},
        {"imgLogoSmall", f.imgLogoSmall, f.pnlControls, 401, 509, 119, 27},
        {"pnlSettings", f.pnlSettings, nullptr, 0, 550, 531, 35},
        {"lblPort", f.lblPort, f.pnlSettings, 399, 11, -1, -1},
        {"cboPort", f.cboPort, f.pnlSettings, 456, 8, 65, 21},
    };
    // SCOPED_TRACE puts the row's name on every failure inside this pass of the loop.
    for (const Expected &e : table) {
        SCOPED_TRACE(e.name);
        // ASSERT ends the whole test at the first component without a window, since the checks
        // after it would pass a null handle to the system.
        ASSERT_NE(e.control->Handle(), nullptr);
        EXPECT_EQ(GetParent(e.control->Handle()), e.parent ? e.parent->Handle() : form->Handle());
        const RECT place = PlaceOf(e.control->Handle());
        EXPECT_EQ(place.left, e.left);
        EXPECT_EQ(place.top, e.top);
        // Fixed rows compare the size; rows marked -1 expect the control to be exactly as large as
        // its caption measured in the form's font.
        if (e.width >= 0) {
            EXPECT_EQ(place.right - place.left, e.width);
            EXPECT_EQ(place.bottom - place.top, e.height);
        } else {
            // The caption is converted to UTF-16 before measuring, because the system measures
            // wide text.
            const SIZE text =
                vcl::TextExtent(vcl::FormFont(), win32::to_utf16(e.control->Caption()));
            EXPECT_EQ(place.right - place.left, text.cx);
            EXPECT_EQ(place.bottom - place.top, text.cy);
        }
    }
}

// Right-aligned value labels keep the right edge of their place (70 + 40, 73 + 40, 63 + 42)
// whatever their text.
TEST_F(FormTest, ValueLabelsKeepTheirRightEdge) {
    TfrmMain &f = *form;
    // For each value label: its expected right edge and top, and the text it shows at creation.
    const struct {
        vcl::TLabel *label;
        int right, top;
        const char *initial;
    } cases[] = {{f.lblVDivCh1Val, 110, 219, "1mV/div"},
                 {f.lblVDivCh2Val, 113, 219, "1mV/div"},
                 {f.lblTimebaseValue, 105, 60, "25ns/div"}};
    for (const auto &c : cases) {
        EXPECT_EQ(c.label->Caption(), c.initial);
        // The same label is given texts of different lengths, one of them with bytes outside
        // ASCII; after each, only the left edge may move.
        for (const char *text : {c.initial, "200V/div", "1\xC2\xB5s/div", "0"}) {
            c.label->SetCaption(text);
            const RECT place = PlaceOf(c.label->Handle());
            EXPECT_EQ(place.right, c.right) << text;
            EXPECT_EQ(place.top, c.top) << text;
            // With the right edge fixed, the width equal to the text's width means the left edge
            // moved by the change in text width.
            EXPECT_EQ(place.right - place.left,
                      vcl::TextExtent(vcl::FormFont(), win32::to_utf16(text)).cx)
                << text;
        }
    }
}

// The font the window's components actually use, and every text whole in its rectangle.
TEST_F(FormTest, EveryTextIsShownWhole) {
    // lblPort's font is taken as the reference; every other measured window must report this same
    // font handle.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(form->lblPort->Handle(), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW info{};
    GetObjectW(font, sizeof info, &info);
    // A negative height asks for the character height in pixels rather than the cell height.
    EXPECT_EQ(info.lfHeight, -11);
    EXPECT_EQ(std::wstring(info.lfFaceName), L"MS Shell Dlg");

    const int box = GetSystemMetrics(SM_CXMENUCHECK) + 4;  // a check box's glyph and gap
    // A window to check, a text it has to show, and the width the text may take inside that
    // window.
    struct Text {
        HWND window;
        std::wstring text;
        int room;
    };
    std::vector<Text> texts;
    // The room is the control's width less what its frame or glyph takes; for example
    // cmdTrigSlopeRising is 41 wide, less 4 for its edges, leaving 37 for its caption.
    auto add = [&](vcl::TControl *control, int lessRoom) {
        const RECT place = PlaceOf(control->Handle());
        texts.push_back({control->Handle(), win32::to_utf16(control->Caption()),
                         place.right - place.left - lessRoom});
    };
    TfrmMain &f = *form;
    for (vcl::TControl *button : std::initializer_list<vcl::TControl *>{
             f.cmdTrigSlopeRising, f.cmdTrigSlopeFalling, f.spACCh1, f.spDCCh1, f.spGNDCh1,
             f.cmdProbeCh1, f.spACCh2, f.spDCCh2, f.spGNDCh2, f.cmdProbeCh2})
        add(button, 4);  // the push button's edges
    for (vcl::TControl *check :
         {static_cast<vcl::TControl *>(f.chkHold), static_cast<vcl::TControl *>(f.chkAutorange)})
        add(check, box);
    for (vcl::TControl *group : std::initializer_list<vcl::TControl *>{
             f.grpTrigger, f.grpChannel1, f.grpChannel2, f.grpChannel, f.grpGeneral})
        add(group, 16);  // the caption sits between the frame's corners
    for (vcl::TControl *label : std::initializer_list<vcl::TControl *>{
             f.lblTrigLvl, f.lblYPosCh1, f.lblYPosCh1Val, f.lblVDivCh1, f.lblVDivCh1Val,
             f.lblYPosCh2, f.lblYPosCh2Val, f.lblVDivCh2, f.lblVDivCh2Val, f.lblTimebase,
             f.lblTimebaseValue, f.lblPort})
        add(label, 0);
    // The channel group's items are separate system windows; each is read back for its own text
    // and given the room beside its radio glyph.
    for (int i = 0; i < f.grpChannel->ItemCount(); ++i) {
        HWND item = f.grpChannel->ItemHandle(i);
        std::wstring text(64, L'\0');
        // GetWindowTextW returns the number of characters copied, so the resize trims the unused
        // zeros; texts longer than 63 characters would be cut.
        text.resize(static_cast<std::size_t>(GetWindowTextW(item, text.data(), 64)));
        const RECT place = PlaceOf(item);
        texts.push_back({item, text, place.right - place.left - box});
    }
    // The longest item of each pick-from-list box in its selection field (arrow button off).
    const int arrow = GetSystemMetrics(SM_CXVSCROLL) + 6;
    for (const char *item : {"Channel 1", "Channel 2"})
        texts.push_back({f.cboTrigChan->Handle(), win32::to_utf16(item), 81 - arrow});
    for (const char *item : {"Normal", "Run", "Once"})
        texts.push_back({f.cboTrigMode->Handle(), win32::to_utf16(item), 81 - arrow});
    texts.push_back({f.cboPort->Handle(), L"COM1", 65 - arrow});

    // Every text is measured with the font its own window reports, and must be non-empty and fit
    // its room.
    for (const Text &t : texts) {
        HFONT used = reinterpret_cast<HFONT>(SendMessageW(t.window, WM_GETFONT, 0, 0));
        // ASSERT stops at the first window with a different font, since measurements in another
        // font would not say anything about the form's font.
        ASSERT_EQ(used, font) << "one font throughout";
        const SIZE size = vcl::TextExtent(used, t.text);
        EXPECT_GT(size.cx, 0);
        // The failure message narrows each wide character to one char, enough to name ASCII texts.
        EXPECT_LE(size.cx, t.room) << std::string(t.text.begin(), t.text.end());
    }

    // The menu bar holds its three menus in one row.
    HMENU bar = GetMenu(form->Handle());
    // The bar must hold exactly three menus before their rectangles are compared.
    ASSERT_EQ(GetMenuItemCount(bar), 3);
    RECT first, item;
    ASSERT_TRUE(GetMenuItemRect(form->Handle(), bar, 0, &first));
    // GetMenuItemRect gives screen coordinates; the same top for items 1 and 2 as item 0 means the
    // bar did not wrap onto a second row.
    for (int i = 1; i < 3; ++i) {
        ASSERT_TRUE(GetMenuItemRect(form->Handle(), bar, static_cast<UINT>(i), &item));
        EXPECT_EQ(item.top, first.top) << i;
    }
}

TEST_F(FormTest, ConnectionStatesOnTheRealControls) {
    TfrmMain &f = *form;
    // At creation: setting controls disabled, port box usable, every menu item enabled.
    EXPECT_FALSE(IsWindowEnabled(f.scTimebase->Handle()));
    // Item 0 of the channel group is its own window, so it is checked separately from its group.
    EXPECT_FALSE(IsWindowEnabled(f.grpChannel->ItemHandle(0)));
    EXPECT_TRUE(IsWindowEnabled(f.cboPort->Handle()));
    for (vcl::TMenuItem *item :
         {f.itConnect, f.itDisconnect, f.itRefreshSettings, f.itExit, f.itAbout})
        EXPECT_TRUE(item->Enabled());
    // Connected, disconnected, then connected again, so both directions are checked and the second
    // connect proves re-enabling after a disable.
    const struct { bool connected; } cases[] = {{true}, {false}, {true}};
    for (const auto &c : cases) {
        f.UpdateConnectionState(c.connected);
        EXPECT_EQ(IsWindowEnabled(f.scTimebase->Handle()) != 0, c.connected);
        EXPECT_EQ(IsWindowEnabled(f.spGNDCh2->Handle()) != 0, c.connected);
        EXPECT_EQ(IsWindowEnabled(f.grpChannel->ItemHandle(2)) != 0, c.connected);
        // The scope screen follows the connection like the setting controls.
        EXPECT_EQ(IsWindowEnabled(f.axQdr615->Handle()) != 0, c.connected);
        // The port box is the one control that is usable only while disconnected.
        EXPECT_EQ(IsWindowEnabled(f.cboPort->Handle()) != 0, !c.connected);
        EXPECT_EQ(f.itConnect->Enabled(), !c.connected);
        EXPECT_EQ(f.itDisconnect->Enabled(), c.connected);
        EXPECT_EQ(f.itRefreshSettings->Enabled(), c.connected);
        EXPECT_TRUE(f.itExit->Enabled());
        EXPECT_TRUE(f.itAbout->Enabled());
    }
}

// Asks the button's real window for its check state; only BST_CHECKED counts as down, so an
// indeterminate state reads as up.
bool Checked(vcl::TControl *button) {
    return SendMessageW(button->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Clicks on the real buttons (BM_CLICK, as a mouse click): exclusive groups, the down button of a
// group stays down, a toggling button of its own goes up and down.
TEST_F(FormTest, SpeedButtonGroupsOnTheRealButtons) {
    TfrmMain &f = *form;
    // Connect first, since at creation the setting controls are disabled.
    f.UpdateConnectionState(true);
    EXPECT_TRUE(Checked(f.spACCh1));
    EXPECT_FALSE(Checked(f.spDCCh1));
    const struct {
        vcl::TSpeedButton *clicked;
        bool acDown, dcDown, gndDown;
    } steps[] = {
        {f.spDCCh1, false, true, false},  {f.spDCCh1, false, true, false},
        {f.spACCh1, true, false, false},  {f.spGNDCh1, true, false, true},
        {f.spGNDCh1, true, false, false},
    };
    for (const auto &s : steps) {
        SendMessageW(s.clicked->Handle(), BM_CLICK, 0, 0);
        EXPECT_EQ(Checked(f.spACCh1), s.acDown);
        EXPECT_EQ(Checked(f.spDCCh1), s.dcDown);
        EXPECT_EQ(Checked(f.spGNDCh1), s.gndDown);
        // The object's Down() must agree with what the real window shows after each click.
        EXPECT_EQ(f.spACCh1->Down(), s.acDown);
        EXPECT_EQ(f.spGNDCh1->Down(), s.gndDown);
    }
    // The other channel's group is another group.
    EXPECT_TRUE(Checked(f.spACCh2));
}

// Tab from the keyboard, read back from the real windows: the system's own next tab stop after
// each, as the form's key handling moves the focus, in the layout's order.
TEST_F(FormTest, TabGoesThroughEveryControlInLayoutOrder) {
    TfrmMain &f = *form;
    // Connected, so the setting controls are enabled and the port box is disabled, which decides
    // where Tab goes after scTimebase.
    f.UpdateConnectionState(true);
    // The form is shown because the system's tab search considers only visible, enabled windows.
    f.Show();
    // The expected focus order: each entry is where one Tab from the previous entry must land.
    const std::vector<std::pair<const char *, HWND>> order = {
        {"scope screen", f.axQdr615->Handle()},
        {"scTrigLvl", f.scTrigLvl->Handle()},
        {"cmdTrigSlopeRising", f.cmdTrigSlopeRising->Handle()},
        {"cmdTrigSlopeFalling", f.cmdTrigSlopeFalling->Handle()},
        {"cboTrigChan", f.cboTrigChan->Handle()},
        {"cboTrigMode", f.cboTrigMode->Handle()},
        {"scYPosCh1", f.scYPosCh1->Handle()},
        {"spACCh1", f.spACCh1->Handle()},
        {"spDCCh1", f.spDCCh1->Handle()},
        {"spGNDCh1", f.spGNDCh1->Handle()},
        {"scVDivCh1", f.scVDivCh1->Handle()},
        {"cmdProbeCh1", f.cmdProbeCh1->Handle()},
        {"scYPosCh2", f.scYPosCh2->Handle()},
        {"spACCh2", f.spACCh2->Handle()},
        {"spDCCh2", f.spDCCh2->Handle()},
        {"spGNDCh2", f.spGNDCh2->Handle()},
        {"scVDivCh2", f.scVDivCh2->Handle()},
        {"cmdProbeCh2", f.cmdProbeCh2->Handle()},
        {"chkHold", f.chkHold->Handle()},
        {"chkAutorange", f.chkAutorange->Handle()},
        {"grpChannel (its selected item)", f.grpChannel->ItemHandle(0)},
        {"scTimebase", f.scTimebase->Handle()},
        // The port box is disabled while connected: Tab comes round to the screen.
        {"scope screen again", f.axQdr615->Handle()},
    };
    // Names a focused window for failure messages: its entry in the order, or else its system
    // class.
    auto name = [&](HWND window) {
        for (const auto &[n, w] : order)
            if (w == window)
                return std::string(n);
        wchar_t kind[64];
        GetClassNameW(window, kind, 64);
        return "another window of class " + std::string(kind, kind + std::wcslen(kind));
    };
    // The walk starts on the scope screen; the ASSERT stops the test if focus cannot be placed
    // there.
    SetFocus(order.front().second);
    ASSERT_EQ(GetFocus(), order.front().second);
    for (std::size_t i = 1; i < order.size(); ++i) {
        HWND before = GetFocus();
        // A Tab key as the message loop gets it, through the form's key handling.
        MSG tab{before, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
        // HandleKeys must report the Tab as handled, and the focus must then be on the next entry.
        EXPECT_TRUE(f.HandleKeys(tab));
        EXPECT_EQ(GetFocus(), order[i].second)
            << "expected " << order[i].first << ", focus on " << name(GetFocus());
        // Shift+Tab goes back the same way.
        EXPECT_EQ(GetNextDlgTabItem(f.Handle(), order[i].second, TRUE), before)
            << "back from " << order[i].first;
    }
    // Another item of the channel group, once selected, takes the group's stop.
    f.grpChannel->SetItemIndex(2);
    EXPECT_EQ(GetNextDlgTabItem(f.Handle(), f.chkAutorange->Handle(), FALSE),
              f.grpChannel->ItemHandle(2));
}

// Shown on screen: the shapes in the traces' colours, the group frames drawn. With
// QDR615_FORM_PICTURE set, the window's picture is also written there as a bitmap file.
TEST_F(FormTest, ThePaintedWindow) {
    form->Show();
    MSG message;
    const DWORD start = GetTickCount();
    // Longer when the picture is asked for, so the screen can be taken from outside too.
    const DWORD shown = std::getenv("QDR615_FORM_PICTURE") ? 4000 : 500;
    // Unsigned subtraction of tick counts stays correct across the counter wrapping round.
    while (GetTickCount() - start < shown)
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    RECT client;
    GetClientRect(form->Handle(), &client);
    // The client area is copied from the window's device context into a memory bitmap, and all
    // pixels are then read from that copy.
    HDC screen = GetDC(form->Handle());
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP picture = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(memory, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
    // Reads a pixel at a point given in a control's coordinates, mapped into the form's client
    // area where the copy starts.
    auto at = [&](vcl::TControl *control, int x, int y) {
        POINT point{x, y};
        MapWindowPoints(control->Handle(), form->Handle(), &point, 1);
        return GetPixel(memory, point.x, point.y);
    };
    // Shape1 is filled green and Shape2 red; (4, 4) lies inside each 9 by 9 shape, while (0, 0) is
    // on its outline.
    EXPECT_EQ(at(form->Shape1, 4, 4), RGB(0x00, 0xFF, 0x00));
    EXPECT_EQ(at(form->Shape2, 4, 4), RGB(0xFF, 0x00, 0x00));
    EXPECT_EQ(at(form->Shape1, 0, 0), RGB(0, 0, 0));  // the outline
    // Only when the environment variable names a file is the copied picture written out as a
    // 24-bit bitmap file.
    if (const char *file = std::getenv("QDR615_FORM_PICTURE")) {
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof format.bmiHeader;
        format.bmiHeader.biWidth = client.right;
        // A positive height means rows from bottom to top, the order a bitmap file stores them.
        format.bmiHeader.biHeight = client.bottom;
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 24;
        // Each row is padded to a multiple of four bytes; a width of 531 gives 1593 bytes, rounded
        // up to 1596.
        const int stride = (client.right * 3 + 3) & ~3;
        std::vector<BYTE> bits(static_cast<std::size_t>(stride * client.bottom));
        // The bitmap is taken out of the memory context before GetDIBits reads it, which GetDIBits
        // requires.
        SelectObject(memory, old);
        GetDIBits(memory, picture, 0, static_cast<UINT>(client.bottom), bits.data(), &format,
                  DIB_RGB_COLORS);
        BITMAPFILEHEADER header{};
        header.bfType = 0x4D42;
        // The pixels follow the two headers directly; a 24-bit picture has no colour table.
        header.bfOffBits = sizeof header + sizeof format.bmiHeader;
        header.bfSize = header.bfOffBits + static_cast<DWORD>(bits.size());
        // If the file cannot be opened, nothing is written and the test goes on.
        if (FILE *out = std::fopen(file, "wb")) {
            std::fwrite(&header, sizeof header, 1, out);
            std::fwrite(&format.bmiHeader, sizeof format.bmiHeader, 1, out);
            std::fwrite(bits.data(), 1, bits.size(), out);
            std::fclose(out);
        }
    } else {
        // Either way the original object goes back into the memory context before the bitmap is
        // deleted.
        SelectObject(memory, old);
    }
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(form->Handle(), screen);
}

// The port box's drop-down list as drawn: each note beside its name, in the form's font, while
// the item's text stays the bare name.
TEST_F(FormTest, PortListShowsEachNoteBesideItsName) {
    // The port box's items are replaced here, so the names and notes below are the whole list.
    vcl::TComboBox *box = form->cboPort;
    const std::vector<std::string> names = {"COM1", "COM7", "COM12"};
    // An empty note means that row shows its name alone.
    const std::vector<std::string> notes = {"", "Virtual Port Note", ""};
    box->SetItems(names, notes);
    box->SetText("COM1");
    for (int i = 0; i < 3; ++i) {
        wchar_t text[32] = {};
        // CB_GETLBTEXT returns the item's length; equal to the name's length, it shows the note is
        // not part of the item's text.
        ASSERT_EQ(SendMessageW(box->Handle(), CB_GETLBTEXT, static_cast<WPARAM>(i),
                               reinterpret_cast<LPARAM>(text)),
                  static_cast<LRESULT>(names[static_cast<std::size_t>(i)].size()));
        EXPECT_EQ(win32::to_utf8(text), names[static_cast<std::size_t>(i)]);
    }
    // The drop-down is wide enough for the note.
    const int gap = vcl::TComboBox::NoteGap();
    const int nameWidth = vcl::TextExtent(vcl::FormFont(), L"COM7").cx;
    const int noteWidth = vcl::TextExtent(vcl::FormFont(), L"Virtual Port Note").cx;
    // The list must fit 2 pixels before the name, the name, the gap and the note.
    EXPECT_GE(SendMessageW(box->Handle(), CB_GETDROPPEDWIDTH, 0, 0),
              2 + nameWidth + gap + noteWidth);

    form->Show();
    MSG message;
    // Dispatches every queued message until the given milliseconds have passed, letting the list
    // open and paint.
    auto pump = [&](DWORD ms) {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < ms)
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
    };
    pump(300);
    SendMessageW(box->Handle(), CB_SHOWDROPDOWN, TRUE, 0);
    pump(300);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(box->Handle(), &info));
    ASSERT_TRUE(IsWindowVisible(info.hwndList));
    // The list is forced to repaint now, so the copy below holds its drawn rows.
    RedrawWindow(info.hwndList, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pump(100);

    RECT client;
    GetClientRect(info.hwndList, &client);
    HDC listDc = GetDC(info.hwndList);
    HDC memory = CreateCompatibleDC(listDc);
    HBITMAP picture = CreateCompatibleBitmap(listDc, client.right, client.bottom);
    HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(memory, 0, 0, client.right, client.bottom, listDc, 0, 0, SRCCOPY);
    // Rows are taken to be CB_GETITEMHEIGHT tall from the list's top, and three rows must fit in
    // the list.
    const int rowHeight = static_cast<int>(SendMessageW(box->Handle(), CB_GETITEMHEIGHT, 0, 0));
    ASSERT_GE(client.bottom, 3 * rowHeight);
    // Per row, the columns right of the name and half the gap where anything but the row's
    // background is drawn.
    auto drawnColumns = [&](int row, const wchar_t *name) {
        // The scan starts half a gap after the name, so the name's last pixels are not counted.
        const int noteStart = 2 + vcl::TextExtent(vcl::FormFont(), name).cx + gap / 2;
        const int middle = row * rowHeight + rowHeight / 2;
        // The background is read at the row's rightmost pixel on its middle line.
        const COLORREF background = GetPixel(memory, client.right - 1, middle);
        int first = -1, last = -1;
        // For each column, the row's first and last pixel lines are skipped and one differing
        // pixel marks the column as drawn; the break leaves only the inner loop, so every column
        // is tried. The pair is (-1, -1) when nothing is drawn.
        for (int x = noteStart; x < client.right; ++x)
            for (int y = row * rowHeight + 1; y < (row + 1) * rowHeight - 1; ++y)
                if (GetPixel(memory, x, y) != background) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return std::pair<int, int>(first, last);
    };
    // Row 1 holds COM7, the one item with a note.
    const auto [first, last] = drawnColumns(1, L"COM7");
    // The note starts one gap after the name and is as wide as its text in the form's font.
    EXPECT_NEAR(first, 2 + nameWidth + gap, 2);
    EXPECT_NEAR(last - first + 1, noteWidth, 3);
    EXPECT_EQ(drawnColumns(2, L"COM12").first, -1) << "a row without a note shows its name alone";
    SendMessageW(box->Handle(), CB_SHOWDROPDOWN, FALSE, 0);
    SelectObject(memory, old);
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(info.hwndList, listDc);
    // Opening and closing the list leaves the selected text at COM1.
    EXPECT_EQ(box->Text(), "COM1");
}

// --- Splash -------------------------------------------------------------------------------------

// A 24-bit picture of `width` x rows, every pixel grey except the given (x, y, colour) ones.
HBITMAP Picture(int width, int height, const std::vector<std::tuple<int, int, COLORREF>> &pixels) {
    // A negative height makes the section top-down, so row y starts at byte y times the stride.
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 24;
    void *bits = nullptr;
    // CreateDIBSection returns the pixel memory through bits, which is written directly below.
    HBITMAP bitmap = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    const int stride = (width * 3 + 3) & ~3;
    auto *bytes = static_cast<BYTE *>(bits);
    // Every byte is set to 0x80, padding included, so every pixel is the same grey.
    for (int i = 0; i < stride * height; ++i)
        bytes[i] = 0x80;
    for (const auto &[x, y, colour] : pixels) {
        // Pixels are stored blue, green, red; in a 5-wide picture the stride is 16, so (3, 0)
        // starts at byte 9 and (0, 1) at byte 16.
        BYTE *p = bytes + y * stride + 3 * x;
        p[0] = GetBValue(colour);
        p[1] = GetGValue(colour);
        p[2] = GetRValue(colour);
    }
    return bitmap;
}

// The region as the set of pixels inside it, row by row ('#' inside, '.' cut out).
std::vector<std::string> Pixels(HRGN region, int width, int height) {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x)
            row += PtInRegion(region, x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Only pixels exactly in the key colour are cut out, whether alone, in runs, at either edge or
// across a whole row; a colour one step away is kept.
TEST(SplashRegion, KeyColourRunsAreCutOut) {
    const COLORREF key = RGB(255, 0, 255);
    const struct {
        const char *name;
        std::vector<std::tuple<int, int, COLORREF>> pixels;
        std::vector<std::string> expected;
    } cases[] = {
        {"no key colour", {}, {"#####", "#####"}},
        {"run to the right edge", {{3, 0, key}, {4, 0, key}}, {"###..", "#####"}},
        {"run from the left edge", {{0, 1, key}, {1, 1, key}}, {"#####", "..###"}},
        {"two runs in a row", {{0, 0, key}, {2, 0, key}, {3, 0, key}}, {".#..#", "#####"}},
        {"whole row",
         {{0, 1, key}, {1, 1, key}, {2, 1, key}, {3, 1, key}, {4, 1, key}},
         {"#####", "....."}},
        {"near magenta is kept",
         {{0, 0, RGB(254, 0, 255)}, {1, 0, RGB(255, 1, 255)}, {2, 0, RGB(255, 0, 254)}},
         {"#####", "#####"}},
    };
    for (const auto &c : cases) {
        // Each case uses a fresh 5 by 2 picture; the region and bitmap are deleted before the next
        // one.
        HBITMAP bitmap = Picture(5, 2, c.pixels);
        HRGN region = BitmapToRegion(bitmap);
        EXPECT_EQ(Pixels(region, 5, 2), c.expected) << c.name;
        DeleteObject(region);
        DeleteObject(bitmap);
    }
}

TEST(SplashRegion, TheFormTakesThePictureSizeAndItsRegion) {
    TSplashScreen splash;
    // The size, region and place are read after ShowSplash.
    splash.ShowSplash();
    RECT window;
    GetWindowRect(splash.Handle(), &window);
    EXPECT_EQ(window.right - window.left, 355);
    EXPECT_EQ(window.bottom - window.top, 139);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(splash.Handle(), GWL_STYLE));
    // Without a caption or sizing frame, the window's rectangle is the picture's size.
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME));
    // The window's region is the picture's outline, and the picture does cut something out.
    HRGN shown = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(splash.Handle(), shown), ERROR);
    // The region is computed again from the form's own picture and must be the same set of pixels.
    HRGN expected = BitmapToRegion(splash.imgSplash->Picture());
    EXPECT_TRUE(EqualRgn(shown, expected));
    HRGN whole = CreateRectRgn(0, 0, 355, 139);
    EXPECT_FALSE(EqualRgn(shown, whole));
    EXPECT_TRUE(PtInRegion(shown, 177, 70));  // the middle is shown
    DeleteObject(whole);
    DeleteObject(expected);
    DeleteObject(shown);
    // Centred on the work area.
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The window's centre, left plus 177, must be within one pixel of the work area's centre.
    EXPECT_NEAR(window.left + 355 / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR(window.top + 139 / 2, (work.top + work.bottom) / 2, 1);
}

// --- The program without its control ------------------------------------------------------------

struct FoundBox {
    DWORD process;
    HWND box = nullptr;
};

// Called for each top-level window; returning FALSE stops the enumeration at the first visible
// window of the process whose class is the system's dialog class, the class a message box uses.
BOOL CALLBACK FindMessageBox(HWND window, LPARAM found) {
    auto *f = reinterpret_cast<FoundBox *>(found);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[16];
    GetClassNameW(window, name, 16);
    if (process == f->process && std::wstring(name) == L"#32770" && IsWindowVisible(window)) {
        f->box = window;
        return FALSE;
    }
    return TRUE;
}

// Appends each child window's text and a newline, an empty line for a child without text;
// EnumChildWindows calls it for every descendant of the box.
BOOL CALLBACK CollectTexts(HWND window, LPARAM texts) {
    wchar_t text[1024];
    const int length = GetWindowTextW(window, text, 1024);
    reinterpret_cast<std::wstring *>(texts)
        ->append(text, static_cast<std::size_t>(length))
        .append(L"\n");
    return TRUE;
}

// Keeps everything up to and including the last backslash; C:\a\b.exe gives C:\a\, and a path
// without one gives an empty string, because npos plus one wraps to 0.
std::wstring Folder(const std::wstring &path) {
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

// The folder of the running test program, where the program, the control and the library are
// expected.
std::wstring ThisFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return Folder(path);
}

// Runs a program to its end; its exit status.
DWORD RunToEnd(std::wstring commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return 0xFFFFFFFF;
    WaitForSingleObject(process.hProcess, 60000);
    DWORD status = 0xFFFFFFFF;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}

// The program, the control and the device library copied into a folder of their own, the
// control registered from there; `withoutLibrary` then takes the device library away. Undone
// when it goes.
class CopiedProgram {
public:
    explicit CopiedProgram(bool withoutLibrary) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id in the folder name keeps test runs at the same time in separate folders.
        folder_ = std::wstring(temp) + L"qdr615-form-test-" +
                  std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(folder_.c_str(), nullptr);
        for (const wchar_t *file : {L"Qdr615.exe", L"Qdr615Control.ocx", L"qdr615core.dll"})
            copied_ &=
                CopyFileW((ThisFolder() + file).c_str(), (folder_ + file).c_str(), FALSE) != 0;
        // Registration runs before the library is removed, so it happens with all three files in
        // place.
        registered_ = RunToEnd(L"regsvr32.exe /s \"" + folder_ + L"Qdr615Control.ocx\"") == 0;
        if (withoutLibrary)
            copied_ &= DeleteFileW((folder_ + L"qdr615core.dll").c_str()) != 0;
    }
    // The library is put back first so that unregistering can load the control; the folder can
    // only be removed once its files are gone.
    ~CopiedProgram() {
        // The control unregisters itself only when it can load.
        CopyFileW((ThisFolder() + L"qdr615core.dll").c_str(), (folder_ + L"qdr615core.dll").c_str(),
                  FALSE);
        RunToEnd(L"regsvr32.exe /s /u \"" + folder_ + L"Qdr615Control.ocx\"");
        for (const wchar_t *file : {L"Qdr615.exe", L"Qdr615Control.ocx", L"qdr615core.dll"})
            DeleteFileW((folder_ + file).c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    // Usable only when every copy and deletion succeeded and regsvr32 ended with status 0.
    bool Ready() const { return copied_ && registered_; }
    std::wstring Program() const { return folder_ + L"Qdr615.exe"; }

private:
    std::wstring folder_;
    bool copied_ = true;
    bool registered_ = false;
};

// The program that cannot make its control shows the start-failure box with the reason and the
// remedy, and ends with a non-zero status once it is closed. The prefix of the test run has no
// control registered.
TEST(Program, WithoutItsControlShowsTheStartFailure) {
    const struct {
        const char *name;
        bool copied;  // run from a copy whose control is registered, without the device library
        const wchar_t *reason;
        const wchar_t *remedy;
    } cases[] = {
        {"control not registered", false, L"The scope control is not registered",
         L"regsvr32 /n /i:user Qdr615Control.ocx"},
        {"device library missing", true,
         L"cannot be loaded: the device library qdr615core.dll it needs is missing.",
         L"Put qdr615core.dll beside Qdr615Control.ocx, or install the program again."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CopiedProgram> copy;
        // By default the program beside the test runs, where no control is registered.
        std::wstring program = ThisFolder() + L"Qdr615.exe";
        if (c.copied) {
            copy = std::make_unique<CopiedProgram>(true);
            ASSERT_TRUE(copy->Ready());
            program = copy->Program();
        }
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // The program is given as the application name with no command line, so no writable buffer
        // is needed.
        ASSERT_TRUE(CreateProcessW(program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &process))
            << GetLastError();
        FoundBox found{process.dwProcessId};
        const DWORD started = GetTickCount();
        // Polls every 200 ms for up to 60 seconds until the program's box appears.
        while (!found.box && GetTickCount() - started < 60000) {
            Sleep(200);
            EnumWindows(FindMessageBox, reinterpret_cast<LPARAM>(&found));
        }
        std::wstring caption(64, L'\0'), texts;
        if (found.box) {
            caption.resize(static_cast<std::size_t>(GetWindowTextW(found.box, caption.data(), 64)));
            EnumChildWindows(found.box, CollectTexts, reinterpret_cast<LPARAM>(&texts));
            // The box's caption and texts are read first, then IDOK is posted, as pressing OK
            // would, without waiting for the box to handle it.
            PostMessageW(found.box, WM_COMMAND, IDOK, 0);
        }
        // A program that has not ended after 30 seconds is ended with status 99, which the status
        // check then reports.
        const DWORD ended = WaitForSingleObject(process.hProcess, 30000);
        if (ended != WAIT_OBJECT_0)
            TerminateProcess(process.hProcess, 99);
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        // The assertions come after the handles are closed, so a failing ASSERT cannot leave them
        // open.
        ASSERT_NE(found.box, nullptr) << "no message box";
        EXPECT_EQ(caption, L"Qdr615");
        EXPECT_NE(texts.find(c.reason), std::wstring::npos)
            << std::string(texts.begin(), texts.end());
        EXPECT_NE(texts.find(c.remedy), std::wstring::npos);
        EXPECT_EQ(ended, WAIT_OBJECT_0);
        // After the box is closed the program must end by itself with status 1.
        EXPECT_EQ(status, 1u);
    }
}

}  // namespace
}  // namespace qdr615app
