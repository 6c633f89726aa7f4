// From the scope control to the window: what a refresh shows for each reported value, and that
// it never writes anything back.
#include <gtest/gtest.h>

#include "ScopeLabels.h"
#include "form_fixture.h"

namespace qdr615app::test {
namespace {

using RefreshTest = FormTest;

// The micro sign, built from its code point so that the expected captions for microsecond timebase
// steps below are spelt with exactly that one character.
const QString kMicro = QString(QChar(0x00B5));

// Each case reports lower limit, upper limit and level, and expects the trigger bar to span the
// smaller to the larger limit at position min + max − level, with the level first clamped into
// that span. For example, 60..200 with level 100 gives 260 − 100 = 160, level 250 is clamped to
// 200 and gives 60, and limits reported as 200..60 give the same 60..200 bar.
TEST_F(RefreshTest, TriggerLevelBarTakesReportedLimitsAndIsInverted) {
    struct Case {
        int lower, upper, level;
        int min, max, position;
    };
    const Case cases[] = {
        {60, 200, 100, 60, 200, 160},  // the documented example
        {60, 200, 200, 60, 200, 60},   // highest level at the top
        {60, 200, 60, 60, 200, 200},   // lowest level at the bottom
        {0, 255, 0, 0, 255, 255},       {0, 255, 255, 0, 255, 0},
        {100, 100, 100, 100, 100, 100},  // a range of one position
        {60, 200, 250, 60, 200, 60},     // level above the range: nearer end
        {60, 200, 10, 60, 200, 200},     // level below the range: nearer end
        {200, 60, 100, 60, 200, 160},    // limits the wrong way round span the same range
    };
    // The fixture's typical report fills every value the refresh reads, so that only the three
    // trigger values change from case to case.
    ReportTypicalSettings(*scope);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower << ".." << c.upper << " level " << c.level);
        // The limits and the level are reported as single bytes, so every case keeps them within
        // 0..255.
        scope->SetUI1(dispid::TriggerLLimit, static_cast<std::uint8_t>(c.lower));
        scope->SetUI1(dispid::TriggerULimit, static_cast<std::uint8_t>(c.upper));
        scope->SetUI1(dispid::TriggerLevel, static_cast<std::uint8_t>(c.level));
        // One refresh per case, so each case starts from the bar state that the case before it
        // left.
        form->UpdateControls();
        EXPECT_EQ(form->scTrigLvl->Min(), c.min);
        EXPECT_EQ(form->scTrigLvl->Max(), c.max);
        EXPECT_EQ(form->scTrigLvl->Position(), c.position);
    }
}

// The bar holds 50..255 from the window's creation, and the first refresh must replace that range
// with the reported one.
TEST_F(RefreshTest, FirstRefreshReplacesTheInitialTriggerRange) {
    EXPECT_EQ(form->scTrigLvl->Min(), 50);
    EXPECT_EQ(form->scTrigLvl->Max(), 255);
    ReportTypicalSettings(*scope);
    form->UpdateControls();
    EXPECT_EQ(form->scTrigLvl->Min(), 60);
    EXPECT_EQ(form->scTrigLvl->Max(), 200);
}

// A lower limit above the upper one must not end the refresh early: the ground button and the
// timebase, read after the trigger values, still have to come through. Timebase index 34 is the
// last labelled step, "1h/div".
TEST_F(RefreshTest, ReversedTriggerLimitsDoNotStopTheRestOfTheRefresh) {
    ReportTypicalSettings(*scope);
    scope->SetUI1(dispid::TriggerLLimit, 250);
    scope->SetUI1(dispid::TriggerULimit, 10);
    scope->SetBool(dispid::GroundCh1, true);  // the last step of the refresh
    scope->SetUI4(dispid::Timebase, 34);
    form->UpdateControls();
    EXPECT_TRUE(form->spGNDCh1->Down());
    EXPECT_EQ(form->lblTimebaseValue->Caption(), "1h/div");
}

