// From the window to the scope control: each user action writes exactly one property with its
// transformed value.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <numeric>
#include <QStyle>
#include <QStyleOptionSlider>

#include "form_fixture.h"

namespace qdr615app::test {
namespace {

using HandlerTest = FormTest;

const com::Variant kTrue = com::Variant::from_bool(true);  // VARIANT_TRUE, all bits set
const com::Variant kFalse = com::Variant::from_bool(false);

// setCurrentIndex alone does not emit activated, which Qt sends only for a user's pick; emitting
// it by hand makes the pick look like the user's.
void PickItem(vcl::TComboBox *box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);  // what the list does when the user picks an item
}

// Each case starts from a fresh connect and refresh, performs one user action, and must record
// exactly one call equal to the expected one. The expected values show the transforms: the channel
// group's item 2 writes ChannelMode 3, and item 1 writes 2. The trigger level's top writes 200 and
// its bottom writes 60, and the y-pos top writes 255 and its bottom writes 0.
TEST_F(HandlerTest, EachActionWritesOneProperty) {
    struct Case {
        const char *name;
        std::function<void(TfrmMain &)> act;
        Call expected;
    };
    using QA = QAbstractSlider;
    // The probe cases spell out the whole call because ProbeMode is indexed: its args hold the
    // channel first, then the new factor.
    const Case cases[] = {
        {"hold on", [](TfrmMain &f) { f.chkHold->click(); }, PutCall(dispid::Hold, kTrue)},
        {"autorange on", [](TfrmMain &f) { f.chkAutorange->click(); },
         PutCall(dispid::AutoRange, kTrue)},
        {"both channels", [](TfrmMain &f) { f.grpChannel->ClickItem(2); },
         PutCall(dispid::ChannelMode, com::Variant::ui4(3))},
        {"channel 2", [](TfrmMain &f) { f.grpChannel->ClickItem(1); },
         PutCall(dispid::ChannelMode, com::Variant::ui4(2))},
        {"falling", [](TfrmMain &f) { f.cmdTrigSlopeFalling->click(); },
         PutCall(dispid::TriggerEdge, com::Variant::ui4(2))},
        {"rising while down", [](TfrmMain &f) { f.cmdTrigSlopeRising->click(); },
         PutCall(dispid::TriggerEdge, com::Variant::ui4(1))},
        {"trigger channel 2", [](TfrmMain &f) { PickItem(f.cboTrigChan, 1); },
         PutCall(dispid::TriggerChannel, com::Variant::ui4(2))},
        {"trigger once", [](TfrmMain &f) { PickItem(f.cboTrigMode, 2); },
         PutCall(dispid::TriggerMode, com::Variant::ui4(2))},
        {"probe 1 x10",
         [](TfrmMain &f) { f.cmdProbeCh1->click(); },
         {dispid::ProbeMode,
          com::DISPATCH_PROPERTYPUT,
          {com::Variant::ui4(1), com::Variant::ui4(10)}}},
        {"probe 2 x1",
         [](TfrmMain &f) { f.cmdProbeCh2->click(); },
         {dispid::ProbeMode,
          com::DISPATCH_PROPERTYPUT,
          {com::Variant::ui4(2), com::Variant::ui4(1)}}},
        {"timebase arrow",
         [](TfrmMain &f) { f.scTimebase->triggerAction(QA::SliderSingleStepAdd); },
         PutCall(dispid::Timebase, com::Variant::ui4(11))},
        {"timebase page", [](TfrmMain &f) { f.scTimebase->triggerAction(QA::SliderPageStepAdd); },
         PutCall(dispid::Timebase, com::Variant::ui4(14))},
        {"vdiv 1 arrow back",
         [](TfrmMain &f) { f.scVDivCh1->triggerAction(QA::SliderSingleStepSub); },
         PutCall(dispid::VDivCh1, com::Variant::ui4(4))},
        {"vdiv 2 page", [](TfrmMain &f) { f.scVDivCh2->triggerAction(QA::SliderPageStepAdd); },
         PutCall(dispid::VDivCh2, com::Variant::ui4(10))},
        {"trigger level top", [](TfrmMain &f) { f.scTrigLvl->triggerAction(QA::SliderToMinimum); },
         PutCall(dispid::TriggerLevel, com::Variant::ui1(200))},
        {"trigger level bottom",
         [](TfrmMain &f) { f.scTrigLvl->triggerAction(QA::SliderToMaximum); },
         PutCall(dispid::TriggerLevel, com::Variant::ui1(60))},
        {"trigger level arrow down",
         [](TfrmMain &f) { f.scTrigLvl->triggerAction(QA::SliderSingleStepAdd); },
         PutCall(dispid::TriggerLevel, com::Variant::ui1(99))},
        {"trigger level page up",
         [](TfrmMain &f) { f.scTrigLvl->triggerAction(QA::SliderPageStepSub); },
         PutCall(dispid::TriggerLevel, com::Variant::ui1(103))},
        {"y-pos 1 top", [](TfrmMain &f) { f.scYPosCh1->triggerAction(QA::SliderToMinimum); },
         PutCall(dispid::YPosCh1, com::Variant::ui1(255))},
        {"y-pos 2 bottom", [](TfrmMain &f) { f.scYPosCh2->triggerAction(QA::SliderToMaximum); },
         PutCall(dispid::YPosCh2, com::Variant::ui1(0))},
        {"y-pos 1 page down",
         [](TfrmMain &f) { f.scYPosCh1->triggerAction(QA::SliderPageStepAdd); },
         PutCall(dispid::YPosCh1, com::Variant::ui1(113))},
        {"AC 1 while down", [](TfrmMain &f) { f.spACCh1->click(); },
         PutCall(dispid::InpCouplCh1, com::Variant::ui4(1))},
        {"DC 1", [](TfrmMain &f) { f.spDCCh1->click(); },
         PutCall(dispid::InpCouplCh1, com::Variant::ui4(2))},
        {"DC 2 while down", [](TfrmMain &f) { f.spDCCh2->click(); },
         PutCall(dispid::InpCouplCh2, com::Variant::ui4(2))},
        {"AC 2", [](TfrmMain &f) { f.spACCh2->click(); },
         PutCall(dispid::InpCouplCh2, com::Variant::ui4(1))},
        {"ground 1 on", [](TfrmMain &f) { f.spGNDCh1->click(); },
         PutCall(dispid::GroundCh1, kTrue)},
        {"ground 2 off", [](TfrmMain &f) { f.spGNDCh2->click(); },
         PutCall(dispid::GroundCh2, kFalse)},
    };
    // The single-call assertion holds only if ConnectAndRefresh leaves scope->calls empty, so the
    // one entry is the action's.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConnectAndRefresh();
        c.act(*form);
        // ASSERT returns from the test on failure, so calls[0] is never read from an empty list
        // and later cases do not run.
        ASSERT_EQ(scope->calls.size(), 1u);
        EXPECT_EQ(scope->calls[0], c.expected);
    }
}

