// The form from the keyboard: Tab goes through the controls in the order of the layout, and the
// scope's screen shows when it has the focus.
#include <vector>

#include "ScopeForm.h"

namespace qdr615app {

void TfrmMain::SetKeyboardAccess() {
    vcl::SetFocusFrame(Panel1, axQdr615);
    using vcl::FocusOf;
    // The screen, the trigger, channel 1, channel 2, then the right column from the top
    // (Hold, Autorange, channel mode, timebase), and the port box below them.
    vcl::SetTabOrder({
        vcl::FocusInside(axQdr615),
        FocusOf(scTrigLvl),
        FocusOf(cmdTrigSlopeRising),
        FocusOf(cmdTrigSlopeFalling),
        FocusOf(cboTrigChan),
        FocusOf(cboTrigMode),
        FocusOf(scYPosCh1),
        FocusOf(spACCh1),
        FocusOf(spDCCh1),
        FocusOf(spGNDCh1),
        FocusOf(scVDivCh1),
        FocusOf(cmdProbeCh1),
        FocusOf(scYPosCh2),
        FocusOf(spACCh2),
        FocusOf(spDCCh2),
        FocusOf(spGNDCh2),
        FocusOf(scVDivCh2),
        FocusOf(cmdProbeCh2),
        FocusOf(chkHold),
        FocusOf(chkAutorange),
        FocusOf(grpChannel, 0),
        FocusOf(grpChannel, 1),
        FocusOf(grpChannel, 2),
        FocusOf(scTimebase),
        FocusOf(cboPort),
    });
}

}  // namespace qdr615app
