// The component layer on Windows: each component is a real Windows control (scroll bar, button,
// combo box, group box, static) or a window of our own class (form, panel), placed in pixels in
// its parent's client area, in the system's dialog font. A container owns its components: they
// go with it. Everything runs on the thread that made the form.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/notify_event.h"
#include "vcl/text.h"
#include "win32/text.h"

namespace vcl {

enum class Orientation { Horizontal, Vertical };
inline constexpr Orientation Horizontal = Orientation::Horizontal;
inline constexpr Orientation Vertical = Orientation::Vertical;

using Color = COLORREF;
inline Color RGBColor(int red, int green, int blue) {
    return RGB(red, green, blue);
}

// The font every component of a form uses: the system's dialog font at 8 points (-11 pixels).
HFONT FormFont();
// The width and height of `text` in `font`, as the system draws it.
SIZE TextExtent(HFONT font, const std::wstring &text);

class TWinControl;
class TForm;

// A window with a place in its parent's client area.
class TControl {
public:
    virtual ~TControl();
    TControl(const TControl &) = delete;
    TControl &operator=(const TControl &) = delete;

    HWND Handle() const { return handle_; }
    TWinControl *Parent() const { return parent_; }
    // The component of a window made by this layer; null for any other window.
    static TControl *FromHandle(HWND window);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    void SetBounds(int left, int top, int width, int height);
    void SetPlace(int left, int top);
    RECT Bounds() const;  // in the parent's client coordinates
    String Caption() const;
    void SetCaptionText(const String &caption);

    // A notification the component's window sent its parent (WM_COMMAND, WM_HSCROLL, WM_VSCROLL,
    // WM_DRAWITEM); true when handled.
    virtual bool Notified(UINT message, WPARAM wparam, LPARAM lparam);

protected:
    explicit TControl(TWinControl *parent);
    void CreateHandle(const wchar_t *windowClass, const String &text, DWORD style,
                      DWORD exStyle = 0);
    void AttachHandle(HWND window);
    virtual void UpdateEnabled();
    bool EffectivelyEnabled() const;

    HWND handle_ = nullptr;
    TWinControl *parent_;
    bool enabled_ = true;

    friend class TWinControl;
};

// A component that holds others and passes their notifications on to them.
class TWinControl : public TControl {
public:
    ~TWinControl() override;
    void Adopt(TControl *child);
    const std::vector<std::unique_ptr<TControl>> &Children() const { return children_; }

    // Routes a child's notification to the child; the window procedures of containers call it.
    static bool RouteToChild(UINT message, WPARAM wparam, LPARAM lparam, LRESULT &result);

protected:
    explicit TWinControl(TWinControl *parent) : TControl(parent) {}
    void UpdateEnabled() override;
    // Makes the window of a system class a container: its children's notifications reach them.
    void SubclassAsContainer();

private:
    static LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                          UINT_PTR id, DWORD_PTR data);
    std::vector<std::unique_ptr<TControl>> children_;
};

// Our own window class for containers: forms, panels, the control's site.
const wchar_t *ContainerClass();

class TPanel : public TWinControl {
public:
    enum class Bevel { None, LoweredInner };
    TPanel(Bevel bevel, TWinControl *parent);
    Bevel PanelBevel() const { return bevel_; }

private:
    Bevel bevel_;
};

class TGroupBox : public TWinControl {
public:
    TGroupBox(const String &caption, TWinControl *parent);
};

class TLabel : public TControl {
public:
    TLabel(const String &caption, TWinControl *parent);
    void SetCaption(const String &caption);
    void SetAutoSize(bool autoSize);
    void SetRightAligned(bool right);
    bool AutoSize() const { return autoSize_; }

private:
    void FitToCaption();
    bool autoSize_ = true;
    bool rightAligned_ = false;
};

class TScrollBar : public TControl {
public:
    TScrollBar(Orientation kind, TWinControl *parent);
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    int LargeChange() const { return largeChange_; }
    int SmallChange() const { return smallChange_; }
    // A position outside [Min, Max] is brought to the nearer end; OnChange fires when it moves.
    void SetPosition(int position);
    void SetRange(int min, int max);
    void SetLargeChange(int step) { largeChange_ = step; }
    void SetSmallChange(int step) { smallChange_ = step; }
    bool Notified(UINT message, WPARAM wparam, LPARAM lparam) override;

    TNotifyEvent OnChange;

private:
    void Apply();
    Orientation kind_;
    int min_ = 0, max_ = 100, position_ = 0, largeChange_ = 1, smallChange_ = 1;
};