// Each click writes the toggle's new state, so the second click writes false instead of being
// skipped as a repeat.
TEST_F(HandlerTest, ToggleButtonsWriteTheirNewStateOnEveryClick) {
    ConnectAndRefresh();
    form->spGNDCh1->click();
    form->spGNDCh1->click();
    form->chkHold->click();
    form->chkHold->click();
    const std::vector<Call> expected = {
        PutCall(dispid::GroundCh1, kTrue), PutCall(dispid::GroundCh1, kFalse),
        PutCall(dispid::Hold, kTrue), PutCall(dispid::Hold, kFalse)};
    EXPECT_EQ(scope->calls, expected);
}

// Finds the thumb's rectangle as the style lays it out. The slider option is filled from the bar's
// range, steps and position, so a press lands on the thumb and not on the trough, where it would
// page instead.
QRect ThumbRect(QScrollBar *bar) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                        bar);
}

// The causing button is always Left, while buttons gives the state after the event: held for a
// press or a move, none for a release.
void SendMouse(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The thumb is dragged one pixel at a time. What is expected comes from the
// bar's own position after each mouse move, not from the signal the window
// listens to. On the timebase bar a pixel is less than a position, so the
// thumb passes every position from where it started to where it stops, and
// each of them must have been written once, in order.
TEST_F(HandlerTest, DraggingAThumbWritesOncePerPositionPassed) {
    struct Case {
        const char *name;
        vcl::TScrollBar *TfrmMain::*bar;
        int id;
        // Turns a bar position into the value the control should receive: y-pos is inverted as Max
        // minus the position, and timebase sends the position itself.
        std::function<std::uint32_t(vcl::TScrollBar *, int position)> written;
        // How many one-pixel mouse moves the drag makes after the press.
        int pixels;
        bool every_position;  // the bar is at least as long in pixels as in positions
    };
    const Case cases[] = {
        {"y-pos 1", &TfrmMain::scYPosCh1, dispid::YPosCh1,
         [](vcl::TScrollBar *b, int p) { return static_cast<std::uint32_t>(b->Max() - p); }, 30,
         false},
        {"timebase", &TfrmMain::scTimebase, dispid::Timebase,
         [](vcl::TScrollBar *, int p) { return static_cast<std::uint32_t>(p); }, 30, true},
    };
    // The form must be shown so the bar has a real size and the style can place the thumb in it.
    form->show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConnectAndRefresh();
        vcl::TScrollBar *bar = (*form).*c.bar;
        const int first = bar->Position();
        std::vector<int> positions;  // each new position the thumb took, in order
        const QPoint start = ThumbRect(bar).center();
        const QPoint step = bar->orientation() == Qt::Vertical ? QPoint(0, 1) : QPoint(1, 0);
        SendMouse(bar, QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (int i = 1; i <= c.pixels; ++i) {
            SendMouse(bar, QEvent::MouseMove, start + i * step, Qt::LeftButton);
            const int now = bar->Position();
            // Only changes are recorded, so moves that stay on one position add nothing, and
            // positions lists each distinct position once.
            if (now != (positions.empty() ? first : positions.back()))
                positions.push_back(now);
        }
        // Releasing at the last move's point ends the drag where it stopped, without one more
        // jump.
        SendMouse(bar, QEvent::MouseButtonRelease, start + c.pixels * step, Qt::NoButton);

        ASSERT_GE(positions.size(), 5u) << "the drag did not move the thumb";
        if (c.every_position) {
            // The drag runs toward higher positions, so every holds first+1 up to the last
            // position. From 10 to 14 that is 11, 12, 13, 14, and any skipped position makes the
            // two lists differ.
            std::vector<int> every(positions.back() - first);
            std::iota(every.begin(), every.end(), first + 1);
            EXPECT_EQ(positions, every) << "the thumb jumped over a position";
        }
        // One put per position, whatever Automation type the property has.
        std::vector<std::pair<int, std::uint32_t>> written, wanted;
        for (const Call &call : scope->calls) {
            EXPECT_EQ(call.kind, com::DISPATCH_PROPERTYPUT);
            written.emplace_back(call.dispid, call.args.at(0).integer());
        }
        // Applying the case's transform to each recorded position means the puts must match in
        // count, order, DISPID and value.
        for (int p : positions)
            wanted.emplace_back(c.id, c.written(bar, p));
        EXPECT_EQ(written, wanted);
    }
}

// While UpdateControls reads the control and sets the widgets, actions fired from inside one of
// those reads must write nothing.
TEST_F(HandlerTest, NothingIsWrittenWhileTheGuardIsUp) {
    // A refresh in progress: the fake fires each control's action while the window reads.
    ReportTypicalSettings(*scope);
    form->UpdateConnectionState(true);
    bool acted = false;
    // The hook acts on the GroundCh2 read, once only; acted keeps further reads caused by the
    // nested actions from firing them again.
    scope->onGet = [&](int id) {
        if (id != dispid::GroundCh2 || acted)
            return;
        acted = true;
        form->chkHold->click();
        form->spDCCh1->click();
        form->cmdProbeCh1->click();
        form->scTimebase->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        form->grpChannel->ClickItem(2);
        PickItem(form->cboTrigMode, 1);
    };
    form->UpdateControls();
    // Checks that the hook really ran, so the empty call list cannot come from GroundCh2 simply
    // never being read.
    EXPECT_TRUE(acted);
    EXPECT_TRUE(scope->calls.empty());
}

}  // namespace
}  // namespace qdr615app::test