// The Y bars run inverted, position = 255 − value (128 gives 127), while each label shows the
// reported value itself. Channel 2 is fed the mirrored value, so the two channels never share a
// number in one pass.
TEST_F(RefreshTest, YPositionBarsAreInvertedAndLabelsShowTheValue) {
    struct Case {
        int value, position;
        const char *label;
    };
    const Case cases[] = {{255, 0, "255"}, {0, 255, "0"}, {128, 127, "128"}, {7, 248, "7"}};
    ReportTypicalSettings(*scope);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        scope->SetUI1(dispid::YPosCh1, static_cast<std::uint8_t>(c.value));
        scope->SetUI1(dispid::YPosCh2, static_cast<std::uint8_t>(255 - c.value));
        form->UpdateControls();
        EXPECT_EQ(form->scYPosCh1->Position(), c.position);
        EXPECT_EQ(form->lblYPosCh1Val->Caption(), c.label);
        EXPECT_EQ(form->scYPosCh2->Position(), 255 - c.position);
        EXPECT_EQ(form->lblYPosCh2Val->Caption(), QString::number(255 - c.value));
    }
}

// A probe factor of 10 selects the table in which index 5 reads "5V/div" and presses the probe
// button. A factor of 1 selects the one in which it reads "0.5V/div" and releases the button. Any
// other factor (2, 0) shows the first table and leaves the button as it was. An index past the
// table shows "#" and the number, and the bar stops at 13.
TEST_F(RefreshTest, VoltsPerDivisionFollowTheProbeOfEachChannel) {
    struct Case {
        std::uint32_t probe, index;
        QString label;
        bool downBefore, downAfter;
        int barPosition;
    };
    const Case cases[] = {
        {10, 5, "5V/div", false, true, 5},
        {1, 5, "0.5V/div", true, false, 5},
        {2, 5, "5V/div", false, false, 5},  // unknown factor: x10 table, button untouched
        {2, 5, "5V/div", true, true, 5},
        {0, 13, "10mV/div", true, true, 13},
        {1, 0, "20V/div", false, false, 0},
        {1, 14, "#14", false, false, 13},  // no label for the step; the bar stops at its end
        {10, 255, "#255", true, true, 13},
    };
    ReportTypicalSettings(*scope);
    struct Channel {
        int vdivId;
        std::uint32_t chan;
        vcl::TLabel *label;
        vcl::TSpeedButton *probe;
        vcl::TScrollBar *bar;
    };
    const Channel channels[] = {
        {dispid::VDivCh1, 1, form->lblVDivCh1Val, form->cmdProbeCh1, form->scVDivCh1},
        {dispid::VDivCh2, 2, form->lblVDivCh2Val, form->cmdProbeCh2, form->scVDivCh2},
    };
    // Both channels run the same cases; each takes its probe factor from probeMode under its own
    // channel number, 1 or 2.
    for (const Channel &ch : channels) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "channel " << ch.chan << " probe " << c.probe << " index " << c.index);
            // The button is set beforehand so that a case can tell a button the refresh left alone
            // from one it set.
            ch.probe->SetDown(c.downBefore);
            scope->probeMode[ch.chan] = c.probe;
            scope->SetUI4(ch.vdivId, c.index);
            form->UpdateControls();
            EXPECT_EQ(ch.label->Caption(), c.label);
            EXPECT_EQ(ch.probe->Down(), c.downAfter);
            EXPECT_EQ(ch.bar->Position(), c.barPosition);
        }
    }
}

// Indexes 0..34 have labels. Past 34 the caption is "#" and the index, and the bar stops at 34.
// The largest unsigned index is printed as an unsigned number.
TEST_F(RefreshTest, TimebaseLabelAndBar) {
    struct Case {
        std::uint32_t index;
        QString label;
        int position;
    };
    const Case cases[] = {
        {0, "25ns/div", 0},
        {2, "0.1" + kMicro + "s/div", 2},
        {10, "50" + kMicro + "s/div", 10},
        {34, "1h/div", 34},
        {35, "#35", 34},
        {0xFFFFFFFFu, "#4294967295", 34},
    };
    ReportTypicalSettings(*scope);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        scope->SetUI4(dispid::Timebase, c.index);
        form->UpdateControls();
        EXPECT_EQ(form->lblTimebaseValue->Caption(), c.label);
        EXPECT_EQ(form->scTimebase->Position(), c.position);
    }
}

