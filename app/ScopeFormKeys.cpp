// The form from the keyboard: Tab goes through the controls in the order of the layout.
#include <QWidget>
#include <vector>

#include "ScopeForm.h"

namespace qdr615app {

namespace {

// The scope control's own window, which takes the focus for it, once the control made one.
QWidget *ScreenFocusWidget(QWidget *site) {
    const auto windows = site->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    return windows.isEmpty() ? site : windows.front();
}

}  // namespace

void TfrmMain::SetTabOrder() {
    // The screen, the trigger, channel 1, channel 2, then the right column from the top
    // (Hold, Autorange, channel mode, timebase), and the port box below them.
    const std::vector<QWidget *> order = {
        ScreenFocusWidget(axQdr615),
        scTrigLvl,
        cmdTrigSlopeRising,
        cmdTrigSlopeFalling,
        cboTrigChan,
        cboTrigMode,
        scYPosCh1,
        spACCh1,
        spDCCh1,
        spGNDCh1,
        scVDivCh1,
        cmdProbeCh1,
        scYPosCh2,
        spACCh2,
        spDCCh2,
        spGNDCh2,
        scVDivCh2,
        cmdProbeCh2,
        chkHold,
        chkAutorange,
        grpChannel->ItemButton(0),
        grpChannel->ItemButton(1),
        grpChannel->ItemButton(2),
        scTimebase,
        cboPort,
    };
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace qdr615app
