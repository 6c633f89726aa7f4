// The main window: hosts the scope control and binds the ordinary controls around it to the
// control's properties, in both directions.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NoSignalWatch.h"
#include "PortReturnWait.h"
#include "vcl/vcl.h"
#include "Qdr615ControlLib_TLB.h"
#include "SerialPortList.h"
#include "serialport/port_identity.h"

namespace qdr615app {

// The control's stored state handed over at creation: version 1.0 and an extent of
// 512 x 256 pixels at 96 pixels per inch in 0.01 mm, as four little-endian 32-bit values.
extern const std::array<std::uint8_t, 16> axQdr615PersistedState;

// Gives the form's control site its control, once the site is in place.
using ControlSetup = std::function<void(TQdr615Control &site)>;

// One source for both platforms: what differs (the components and the control's host) lies
// under vcl/ and in the host of the control.
class TfrmMain : public vcl::TForm {
public:
    explicit TfrmMain(const ControlSetup &setupControl);

    void UpdateControls();
    void UpdateConnectionState(bool connected);
    void ConnectScope();
    // The port box's list: names, with each port's description beside it in the drop-down.
    void SetPortChoices(const std::vector<PortChoice> &choices);
    void DisconnectScope();

    bool Updating() const { return FUpdating; }

    // Components, named as the form's code refers to them.
    vcl::TPanel *pnlControls;
    vcl::TPanel *Panel1;
    TQdr615Control *axQdr615;
    vcl::TGroupBox *grpTrigger;
    vcl::TLabel *lblTrigLvl;
    vcl::TScrollBar *scTrigLvl;
    vcl::TSpeedButton *cmdTrigSlopeRising;
    vcl::TSpeedButton *cmdTrigSlopeFalling;
    vcl::TComboBox *cboTrigChan;
    vcl::TComboBox *cboTrigMode;
    vcl::TGroupBox *grpChannel1;
    vcl::TLabel *lblYPosCh1;
    vcl::TScrollBar *scYPosCh1;
    vcl::TLabel *lblYPosCh1Val;
    vcl::TShape *Shape1;
    vcl::TSpeedButton *spACCh1;
    vcl::TSpeedButton *spDCCh1;
    vcl::TSpeedButton *spGNDCh1;
    vcl::TLabel *lblVDivCh1;
    vcl::TScrollBar *scVDivCh1;
    vcl::TLabel *lblVDivCh1Val;
    vcl::TSpeedButton *cmdProbeCh1;
    vcl::TGroupBox *grpChannel2;
    vcl::TLabel *lblYPosCh2;
    vcl::TScrollBar *scYPosCh2;
    vcl::TLabel *lblYPosCh2Val;
    vcl::TShape *Shape2;
    vcl::TSpeedButton *spACCh2;
    vcl::TSpeedButton *spDCCh2;
    vcl::TSpeedButton *spGNDCh2;
    vcl::TLabel *lblVDivCh2;
    vcl::TScrollBar *scVDivCh2;
    vcl::TLabel *lblVDivCh2Val;
    vcl::TSpeedButton *cmdProbeCh2;
    vcl::TRadioGroup *grpChannel;
    vcl::TGroupBox *grpGeneral;
    vcl::TLabel *lblTimebase;
    vcl::TScrollBar *scTimebase;
    vcl::TLabel *lblTimebaseValue;
    vcl::TCheckBox *chkHold;
    vcl::TCheckBox *chkAutorange;
    vcl::TImage *imgLogoSmall;
    vcl::TPanel *pnlSettings;
    vcl::TLabel *lblPort;
    vcl::TComboBox *cboPort;

    vcl::TMainMenu *mnuMain;
    vcl::TMenu *itDevice;
    vcl::TMenuItem *itConnect;
    vcl::TMenuItem *itDisconnect;
    vcl::TMenuItem *N1;
    vcl::TMenuItem *itExit;
    vcl::TMenu *itView;
    vcl::TMenuItem *itRefreshSettings;
    vcl::TMenu *itHelp;
    vcl::TMenuItem *itAbout;

    // Menu handlers.
    void itConnectClick();
    void itDisconnectClick();
    void itExitClick();
    void itRefreshsettingsClick();
    void itAboutClick();
    void axQdr615SettingsChanged();

    // The link (ScopeFormLink.cpp): a lost link puts the window in the disconnected state and
    // waits for the same port to come back; while connected, a silent scope is said on screen.
    void axQdr615LinkLost();
    void tmrLinkTimer();
    bool WaitingForPort() const { return FPortWait.Waiting(); }
    vcl::TTimer *tmrLink;

    // Binding handlers: each writes one property of the control unless a refresh is running.
    void chkHoldClick();
    void chkAutorangeClick();
    void grpChannelClick();
    void cmdTrigSlopeRisingClick();
    void cboTrigChanChange();
    void cboTrigModeChange();
    void cmdProbeCh1Click();
    void cmdProbeCh2Click();
    void scTimebaseChange();
    void scVDivCh1Change();
    void scVDivCh2Change();
    void scTrigLvlChange();
    void scYPosCh1Change();
    void scYPosCh2Change();
    void inpCouplCh1();
    void inpCouplCh2();
    void spGNDCh1Click();
    void spGNDCh2Click();

private:
    void CreateComponents(const ControlSetup &setupControl);
    void CreateChannelGroup(int channel);
    void CreateMenu();
    // The focus frame around the scope's screen and the Tab order (ScopeFormKeys.cpp).
    void SetKeyboardAccess();

    // Words the window has put on the scope's screen.
    enum class ScreenNote { None, WaitingForPort, NoSignal };
    void LinkLost();
    void StartWatching();
    void StopWaitingForPort();
    bool TryReconnect();
    void SetScreenNote(ScreenNote note);

    bool FUpdating = false;
    bool FWatching = false;  // connected by the window: the scope's silence is watched
    bool FAnswered = false;  // the scope reported settings since the window connected
    serialport::port_identity FConnectedPort;  // who answered when the window connected
    PortReturnWait FPortWait;
    NoSignalWatch FNoSignal;
    ScreenNote FScreenNote = ScreenNote::None;
};

}  // namespace qdr615app
