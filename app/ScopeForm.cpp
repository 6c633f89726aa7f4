/*
 * Builds the scope program's main window in code and keeps its ordinary controls and the scope
 * control in step in both directions. The constructor creates the menu, then the components, and
 * routes every event through Handler so that a failing call is reported instead of escaping.
 * UpdateControls copies the control's properties into the widgets while FUpdating is set. Each
 * widget handler writes one property back only while FUpdating is clear, so a refresh never echoes
 * setters to the device. ConnectScope and DisconnectScope switch which menu items and panels are
 * enabled, and start or end the link watching in ScopeFormLink.cpp.
 */
#include "ScopeForm.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "ConnectFailure.h"
#include "ErrorReport.h"
#include "MessageBox.h"
#include "ScopeLabels.h"
#include "SerialPortList.h"
#include "SplashForm.h"

namespace qdr615app {

const std::array<std::uint8_t, 16> axQdr615PersistedState = {
    0x00, 0x00, 0x01, 0x00,  // version 1.0
    0xEB, 0x34, 0x00, 0x00,  // width 13547
    0x75, 0x1A, 0x00, 0x00,  // height 6773
    0x00, 0x00, 0x00, 0x00,
};

namespace {

// Period handed to tmrLink, whose ticks drive both the wait for a lost port and the no-signal
// watch.
constexpr int kLinkTimerMs = 250;
constexpr int kClientWidth = 531;
// The client height is the two stacked panels: pnlControls is 550 high and pnlSettings 35, so 550
// + 35 = 585.
constexpr int kClientHeight = 585;

// Clears the guard however the refresh ends.
class UpdatingScope {
public:
    // Sets the flag on construction and clears it in the destructor, so an exception thrown midway
    // through UpdateControls still leaves FUpdating false. Copying is deleted so that no second
    // object can clear the flag early.
    explicit UpdatingScope(bool &flag) : flag_(flag) { flag_ = true; }
    ~UpdatingScope() { flag_ = false; }
    UpdatingScope(const UpdatingScope &) = delete;
    UpdatingScope &operator=(const UpdatingScope &) = delete;

private:
    // Refers to the form's flag, so this object must not outlive the form.
    bool &flag_;
};

// A handler for a component: a failing call into the control goes to the default error report
// instead of unwinding through the toolkit's event dispatch.
template <class Form>
vcl::TNotifyEvent Handler(Form *form, void (Form::*method)()) {
    // Form and method are captured by value, so the form must outlive the component that holds
    // this lambda. Only std::exception is caught; any other exception still propagates.
    return [form, method] {
        try {
            (form->*method)();
        } catch (const std::exception &error) {
            ReportError(error);
        }
    };
}

// Given in the order that vcl::SetBounds takes its arguments, in the parent's coordinates.
struct Bounds {
    int left, top, width, height;
};

vcl::TLabel *MakeLabel(const vcl::String &caption, vcl::TWinControl *parent, int left, int top) {
    auto *label = new vcl::TLabel(caption, parent);
    vcl::SetPlace(label, left, top);
    return label;
}

// A right-aligned value label whose right edge stays where the form put it.
vcl::TLabel *MakeValueLabel(const vcl::String &caption, vcl::TWinControl *parent, Bounds place) {
    auto *label = new vcl::TLabel(caption, parent);
    // AutoSize stays off while the bounds are set, so the given width fixes where the right edge
    // lies; it is switched back on only after right alignment is set.
    label->SetAutoSize(false);
    vcl::SetBounds(label, place.left, place.top, place.width, place.height);
    label->SetRightAligned(true);
    label->SetAutoSize(true);
    return label;
}

vcl::TSpeedButton *MakeSpeedButton(const vcl::String &caption, vcl::TWinControl *parent,
                                   Bounds place, int group, bool allowAllUp, bool down) {
    auto *button = new vcl::TSpeedButton(parent);
    vcl::SetCaption(button, caption);
    vcl::SetBounds(button, place.left, place.top, place.width, place.height);
    // Buttons with the same non-zero group index act as one set, and allowAllUp lets every button
    // in the set be up at once.
    button->SetGroupIndex(group);
    button->SetAllowAllUp(allowAllUp);
    button->SetDown(down);
    return button;
}

vcl::TScrollBar *MakeScrollBar(vcl::Orientation kind, vcl::TWinControl *parent, Bounds place,
                               int min, int max, int largeChange) {
    auto *bar = new vcl::TScrollBar(kind, parent);
    vcl::SetBounds(bar, place.left, place.top, place.width, place.height);
    bar->SetRange(min, max);
    // A new bar starts at its minimum.
    bar->SetPosition(min);
    bar->SetLargeChange(largeChange);
    return bar;
}

}  // namespace

TfrmMain::TfrmMain(const ControlSetup &setupControl) : vcl::TForm("frmMain") {
    SetCaption("QDR615 (BETA)");
    CreateMenu();
    // The components need the form and its menu in place; SetKeyboardAccess runs last inside
    // CreateComponents, once every component exists.
    CreateComponents(setupControl);
}

void TfrmMain::CreateMenu() {
    mnuMain = MainMenu();
    itDevice = vcl::AddMenu(mnuMain, "&Device");
    itConnect = vcl::AddItem(itDevice, "&Connect", Handler(this, &TfrmMain::itConnectClick));
    itDisconnect =
        vcl::AddItem(itDevice, "&Disconnect", Handler(this, &TfrmMain::itDisconnectClick));
    N1 = vcl::AddSeparator(itDevice);
    itExit = vcl::AddItem(itDevice, "E&xit", Handler(this, &TfrmMain::itExitClick));
    itView = vcl::AddMenu(mnuMain, "&View");
    itRefreshSettings =
        vcl::AddItem(itView, "&Refresh Settings", Handler(this, &TfrmMain::itRefreshsettingsClick));
    itHelp = vcl::AddMenu(mnuMain, "&Help");
    itAbout = vcl::AddItem(itHelp, "&About", Handler(this, &TfrmMain::itAboutClick));
}

void TfrmMain::CreateComponents(const ControlSetup &setupControl) {
    vcl::TWinControl *client = ClientArea(kClientWidth, kClientHeight);

    pnlControls = new vcl::TPanel(vcl::TPanel::Bevel::LoweredInner, client);
    vcl::SetBounds(pnlControls, 0, 0, 531, 550);
    // The scope controls stay disabled until UpdateConnectionState(true) enables them on connect.
    vcl::SetEnabled(pnlControls, false);

    Panel1 = new vcl::TPanel(vcl::TPanel::Bevel::None, pnlControls);
    vcl::SetBounds(Panel1, 0, 1, 529, 273);

    axQdr615 = new TQdr615Control(Panel1);
    vcl::SetBounds(axQdr615, 8, 8, 512, 256);
    // The caller's setup gets the control once it is sized, and before OnSettingsChanged and
    // OnLinkLost are assigned below.
    setupControl(*axQdr615);
    axQdr615->OnSettingsChanged = Handler(this, &TfrmMain::axQdr615SettingsChanged);
    axQdr615->OnLinkLost = Handler(this, &TfrmMain::axQdr615LinkLost);
    // The link timer is started only by StartWatching and LinkLost, and tmrLinkTimer stops it once
    // there is neither a wait nor a watch.
    tmrLink = new vcl::TTimer(kLinkTimerMs, this);
    tmrLink->OnTimer = Handler(this, &TfrmMain::tmrLinkTimer);

    grpTrigger = new vcl::TGroupBox("Trigger", pnlControls);
    vcl::SetBounds(grpTrigger, 8, 280, 113, 257);
    lblTrigLvl = MakeLabel("Trigger level", grpTrigger, 40, 24);
    // This 50..255 range holds only until the first refresh, when UpdateControls replaces it with
    // the control's trigger limits.
    scTrigLvl = MakeScrollBar(vcl::Vertical, grpTrigger, {16, 24, 16, 137}, 50, 255, 3);
    scTrigLvl->OnChange = Handler(this, &TfrmMain::scTrigLvlChange);
    cmdTrigSlopeRising = MakeSpeedButton("Rising", grpTrigger, {16, 168, 41, 22}, 5, false, true);
    cmdTrigSlopeRising->OnClick = Handler(this, &TfrmMain::cmdTrigSlopeRisingClick);
    cmdTrigSlopeFalling =
        MakeSpeedButton("Falling", grpTrigger, {56, 168, 41, 22}, 5, false, false);
    // Falling shares Rising's handler, which reads only Rising's Down. Both buttons are in group 5
    // without all-up, so exactly one is down and either click sends edge 1 or 2.
    cmdTrigSlopeFalling->OnClick = Handler(this, &TfrmMain::cmdTrigSlopeRisingClick);
    cboTrigChan = new vcl::TComboBox(vcl::TComboBox::Style::DropDownList, grpTrigger);
    vcl::SetBounds(cboTrigChan, 16, 200, 81, 21);
    cboTrigChan->SetItems({"Channel 1", "Channel 2"});
    // Index 0 is Channel 1; cboTrigChanChange adds 1 to get the channel number.
    cboTrigChan->SetItemIndex(0);
    cboTrigChan->OnChange = Handler(this, &TfrmMain::cboTrigChanChange);
    cboTrigMode = new vcl::TComboBox(vcl::TComboBox::Style::DropDownList, grpTrigger);
    vcl::SetBounds(cboTrigMode, 16, 224, 81, 21);
    cboTrigMode->SetItems({"Normal", "Run", "Once"});
    // The mode index goes to the control unchanged: Normal 0, Run 1, Once 2.
    cboTrigMode->SetItemIndex(0);
    cboTrigMode->OnChange = Handler(this, &TfrmMain::cboTrigModeChange);

    CreateChannelGroup(1);
    CreateChannelGroup(2);

    grpChannel = new vcl::TRadioGroup("Channel", pnlControls);
    vcl::SetBounds(grpChannel, 400, 320, 121, 89);
    grpChannel->SetItems({"Channel 1", "Channel 2", "Both channels"});
    // Item index 0..2 maps to channel mode 1..3 in grpChannelClick and back again in
    // UpdateControls.
    grpChannel->SetItemIndex(0);
    grpChannel->OnClick = Handler(this, &TfrmMain::grpChannelClick);

    grpGeneral = new vcl::TGroupBox("General", pnlControls);
    vcl::SetBounds(grpGeneral, 400, 416, 121, 89);
    lblTimebase = MakeLabel("Timebase:", grpGeneral, 16, 24);
    // The bar position 0..34 is the timebase value itself, in both directions.
    scTimebase = MakeScrollBar(vcl::Horizontal, grpGeneral, {16, 40, 89, 16}, 0, 34, 4);
    scTimebase->OnChange = Handler(this, &TfrmMain::scTimebaseChange);
    lblTimebaseValue = MakeValueLabel(TimebaseLabel(0), grpGeneral, {63, 60, 42, 13});

    chkHold = new vcl::TCheckBox("Hold", pnlControls);
    vcl::SetBounds(chkHold, 472, 280, 49, 17);
    chkHold->OnClick = Handler(this, &TfrmMain::chkHoldClick);
    chkAutorange = new vcl::TCheckBox("Autorange", pnlControls);
    vcl::SetBounds(chkAutorange, 448, 296, 73, 17);
    chkAutorange->OnClick = Handler(this, &TfrmMain::chkAutorangeClick);

    imgLogoSmall = new vcl::TImage(pnlControls);
    vcl::SetPlace(imgLogoSmall, 401, 509);
    imgLogoSmall->SetPicture(vcl::ProgramPicture("logo_small"), true);

    pnlSettings = new vcl::TPanel(vcl::TPanel::Bevel::None, client);
    vcl::SetBounds(pnlSettings, 0, 550, 531, 35);
    lblPort = MakeLabel("Serial Port:", pnlSettings, 399, 11);
    cboPort = new vcl::TComboBox(vcl::TComboBox::Style::DropDown, pnlSettings);
    vcl::SetBounds(cboPort, 456, 8, 65, 21);
    SetPortChoices(SerialPortChoices());
    // The port box is a DropDown, so the text may be any typed name, not only a listed one; COM1
    // is preset whether or not it is listed.
    cboPort->SetText("COM1");

    SetKeyboardAccess();
}

// Names and descriptions are built in parallel, so entry i of one list belongs to entry i of the
// other.
void TfrmMain::SetPortChoices(const std::vector<PortChoice> &choices) {
    vcl::StringList names, descriptions;
    for (const PortChoice &choice : choices) {
        names.push_back(choice.name);
        descriptions.push_back(choice.description);
    }
    cboPort->SetItems(names, descriptions);
}

// Any channel number other than 1 builds channel 2.
void TfrmMain::CreateChannelGroup(int channel) {
    const bool first = channel == 1;
    auto *group = new vcl::TGroupBox(first ? "Channel 1" : "Channel 2", pnlControls);
    vcl::SetBounds(group, first ? 128 : 264, 280, 129, 257);

    auto *yPosLabel = MakeLabel("Y-Pos", group, 40, 24);
    auto *yPos = MakeScrollBar(vcl::Vertical, group, {16, 24, 16, 137}, 0, 255, 15);
    // The caption 255 agrees with the new bar: position 0 on the inverted 0..255 bar reads as 255
    // - 0 = 255.
    auto *yPosValue = MakeLabel("255", group, 40, 40);
    auto *shape = new vcl::TShape(
        first ? vcl::RGBColor(0x00, 0xFF, 0x00) : vcl::RGBColor(0xFF, 0x00, 0x00), group);
    vcl::SetBounds(shape, 104, 24, 9, 9);
    // AC and DC share group 1 (channel 1) or 4 (channel 2) without all-up, so one stays down. GND
    // and x10 each have their own group with all-up, so they act as toggles.
    auto *ac = MakeSpeedButton("AC", group, {80, 90, 33, 22}, first ? 1 : 4, false, true);
    auto *dc = MakeSpeedButton("DC", group, {80, 111, 33, 22}, first ? 1 : 4, false, false);
    auto *gnd = MakeSpeedButton("GND", group, {80, 139, 33, 22}, first ? 7 : 8, true, false);
    auto *vDivLabel = MakeLabel("VDiv:", group, first ? 16 : 15, 184);
    auto *vDiv = MakeScrollBar(vcl::Horizontal, group, {16, 200, 97, 16}, 0, 13, 3);
    // Arguments are the probe factor, then the volts-per-division setting, the same order
    // UpdateControls passes.
    auto *vDivValue = MakeValueLabel(VDivLabel(1, 13), group, {first ? 70 : 73, 219, 40, 13});
    auto *probe = MakeSpeedButton("x10", group, {16, 224, 25, 22}, first ? 2 : 3, true, false);

    if (first) {
        grpChannel1 = group;
        lblYPosCh1 = yPosLabel;
        scYPosCh1 = yPos;
        lblYPosCh1Val = yPosValue;
        Shape1 = shape;
        spACCh1 = ac;
        spDCCh1 = dc;
        spGNDCh1 = gnd;
        lblVDivCh1 = vDivLabel;
        scVDivCh1 = vDiv;
        lblVDivCh1Val = vDivValue;
        cmdProbeCh1 = probe;
        yPos->OnChange = Handler(this, &TfrmMain::scYPosCh1Change);
        // AC and DC share one handler, which decides from AC's Down alone.
        ac->OnClick = dc->OnClick = Handler(this, &TfrmMain::inpCouplCh1);
        gnd->OnClick = Handler(this, &TfrmMain::spGNDCh1Click);
        vDiv->OnChange = Handler(this, &TfrmMain::scVDivCh1Change);
        probe->OnClick = Handler(this, &TfrmMain::cmdProbeCh1Click);
    } else {
        grpChannel2 = group;
        lblYPosCh2 = yPosLabel;
        scYPosCh2 = yPos;
        lblYPosCh2Val = yPosValue;
        Shape2 = shape;
        spACCh2 = ac;
        spDCCh2 = dc;
        spGNDCh2 = gnd;
        lblVDivCh2 = vDivLabel;
        scVDivCh2 = vDiv;
        lblVDivCh2Val = vDivValue;
        cmdProbeCh2 = probe;
        yPos->OnChange = Handler(this, &TfrmMain::scYPosCh2Change);
        ac->OnClick = dc->OnClick = Handler(this, &TfrmMain::inpCouplCh2);
        gnd->OnClick = Handler(this, &TfrmMain::spGNDCh2Click);
        vDiv->OnChange = Handler(this, &TfrmMain::scVDivCh2Change);
        probe->OnClick = Handler(this, &TfrmMain::cmdProbeCh2Click);
    }
}

// --- From the control to the window ---------------------------------------------------------

void TfrmMain::UpdateControls() {
    // While this guard is alive, every binding handler that fires because of a setter below
    // returns without writing to the control.
    UpdatingScope updating(FUpdating);
    chkHold->SetChecked(axQdr615->Hold());
    chkAutorange->SetChecked(axQdr615->AutoRange());
    // Widened before subtracting, so a mode of 0 gives -1 instead of wrapping around as an
    // unsigned value.
    grpChannel->SetItemIndex(static_cast<long long>(axQdr615->ChannelMode()) - 1);
    // Edges other than 1 and 2 leave both slope buttons as they are.
    switch (axQdr615->TriggerEdge()) {
        case 1:
            cmdTrigSlopeRising->SetDown(true);
            break;
        case 2:
            cmdTrigSlopeFalling->SetDown(true);
            break;
        default:
            break;
    }
    cboTrigChan->SetItemIndex(static_cast<long long>(axQdr615->TriggerChannel()) - 1);
    cboTrigMode->SetItemIndex(axQdr615->TriggerMode());

    // Limits reported the wrong way round are taken as the range they span, so the bar keeps a
    // valid range and the rest of the refresh still runs.
    const int lower = axQdr615->TriggerLLimit();
    const int upper = axQdr615->TriggerULimit();
    scTrigLvl->SetRange(std::min(lower, upper), std::max(lower, upper));
    // Inverted bar: position = Max + Min - level. With limits 50..255 and level 100, the position
    // is 205, and scTrigLvlChange maps 255 + 50 - 205 back to 100.
    scTrigLvl->SetPosition(scTrigLvl->Max() + scTrigLvl->Min() - axQdr615->TriggerLevel());

    // Inverted bar: a Y position of 200 on the 0..255 bar becomes position 255 - 200 = 55.
    scYPosCh1->SetPosition(scYPosCh1->Max() - axQdr615->YPosCh1());
    scYPosCh2->SetPosition(scYPosCh2->Max() - axQdr615->YPosCh2());
    lblYPosCh1Val->SetCaption(vcl::IntToStr(axQdr615->YPosCh1()));
    lblYPosCh2Val->SetCaption(vcl::IntToStr(axQdr615->YPosCh2()));

    const std::uint32_t timebase = axQdr615->Timebase();
    // Clamped to the largest int so that the cast never turns a large unsigned value negative.
    scTimebase->SetPosition(static_cast<int>(std::min<std::uint32_t>(timebase, 0x7FFFFFFF)));
    lblTimebaseValue->SetCaption(TimebaseLabel(timebase));

    lblVDivCh1Val->SetCaption(VDivLabel(axQdr615->ProbeMode(1), axQdr615->VDivCh1()));
    lblVDivCh2Val->SetCaption(VDivLabel(axQdr615->ProbeMode(2), axQdr615->VDivCh2()));
    scVDivCh1->SetPosition(
        static_cast<int>(std::min<std::uint32_t>(axQdr615->VDivCh1(), 0x7FFFFFFF)));
    scVDivCh2->SetPosition(
        static_cast<int>(std::min<std::uint32_t>(axQdr615->VDivCh2(), 0x7FFFFFFF)));

    // Coupling 1 pushes AC down and 2 pushes DC down; any other value leaves both buttons
    // untouched.
    const std::pair<vcl::TSpeedButton *, vcl::TSpeedButton *> coupling[] = {{spACCh1, spDCCh1},
                                                                            {spACCh2, spDCCh2}};
    const std::uint32_t couplingValue[] = {axQdr615->InpCouplCh1(), axQdr615->InpCouplCh2()};
    for (int i = 0; i < 2; ++i) {
        if (couplingValue[i] == 1)
            coupling[i].first->SetDown(true);
        else if (couplingValue[i] == 2)
            coupling[i].second->SetDown(true);
    }

    vcl::TSpeedButton *const probe[] = {cmdProbeCh1, cmdProbeCh2};
    // Factor 1 raises the x10 button and factor 10 lowers it; other factors leave it as it is.
    for (std::uint32_t chan = 1; chan <= 2; ++chan) {
        const std::uint32_t factor = axQdr615->ProbeMode(chan);
        if (factor == 1)
            probe[chan - 1]->SetDown(false);
        else if (factor == 10)
            probe[chan - 1]->SetDown(true);
    }

    spGNDCh1->SetDown(axQdr615->GroundCh1());
    spGNDCh2->SetDown(axQdr615->GroundCh2());
}

// While connected the port panel is disabled, so the port cannot change under a live link.
// LinkLost enables Disconnect again after calling this, so that Disconnect can end the wait.
void TfrmMain::UpdateConnectionState(bool connected) {
    vcl::SetEnabled(itConnect, !connected);
    vcl::SetEnabled(itDisconnect, connected);
    vcl::SetEnabled(itRefreshSettings, connected);
    vcl::SetEnabled(pnlControls, connected);
    vcl::SetEnabled(pnlSettings, !connected);
}

void TfrmMain::ConnectScope() {
    // A pending wait for a lost port ends before a manual connect, so the timer does not try to
    // reconnect as well.
    StopWaitingForPort();
    axQdr615->SetPort(vcl::ToUtf16(cboPort->Text()));
    if (axQdr615->Connect()) {
        // Settings are requested before the window enters the connected state. StartWatching then
        // records who answered on the port and starts the link timer.
        axQdr615->RequestSettings();
        UpdateConnectionState(true);
        StartWatching();
    } else {
        // On failure nothing changes: the window stays disconnected, and the reason is derived
        // from the port's text.
        ShowMessageBox("Unable to connect", "Error", ConnectFailureReason(cboPort->Text()),
                       BoxIcon::Error);
    }
}

void TfrmMain::DisconnectScope() {
    StopWaitingForPort();
    // Cleared before Disconnect, so a LinkLost still queued from the control returns early instead
    // of starting a wait.
    FWatching = false;
    // Removes any waiting or no-signal words from the scope's screen.
    SetScreenNote(ScreenNote::None);
    axQdr615->Disconnect();
    UpdateConnectionState(false);
}

// --- Menu -------------------------------------------------------------------------------------

void TfrmMain::itConnectClick() {
    ConnectScope();
}
void TfrmMain::itDisconnectClick() {
    DisconnectScope();
}
void TfrmMain::itExitClick() {
    Close();
}
void TfrmMain::itRefreshsettingsClick() {
    axQdr615->RequestSettings();
}

void TfrmMain::itAboutClick() {
    // SplashScreen may be null, in which case About does nothing.
    if (SplashScreen)
        SplashScreen->ShowModal();
}

void TfrmMain::axQdr615SettingsChanged() {
    // Recorded even when the refresh itself is dropped, so the no-signal watch still counts the
    // scope as having answered.
    FAnswered = true;
    // A change reported while a refresh runs is dropped: no nested refresh.
    if (FUpdating)
        return;
    UpdateControls();
}

// --- From the window to the control ---------------------------------------------------------

void TfrmMain::chkHoldClick() {
    // Every binding handler below follows the same pattern: it writes only when the change comes
    // from the user, not from UpdateControls.
    if (!FUpdating)
        axQdr615->SetHold(chkHold->Checked());
}

void TfrmMain::chkAutorangeClick() {
    if (!FUpdating)
        axQdr615->SetAutoRange(chkAutorange->Checked());
}

void TfrmMain::grpChannelClick() {
    // Item index 0..2 is sent as channel mode 1..3.
    if (!FUpdating)
        axQdr615->SetChannelMode(static_cast<std::uint32_t>(grpChannel->ItemIndex() + 1));
}

void TfrmMain::cmdTrigSlopeRisingClick() {
    // Rising down sends 1 and otherwise 2, the same values that UpdateControls reads back.
    if (!FUpdating)
        axQdr615->SetTriggerEdge(cmdTrigSlopeRising->Down() ? 1 : 2);
}

void TfrmMain::cboTrigChanChange() {
    if (!FUpdating)
        axQdr615->SetTriggerChannel(static_cast<std::uint32_t>(cboTrigChan->ItemIndex() + 1));
}

void TfrmMain::cboTrigModeChange() {
    // The combo index is sent unchanged as the mode.
    if (!FUpdating)
        axQdr615->SetTriggerMode(static_cast<std::uint32_t>(cboTrigMode->ItemIndex()));
}

void TfrmMain::cmdProbeCh1Click() {
    if (!FUpdating)
        axQdr615->SetProbeMode(1, cmdProbeCh1->Down() ? 10 : 1);
}

void TfrmMain::cmdProbeCh2Click() {
    if (!FUpdating)
        axQdr615->SetProbeMode(2, cmdProbeCh2->Down() ? 10 : 1);
}

void TfrmMain::scTimebaseChange() {
    if (!FUpdating)
        axQdr615->SetTimebase(static_cast<std::uint32_t>(scTimebase->Position()));
}

void TfrmMain::scVDivCh1Change() {
    if (!FUpdating)
        axQdr615->SetVDivCh1(static_cast<std::uint32_t>(scVDivCh1->Position()));
}

void TfrmMain::scVDivCh2Change() {
    if (!FUpdating)
        axQdr615->SetVDivCh2(static_cast<std::uint32_t>(scVDivCh2->Position()));
}

// The vertical bars are inverted: the top of a bar is the highest value.
void TfrmMain::scTrigLvlChange() {
    // Maps the bar back to a level and keeps the low 8 bits. For range 50..255 at position 205,
    // the level is 255 + 50 - 205 = 100.
    if (!FUpdating)
        axQdr615->SetTriggerLevel(static_cast<std::uint8_t>(
            (scTrigLvl->Max() + scTrigLvl->Min() - scTrigLvl->Position()) & 0xFF));
}

void TfrmMain::scYPosCh1Change() {
    // Position 55 on the 0..255 bar sends 255 - 55 = 200, masked to 8 bits.
    if (!FUpdating)
        axQdr615->SetYPosCh1(
            static_cast<std::uint8_t>((scYPosCh1->Max() - scYPosCh1->Position()) & 0xFF));
}

void TfrmMain::scYPosCh2Change() {
    if (!FUpdating)
        axQdr615->SetYPosCh2(
            static_cast<std::uint8_t>((scYPosCh2->Max() - scYPosCh2->Position()) & 0xFF));
}

void TfrmMain::inpCouplCh1() {
    // AC down sends 1 and otherwise 2, matching the values UpdateControls reads back.
    if (!FUpdating)
        axQdr615->SetInpCouplCh1(spACCh1->Down() ? 1 : 2);
}

void TfrmMain::inpCouplCh2() {
    if (!FUpdating)
        axQdr615->SetInpCouplCh2(spACCh2->Down() ? 1 : 2);
}

void TfrmMain::spGNDCh1Click() {
    // The GND button's Down state is sent directly as the ground setting.
    if (!FUpdating)
        axQdr615->SetGroundCh1(spGNDCh1->Down());
}

void TfrmMain::spGNDCh2Click() {
    if (!FUpdating)
        axQdr615->SetGroundCh2(spGNDCh2->Down());
}

}  // namespace qdr615app