// A push button that can stay down (a push-like check box of the system's button class).
class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TWinControl *parent);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool allow) { allowAllUp_ = allow; }
    bool Down() const { return down_; }
    // From code: never fires OnClick.
    void SetDown(bool down);
    // A click as the user's: the group rule, then OnClick.
    void Click();
    bool Notified(UINT message, WPARAM wparam, LPARAM lparam) override;

    TNotifyEvent OnClick;

private:
    void ReleaseGroupSiblings();
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    bool down_ = false;
};

class TComboBox : public TControl {
public:
    enum class Style { DropDownList, DropDown };
    TComboBox(Style style, TWinControl *parent);
    // The drop-down list is made as wide as its widest item, however narrow the box.
    void SetItems(const StringList &items);
    // Items with a note each (notes[i] for items[i]). The editable box's drop-down list shows
    // each note after its item, a gap of NoteGap() pixels between; the item's text stays the bare
    // item.
    void SetItems(const StringList &items, const StringList &notes);
    static int NoteGap();
    String ItemNote(int index) const;
    int ItemCount() const;
    int ItemIndex() const;
    // An index with no item leaves the box with no selection. Silent.
    void SetItemIndex(long long index);
    String Text() const;
    void SetText(const String &text);
    // The height of the closed box follows the bounds given.
    void SetBoundsOfBox(int left, int top, int width, int height);
    bool Notified(UINT message, WPARAM wparam, LPARAM lparam) override;

    TNotifyEvent OnChange;

private:
    void FitDropDownToItems();
    void DrawItem(const DRAWITEMSTRUCT &item) const;
    Style style_;
    StringList notes_;
};

// A check box with its caption left of the box; OnClick fires whenever Checked changes.
class TCheckBox : public TControl {
public:
    TCheckBox(const String &caption, TWinControl *parent);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    bool Notified(UINT message, WPARAM wparam, LPARAM lparam) override;

    TNotifyEvent OnClick;

private:
    bool checked_ = false;
};

// A group box with one radio button per item spread evenly below the caption; OnClick fires
// whenever ItemIndex changes.
class TRadioGroup : public TWinControl {
public:
    TRadioGroup(const String &caption, TWinControl *parent);
    void SetItems(const StringList &items);
    int ItemCount() const { return static_cast<int>(buttons_.size()); }
    int ItemIndex() const { return index_; }
    void SetItemIndex(long long index);
    void ClickItem(int index);
    HWND ItemHandle(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }
    // Tab stops at the selected item only (the first when none is).
    void UpdateTabStop();
    void Arrange();
    bool NotifiedByItem(HWND item);

    TNotifyEvent OnClick;

protected:
    void UpdateEnabled() override;

private:
    std::vector<HWND> buttons_;
    int index_ = -1;
};

// A filled rectangle with a one-pixel black outline.
class TShape : public TControl {
public:
    TShape(Color brush, TWinControl *parent);
    Color Brush() const { return brush_; }
    bool Notified(UINT message, WPARAM wparam, LPARAM lparam) override;

private:
    Color brush_;
};

// A picture drawn at its natural size from the top-left corner; OnClick on a click on it.
class TImage : public TControl {
public:
    explicit TImage(TWinControl *parent);
    ~TImage() override;
    HBITMAP Picture() const { return picture_; }
    // Takes the bitmap; with autoSize the component takes its size.
    void SetPicture(HBITMAP picture, bool autoSize);
    bool Notified(UINT message, WPARAM wparam, LPARAM lparam) override;

    TNotifyEvent OnClick;

private:
    HBITMAP picture_ = nullptr;
};

// A bitmap resource of the program by name; null when there is none.
HBITMAP ProgramPicture(const char *name);

// The main menu and its parts. Items are commands of the form's window.
class TMenuItem {
public:
    TMenuItem(HMENU menu, UINT id, TNotifyEvent onClick) : menu_(menu), id_(id), OnClick(onClick) {}
    UINT Id() const { return id_; }
    HMENU Menu() const { return menu_; }
    bool Enabled() const;
    void SetEnabled(bool enabled);

private:
    HMENU menu_;
    UINT id_;

public:
    TNotifyEvent OnClick;
};

class TMainMenu;

class TMenu {
public:
    TMenu(HMENU handle, TMainMenu *owner) : handle_(handle), owner_(owner) {}
    HMENU Handle() const { return handle_; }
    TMainMenu *Owner() const { return owner_; }

private:
    HMENU handle_;
    TMainMenu *owner_;
};

