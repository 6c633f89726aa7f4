// The speed buttons' group rule, on the real widgets of the platform the test is built for (the
// toolkit's on Linux, the system's buttons under Wine): one group down at most, a click on the
// down button keeps it down unless all may be up, no group no staying down, code is silent.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "speed_button_shown.h"
#include "vcl/vcl.h"

namespace vcl {
namespace {

class SpeedButtonTest : public ::testing::Test {
protected:
    SpeedButtonTest() {
        for (int i = 0; i < 3; ++i)
            grouped.push_back(Make(1, false));
        other = Make(2, false);
        toggle = Make(3, true);
        plain = Make(0, false);
    }

    TSpeedButton *Make(int group, bool allowAllUp) {
        auto *button = new TSpeedButton(parent);
        // A place of its own: a click reaches only a button with room under the pointer.
        SetBounds(button, 30 * made++, 0, 25, 20);
        button->SetGroupIndex(group);
        button->SetAllowAllUp(allowAllUp);
        button->OnClick = [this, button] { clicks.push_back({button, button->Down()}); };
        return button;
    }

    // Each as the component has it; the widget must show the same.
    std::vector<bool> GroupDown() const {
        std::vector<bool> down;
        for (TSpeedButton *button : grouped) {
            EXPECT_EQ(ShownDown(button), button->Down());
            down.push_back(button->Down());
        }
        return down;
    }

    TForm form{"SpeedButtonTest"};
    TWinControl *parent = form.ClientArea(200, 100);
    int made = 0;
    std::vector<TSpeedButton *> grouped;
    TSpeedButton *other, *toggle, *plain;
    std::vector<std::pair<TSpeedButton *, bool>> clicks;  // button, Down as the handler saw it
};

TEST_F(SpeedButtonTest, GroupIsExclusiveAndClickingTheDownButtonKeepsItDown) {
    other->SetDown(true);
    struct Step {
        int clicked;
        std::vector<bool> down;
    };
    const Step steps[] = {{1, {false, true, false}},
                          {1, {false, true, false}},  // again: stays down
                          {0, {true, false, false}},
                          {2, {false, false, true}}};
    for (const Step &step : steps) {
        clicks.clear();
        ClickShown(grouped[step.clicked]);
        EXPECT_EQ(GroupDown(), step.down);
        ASSERT_EQ(clicks.size(), 1u);  // every click fires, also on the down button
        EXPECT_EQ(clicks[0].first, grouped[step.clicked]);
        EXPECT_TRUE(clicks[0].second);  // the handler sees the new state
        EXPECT_TRUE(other->Down());     // another group is untouched
    }
}

TEST_F(SpeedButtonTest, AllowAllUpButtonTogglesAndReportsItsNewState) {
    for (bool expected : {true, false, true}) {
        clicks.clear();
        ClickShown(toggle);
        EXPECT_EQ(toggle->Down(), expected);
        EXPECT_EQ(ShownDown(toggle), expected);
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0].second, expected);
    }
}

TEST_F(SpeedButtonTest, SettingDownFromCodeIsSilentAndStillExclusive) {
    grouped[0]->SetDown(true);
    grouped[2]->SetDown(true);
    EXPECT_EQ(GroupDown(), (std::vector<bool>{false, false, true}));
    toggle->SetDown(true);
    EXPECT_TRUE(ShownDown(toggle));
    toggle->SetDown(false);
    EXPECT_FALSE(ShownDown(toggle));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(SpeedButtonTest, ButtonOutsideAGroupNeverStaysDown) {
    ClickShown(plain);
    plain->SetDown(true);
    EXPECT_FALSE(plain->Down());
    EXPECT_FALSE(ShownDown(plain));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_FALSE(clicks[0].second);
}

}  // namespace
}  // namespace vcl
