// The main window over a fake scope control, with the message box captured.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "MessageBox.h"
#include "ScopeForm.h"
#include "fake_scope_control.h"
#include "test_support/qt_application.h"

namespace qdr615app::test {

// A coherent set of settings as a scope would report them.
inline void ReportTypicalSettings(FakeScopeControl &scope) {
    using namespace dispid;
    // Trigger level 100 lies inside the 60..200 limits and channel 2 is grounded. The probe map
    // replaces the fake's default of x1 on both channels with x10 on channel 2.
    scope.SetBool(Hold, false);
    scope.SetBool(AutoRange, false);
    scope.SetUI4(ChannelMode, 1);
    scope.SetUI4(TriggerEdge, 1);
    scope.SetUI1(TriggerLLimit, 60);
    scope.SetUI1(TriggerULimit, 200);
    scope.SetUI4(TriggerMode, 0);
    scope.SetUI4(TriggerChannel, 1);
    scope.SetUI1(TriggerLevel, 100);
    scope.SetUI4(Timebase, 10);
    scope.SetUI4(VDivCh1, 5);
    scope.SetUI4(VDivCh2, 7);
    scope.SetUI1(YPosCh1, 128);
    scope.SetUI1(YPosCh2, 64);
    scope.SetUI4(InpCouplCh1, 1);
    scope.SetUI4(InpCouplCh2, 2);
    scope.SetBool(GroundCh1, false);
    scope.SetBool(GroundCh2, true);
    scope.probeMode = {{1, 1}, {2, 10}};
}

class FormTest : public ::testing::Test {
protected:
    // The message box hook is installed before the form exists, so boxes shown while the form is
    // built are captured too. The form hosts each new control object over this one fake state.
    void SetUp() override {
        previousHook_ = SetMessageBoxHook([this](const QString &text, const QString &caption) {
            messageBoxes.emplace_back(text, caption);
        });
        scope = std::make_shared<FakeScopeControl>();
        form = std::make_unique<TfrmMain>([this](TQdr615Control &site) { scope->HostIn(site); });
    }
    void TearDown() override {
        // The form is destroyed while the capture hook is still installed, and only then is the
        // earlier hook put back.
        form.reset();
        SetMessageBoxHook(std::move(previousHook_));
    }

    // Connected, with the typical settings shown, and the record of calls cleared.
    void ConnectAndRefresh() {
        ReportTypicalSettings(*scope);
        // UpdateControls reads every setting from the fake, so the record and the get count are
        // cleared afterwards, leaving only what the test itself causes.
        form->UpdateConnectionState(true);
        form->UpdateControls();
        scope->calls.clear();
        scope->gets = 0;
    }

    std::shared_ptr<FakeScopeControl> scope;
    std::unique_ptr<TfrmMain> form;
    std::vector<std::pair<QString, QString>> messageBoxes;

private:
    MessageBoxHook previousHook_;
};

}  // namespace qdr615app::test