// Each pair is an exclusive choice: value 1 presses the first button, value 2 the second, and any
// other value (0, 3, 5) leaves the pair as the case set it.
TEST_F(RefreshTest, TwoButtonChoicesChangeOnlyForValuesInTheirSet) {
    struct Pair {
        const char *name;
        int id;
        vcl::TSpeedButton *first, *second;
    };
    const Pair pairs[] = {
        {"edge", dispid::TriggerEdge, form->cmdTrigSlopeRising, form->cmdTrigSlopeFalling},
        {"coupling 1", dispid::InpCouplCh1, form->spACCh1, form->spDCCh1},
        {"coupling 2", dispid::InpCouplCh2, form->spACCh2, form->spDCCh2},
    };
    struct Case {
        std::uint32_t value;
        bool firstDownBefore;
        bool firstDownAfter;
    };
    const Case cases[] = {{1, false, true},  {2, true, false}, {0, true, true},
                          {0, false, false}, {3, true, true},  {5, false, false}};
    ReportTypicalSettings(*scope);
    for (const Pair &pair : pairs) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << pair.name << " value " << c.value);
            (c.firstDownBefore ? pair.first : pair.second)->SetDown(true);
            // Only one button is pressed beforehand, so the check on the other button relies on
            // the pair releasing it.
            scope->SetUI4(pair.id, c.value);
            form->UpdateControls();
            EXPECT_EQ(pair.first->Down(), c.firstDownAfter);
            EXPECT_EQ(pair.second->Down(), !c.firstDownAfter);
        }
    }
}

// TriggerMode values map straight to item indexes (2 gives 2), while TriggerChannel and
// ChannelMode count from 1 (channel 2 gives item 1, mode 3 gives item 2). A value with no item
// (mode 3, channel 0, mode 0 or 9) must leave nothing selected, index −1.
TEST_F(RefreshTest, ListSelectionsFollowTheReportedValues) {
    struct Case {
        const char *name;
        int id;
        std::uint32_t value;
        std::function<int()> selected;
        int expected;
    };
    const Case cases[] = {
        {"mode normal", dispid::TriggerMode, 0, [&] { return form->cboTrigMode->ItemIndex(); }, 0},
        {"mode once", dispid::TriggerMode, 2, [&] { return form->cboTrigMode->ItemIndex(); }, 2},
        {"mode roll", dispid::TriggerMode, 3, [&] { return form->cboTrigMode->ItemIndex(); }, -1},
        {"trigger ch 2", dispid::TriggerChannel, 2, [&] { return form->cboTrigChan->ItemIndex(); },
         1},
        {"trigger ch 0", dispid::TriggerChannel, 0, [&] { return form->cboTrigChan->ItemIndex(); },
         -1},
        {"both channels", dispid::ChannelMode, 3, [&] { return form->grpChannel->ItemIndex(); }, 2},
        {"no channel", dispid::ChannelMode, 0, [&] { return form->grpChannel->ItemIndex(); }, -1},
        {"channel 9", dispid::ChannelMode, 9, [&] { return form->grpChannel->ItemIndex(); }, -1},
    };
    ReportTypicalSettings(*scope);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scope->SetUI4(c.id, c.value);
        form->UpdateControls();
        EXPECT_EQ(c.selected(), c.expected);
    }
}

// Each reported boolean is shown either as a checked box or as a pressed button; after each true
// report the same control is set back to false.
TEST_F(RefreshTest, SwitchesFollowTheReportedBooleans) {
    struct Case {
        int id;
        std::function<bool()> shown;
    };
    const Case cases[] = {
        {dispid::Hold, [&] { return form->chkHold->Checked(); }},
        {dispid::AutoRange, [&] { return form->chkAutorange->Checked(); }},
        {dispid::GroundCh1, [&] { return form->spGNDCh1->Down(); }},
        {dispid::GroundCh2, [&] { return form->spGNDCh2->Down(); }},
    };
    ReportTypicalSettings(*scope);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        scope->SetBool(c.id, true);
        form->UpdateControls();
        EXPECT_TRUE(c.shown());
        // A control reporting any non-zero number reads as true.
        scope->Set(c.id, com::Variant::ui4(1));
        form->UpdateControls();
        EXPECT_TRUE(c.shown());
        scope->SetBool(c.id, false);
        form->UpdateControls();
        EXPECT_FALSE(c.shown());
    }
}

