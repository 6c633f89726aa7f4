// What the main window's shared code relies on of each component, as concepts; each platform's
// components are checked against them when the window is compiled, so a member the window
// uses cannot exist on one platform only.
#pragma once

#include <concepts>

namespace vcl::contract {

// Each requires expression only has to compile: the const object checks that the getters work
// through a const reference, the plain one that the setters exist and accept an int.
template <class T>
concept ScrollBar = requires(T &bar, const T &cbar, int value) {
    { cbar.Min() } -> std::convertible_to<int>;
    { cbar.Max() } -> std::convertible_to<int>;
    { cbar.Position() } -> std::convertible_to<int>;
    bar.SetPosition(value);
    bar.SetRange(value, value);
    bar.SetLargeChange(value);
    // Assigning an empty TNotifyEvent checks that the handler is a public member assignable from a
    // std::function.
    bar.OnChange = TNotifyEvent{};
};

template <class T>
concept SpeedButton = requires(T &button, const T &cbutton, bool flag, int value) {
    { cbutton.Down() } -> std::convertible_to<bool>;
    button.SetDown(flag);
    button.SetGroupIndex(value);
    button.SetAllowAllUp(flag);
    button.OnClick = TNotifyEvent{};
};

template <class T>
concept ComboBox = requires(T &box, const T &cbox, const String &text, const StringList &items) {
    { cbox.ItemIndex() } -> std::convertible_to<int>;
    // Must accept a long long argument, the type ItemIndexOf and TComboBox::SetItemIndex take.
    box.SetItemIndex(0LL);
    box.SetItems(items);
    box.SetItems(items, items);  // with a note for each item
    { cbox.ItemNote(0) } -> std::convertible_to<String>;
    { cbox.Text() } -> std::convertible_to<String>;
    box.SetText(text);
    box.OnChange = TNotifyEvent{};
};

template <class T>
concept Label = requires(T &label, const T &clabel, const String &text, bool flag) {
    { clabel.Caption() } -> std::convertible_to<String>;
    label.SetCaption(text);
    label.SetAutoSize(flag);
    label.SetRightAligned(flag);
};

template <class T>
concept CheckBox = requires(T &box, const T &cbox, bool flag) {
    { cbox.Checked() } -> std::convertible_to<bool>;
    box.SetChecked(flag);
    box.OnClick = TNotifyEvent{};
};

template <class T>
concept RadioGroup = requires(T &group, const T &cgroup, const StringList &items) {
    { cgroup.ItemIndex() } -> std::convertible_to<int>;
    // The radio group's selection takes a long long index too, like the combo box's.
    group.SetItemIndex(0LL);
    group.SetItems(items);
    group.OnClick = TNotifyEvent{};
};

template <class T>
concept Timer = requires(T &timer, const T &ctimer, bool flag) {
    { ctimer.Enabled() } -> std::convertible_to<bool>;
    timer.SetEnabled(flag);
    timer.OnTimer = TNotifyEvent{};
};

template <class T>
concept Form = requires(T &form) {
    form.Close();
    // PostCall must accept a lambda taking no arguments.
    form.PostCall([] {});
    { form.MainMenu() } -> std::convertible_to<TMainMenu *>;
};

// A missing or mismatched member stops compilation at the matching assert, naming the component
// and the concept it fails.
static_assert(ScrollBar<TScrollBar>);
static_assert(SpeedButton<TSpeedButton>);
static_assert(ComboBox<TComboBox>);
static_assert(Label<TLabel>);
static_assert(CheckBox<TCheckBox>);
static_assert(RadioGroup<TRadioGroup>);
static_assert(Timer<TTimer>);
static_assert(Form<TForm>);

}  // namespace vcl::contract