class TMainMenu {
public:
    TMainMenu();
    ~TMainMenu();
    TMainMenu(const TMainMenu &) = delete;
    TMainMenu &operator=(const TMainMenu &) = delete;
    HMENU Handle() const { return handle_; }
    TMenu *AddMenu(const char *caption);
    TMenuItem *AddItem(TMenu *menu, const char *caption, const TNotifyEvent &onClick);
    TMenuItem *AddSeparator(TMenu *menu);
    TMenuItem *Find(UINT id) const;

private:
    HMENU handle_;
    bool attached_ = false;
    std::vector<std::unique_ptr<TMenu>> menus_;
    std::vector<std::unique_ptr<TMenuItem>> items_;
    friend class TForm;
};

class TTimer {
public:
    TTimer(int intervalMs, TForm *owner);
    ~TTimer();
    TTimer(const TTimer &) = delete;
    TTimer &operator=(const TTimer &) = delete;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    TNotifyEvent OnTimer;

private:
    TForm *owner_;
    int interval_;
    bool enabled_ = false;
};

// A top-level window: with a caption, fixed single border, system menu and minimise box, or
// without any border; background the button face colour; centred on the screen when first shown.
class TForm : public TWinControl {
public:
    enum class Border { Single, None };
    explicit TForm(const char *name, Border border = Border::Single);
    ~TForm() override;

    const std::string &Name() const { return name_; }
    void SetCaption(const String &caption) { SetCaptionText(caption); }
    void Show();
    void Hide();
    bool Visible() const;
    // Ends the program's message loop when this is its main form; hides the form.
    void Close();
    // The form's keyboard handling of a message from the thread's queue (Tab, Shift+Tab, arrows
    // in a group); true when handled, then it is not to be dispatched again.
    bool HandleKeys(MSG &message);
    void PostCall(std::function<void()> call);
    TMainMenu *MainMenu();
    // Sizes the window so its client area is `width` x `height` below its menu bar.
    TWinControl *ClientArea(int width, int height);
    // Closing this form quits the thread's message loop.
    void SetMainForm(bool main) { mainForm_ = main; }
    bool Closed() const { return closed_; }

private:
    static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

    std::string name_;
    bool shownOnce_ = false;
    bool mainForm_ = false;
    bool closed_ = false;
    std::unique_ptr<TMainMenu> menu_;
    std::vector<std::function<void()>> posted_;
    std::vector<TTimer *> timers_;
    std::vector<std::unique_ptr<TTimer>> ownedTimers_;
    friend class TTimer;
};

// A top-level window without border, centred on the screen when first shown.
class TBorderlessForm : public TForm {
public:
    explicit TBorderlessForm(const char *name) : TForm(name, Border::None) {}
};

// The free functions through which the form's shared code places, captions and wires them.
inline void SetBounds(TControl *control, int left, int top, int width, int height) {
    control->SetBounds(left, top, width, height);
}
void SetBounds(TComboBox *box, int left, int top, int width, int height);
inline void SetPlace(TControl *control, int left, int top) {
    control->SetPlace(left, top);
}
inline void SetEnabled(TControl *control, bool enabled) {
    control->SetEnabled(enabled);
}
inline void SetEnabled(TMenuItem *item, bool enabled) {
    item->SetEnabled(enabled);
}
inline bool Enabled(const TMenuItem *item) {
    return item->Enabled();
}
inline void SetCaption(TControl *control, const String &caption) {
    control->SetCaptionText(caption);
}
inline TMenu *AddMenu(TMainMenu *menu, const char *caption) {
    return menu->AddMenu(caption);
}
inline TMenuItem *AddItem(TMenu *menu, const char *caption, const TNotifyEvent &onClick) {
    return menu->Owner()->AddItem(menu, caption, onClick);
}
inline TMenuItem *AddSeparator(TMenu *menu) {
    return menu->Owner()->AddSeparator(menu);
}

// Keyboard focus: what Tab stops at. A control with a window of its own inside (the scope
// control's) takes the focus there.
using FocusTarget = HWND;
inline FocusTarget FocusOf(TControl *control) {
    return control->Handle();
}
inline FocusTarget FocusOf(TRadioGroup *group, int item) {
    return group->ItemHandle(item);
}
FocusTarget FocusInside(TControl *control);
// Tab goes through `order` in turn, Shift+Tab back: each a tab stop, placed in this order among
// its siblings, its containers entered by Tab (their order too follows `order`).
void SetTabOrder(const std::vector<FocusTarget> &order);
// On Windows the focused window shows its focus itself: no frame is drawn around it.
inline void SetFocusFrame(TPanel *, TControl *) {}

}  // namespace vcl