// Changes every reported setting and both probe factors after a full refresh, so that every
// control's change handler fires during the second refresh.
TEST_F(RefreshTest, RefreshWritesNothingBackWhateverItChanges) {
    ConnectAndRefresh();
    // Report the opposite of everything shown, so that every control changes and fires.
    using namespace dispid;
    scope->SetBool(Hold, true);
    scope->SetBool(AutoRange, true);
    scope->SetUI4(ChannelMode, 3);
    scope->SetUI4(TriggerEdge, 2);
    scope->SetUI1(TriggerLLimit, 10);
    scope->SetUI1(TriggerULimit, 90);
    scope->SetUI4(TriggerMode, 2);
    scope->SetUI4(TriggerChannel, 2);
    scope->SetUI1(TriggerLevel, 20);
    scope->SetUI4(Timebase, 30);
    scope->SetUI4(VDivCh1, 12);
    scope->SetUI4(VDivCh2, 1);
    scope->SetUI1(YPosCh1, 3);
    scope->SetUI1(YPosCh2, 250);
    scope->SetUI4(InpCouplCh1, 2);
    scope->SetUI4(InpCouplCh2, 1);
    scope->SetBool(GroundCh1, true);
    scope->SetBool(GroundCh2, false);
    // Channel 1 gets factor 10 and channel 2 factor 1, which the probe buttons checked at the end
    // reflect.
    scope->probeMode = {{1, 10}, {2, 1}};
    form->UpdateControls();

    // The fake control records every property write and method call, so an empty list shows that
    // no handler fired by the refresh reached the scope.
    EXPECT_TRUE(scope->calls.empty());
    EXPECT_FALSE(form->Updating());
    // The refresh did change the controls.
    EXPECT_TRUE(form->chkHold->Checked());
    EXPECT_EQ(form->grpChannel->ItemIndex(), 2);
    // Trigger 10..90 with level 20 gives 10 + 90 − 20 = 80, by the rule of the first test.
    EXPECT_EQ(form->scTrigLvl->Position(), 80);
    EXPECT_EQ(form->scTimebase->Position(), 30);
    EXPECT_TRUE(form->cmdProbeCh1->Down());
    EXPECT_FALSE(form->cmdProbeCh2->Down());
}

// The TriggerMode read is made to throw DispatchError part way through the refresh, and the
// Updating guard must still be down afterwards.
TEST_F(RefreshTest, GuardIsClearedWhenAReadFails) {
    ConnectAndRefresh();
    scope->failing = {dispid::TriggerMode};
    EXPECT_THROW(form->UpdateControls(), DispatchError);
    EXPECT_FALSE(form->Updating());

    // Through the event the failure is reported, not thrown into the toolkit.
    EXPECT_NO_THROW(scope->Fire(dispid::SettingsChanged));
    EXPECT_FALSE(form->Updating());

    // Handlers write again afterwards.
    form->chkHold->click();
    // Exactly one call, the Hold write, shows that the guard left by the failed refresh blocks no
    // handler.
    ASSERT_EQ(scope->calls.size(), 1u);
    EXPECT_EQ(scope->calls[0].dispid, dispid::Hold);
}

TEST_F(RefreshTest, SettingsChangedDuringARefreshIsIgnored) {
    ReportTypicalSettings(*scope);
    form->UpdateControls();
    // The number of reads in one whole refresh is the baseline for the nested-event check.
    const int readsOfOneRefresh = scope->gets;
    ASSERT_GT(readsOfOneRefresh, 0);

    scope->gets = 0;
    // Fires SettingsChanged from inside the refresh, at the moment Hold is read. If that nested
    // event started a second refresh, the read count would exceed the baseline.
    scope->onGet = [this](int id) {
        if (id == dispid::Hold)
            scope->Fire(dispid::SettingsChanged);
    };
    scope->Fire(dispid::SettingsChanged);
    EXPECT_EQ(scope->gets, readsOfOneRefresh);
}

// The form's registration is the one listener on the control, and destroying the form must remove
// it, so that no event reaches a window that no longer exists.
TEST_F(RefreshTest, WindowListensToTheControlForItsLifetime) {
    EXPECT_EQ(scope->Listeners(), 1u);
    form.reset();
    EXPECT_EQ(scope->Listeners(), 0u);
}

// An event other than SettingsChanged causes no reads at all; only SettingsChanged brings the
// reported timebase index 14, "1ms/div", onto the label.
TEST_F(RefreshTest, OnlyTheSettingsEventRefreshes) {
    ReportTypicalSettings(*scope);
    scope->SetUI4(dispid::Timebase, 14);
    scope->Fire(2);
    EXPECT_EQ(scope->gets, 0);
    scope->Fire(dispid::SettingsChanged);
    EXPECT_EQ(form->lblTimebaseValue->Caption(), "1ms/div");
}

}  // namespace
}  // namespace qdr615app::test
