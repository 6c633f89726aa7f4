// The form toolkit behaviours the binding relies on.
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <vector>

#include "vcl/check_box.h"
#include "vcl/combo_box.h"
#include "vcl/label.h"
#include "vcl/panel.h"
#include "vcl/radio_group.h"
#include "vcl/scroll_bar.h"
#include "test_support/qt_application.h"

namespace vcl {
namespace {

// Each case starts from a fresh bar at 10 in 0..20 with large change 5, performs one action and
// counts OnChange calls: an arrow gives 11 or 9, a page 15, 99 is clamped to 20, and the range
// 12..30 moves 10 up to 12, while unchanged positions fire nothing.
TEST(ScrollBar, ChangeFiresForEveryNewPosition) {
    struct Case {
        const char *name;
        std::function<void(TScrollBar &)> act;
        int position;
        int changes;
    };
    using QA = QAbstractSlider;
    const Case cases[] = {
        {"arrow", [](TScrollBar &b) { b.triggerAction(QA::SliderSingleStepAdd); }, 11, 1},
        {"arrow back", [](TScrollBar &b) { b.triggerAction(QA::SliderSingleStepSub); }, 9, 1},
        {"page", [](TScrollBar &b) { b.triggerAction(QA::SliderPageStepAdd); }, 15, 1},
        {"set", [](TScrollBar &b) { b.SetPosition(3); }, 3, 1},
        {"set same", [](TScrollBar &b) { b.SetPosition(10); }, 10, 0},
        {"set past the end", [](TScrollBar &b) { b.SetPosition(99); }, 20, 1},
        {"range moves it", [](TScrollBar &b) { b.SetRange(12, 30); }, 12, 1},
        {"range keeps it", [](TScrollBar &b) { b.SetRange(0, 30); }, 10, 0},
        {"arrow at the end",
         [](TScrollBar &b) {
             // Shrinking to 0..10 keeps 10 without an event, and the arrow at the maximum cannot
             // move, so the case expects no change at all.
             b.SetRange(0, 10);
             b.triggerAction(QA::SliderSingleStepAdd);
         },
         10, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TScrollBar bar(Qt::Vertical, nullptr);
        bar.SetRange(0, 20);
        // Large change 5 is what takes the page case from 10 to 15.
        bar.SetLargeChange(5);
        bar.SetPosition(10);
        int changes = 0;
        // Attached after the setup so that the setup's own moves are not counted.
        bar.OnChange = [&] { ++changes; };
        c.act(bar);
        EXPECT_EQ(bar.Position(), c.position);
        EXPECT_EQ(changes, c.changes);
    }
}

TEST(CheckBox, ClickFiresForClicksAndForChangesFromCode) {
    TCheckBox box("Hold", nullptr);
    std::vector<bool> seen;
    box.OnClick = [&] { seen.push_back(box.Checked()); };
    // The click checks the box and fires with true; SetChecked(true) then changes nothing, and
    // SetChecked(false) fires with false.
    box.click();
    box.SetChecked(true);  // no change, no event
    box.SetChecked(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(CheckBox, CaptionIsLeftOfTheBox) {
    TCheckBox box("Autorange", nullptr);
    box.resize(73, 17);
    box.show();
    QStyleOptionButton option;
    option.initFrom(&box);
    // Both rects come from the style for the same option, so the test compares where the style
    // lays out the indicator and the caption.
    const QRect indicator =
        box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    const QRect caption = box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box);
    EXPECT_GT(indicator.left(), caption.left());
}

TEST(ComboBox, ItemIndexOutsideTheItemsMeansNoSelectionAndCodeIsSilent) {
    TComboBox box(TComboBox::Style::DropDownList, nullptr);
    box.SetItems({"Normal", "Run", "Once"});
    int changes = 0;
    box.OnChange = [&] { ++changes; };
    // Pairs of index set and ItemIndex read back: 0 to 2 select that item, while 3, -1 and -7 all
    // read back as -1, no selection.
    const std::pair<long long, int> cases[] = {{1, 1}, {3, -1}, {2, 2}, {-1, -1}, {-7, -1}, {0, 0}};
    for (const auto &[index, expected] : cases) {
        box.SetItemIndex(index);
        EXPECT_EQ(box.ItemIndex(), expected) << index;
    }
    // None of the settings from code fired OnChange; only the activated signal, which a user's
    // choice emits, does.
    EXPECT_EQ(changes, 0);
    emit box.activated(1);
    EXPECT_EQ(changes, 1);
}

TEST(RadioGroup, SelectionFiresClickAndOutOfRangeClearsIt) {
    TRadioGroup group("Channel", nullptr);
    group.SetItems({"Channel 1", "Channel 2", "Both channels"});
    std::vector<int> seen;
    group.OnClick = [&] { seen.push_back(group.ItemIndex()); };
    // Set from code, this still fires with 1; the second ClickItem(2) fires nothing, and clearing
    // with 3 fires nothing either, so seen holds no -1.
    group.SetItemIndex(1);
    group.ClickItem(2);
    group.ClickItem(2);  // already selected: no change
    group.SetItemIndex(3);
    EXPECT_EQ(group.ItemIndex(), -1);
    group.SetItemIndex(0);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
}

TEST(Panel, DisablingItDisablesEverythingInside) {
    TPanel panel(TPanel::Bevel::LoweredInner, nullptr);
    // Children are owned by their Qt parents; the scroll bar sits two levels down, inside the
    // inner panel, to show that disabling reaches nested children.
    auto *inner = new TPanel(TPanel::Bevel::None, &panel);
    auto *bar = new TScrollBar(Qt::Horizontal, inner);
    auto *box = new TCheckBox("Hold", &panel);
    panel.setEnabled(false);
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_FALSE(box->isEnabled());
    panel.setEnabled(true);
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_TRUE(box->isEnabled());
}

TEST(Label, AutoSizeFitsTheCaptionAndRightAlignedKeepsItsRightEdge) {
    QWidget parent;
    TLabel left("1mV/div", &parent);
    left.move(10, 5);
    TLabel right("1mV/div", &parent);
    // Auto size is off while the geometry is set, so the 40 by 13 box at x 70 is kept; its right
    // edge is 70 + 40 - 1 = 109, as QRect::right counts the last pixel.
    right.SetAutoSize(false);
    right.setGeometry(70, 219, 40, 13);
    right.SetRightAligned(true);
    right.SetAutoSize(true);
    const int rightEdge = 109;
    EXPECT_EQ(right.geometry().right(), rightEdge);

    for (const char *caption : {"200V/div", "1V/div", "0.25V/div"}) {
        SCOPED_TRACE(caption);
        // Each new caption resizes both labels to the text width: the left one keeps its left edge
        // at 10, the right-aligned one keeps its right edge at 109.
        left.SetCaption(caption);
        right.SetCaption(caption);
        const int textWidth = left.fontMetrics().horizontalAdvance(caption);
        EXPECT_EQ(left.geometry().left(), 10);
        EXPECT_EQ(left.width(), textWidth);
        EXPECT_EQ(right.geometry().right(), rightEdge);
        EXPECT_EQ(right.width(), textWidth);
    }
}

}  // namespace
}  // namespace vcl
