// The main window and its link: a lost link, the wait for the port to come back, and a scope
// that has gone silent. The words go on the scope control's screen; no message box.
#include <QAction>
#include <QTimer>
#include <exception>

#include "ErrorReport.h"
#include "ScopeForm.h"
#include "serialport/port_identity.h"
#include "serialport/port_name.h"

namespace qdr615app {

namespace {

constexpr const char16_t *kNoSignal = u"No signal from the scope\nWrong port, or the scope is off?";

serialport::port_identity Identify(const std::string &port) {
    return serialport::identify_port(port, user_config_home());
}

}  // namespace

void TfrmMain::axQdr615LinkLost() {
    // The control tells this from inside its notification: act once it has returned.
    QTimer::singleShot(0, this, [this] {
        try {
            LinkLost();
        } catch (const std::exception &error) {
            ReportError(error);
        }
    });
}

void TfrmMain::LinkLost() {
    if (!FWatching)
        return;  // disconnected meanwhile
    FWatching = false;
    const std::string port = cboPort->Text().toStdString();
    axQdr615->Disconnect();  // frees the port for its return
    UpdateConnectionState(false);
    // Only a scope that can be recognised is waited for: a pseudo-terminal named by hand would
    // be taken from whichever program gets it next.
    if (!FConnectedPort.recognisable())
        return;
    itDisconnect->setEnabled(true);  // Disconnect ends the wait
    FPortWait.Start(port, PortReturnWait::Clock::now());
    SetScreenNote(ScreenNote::WaitingForPort);
    tmrLink->start();
}

void TfrmMain::StartWatching() {
    FConnectedPort = Identify(cboPort->Text().toStdString());
    FNoSignal.Reset(NoSignalWatch::Clock::now());
    FAnswered = false;
    FWatching = true;
    tmrLink->start();
}

void TfrmMain::StopWaitingForPort() {
    if (!FPortWait.Waiting())
        return;
    FPortWait.Stop();
    itDisconnect->setEnabled(false);
    SetScreenNote(ScreenNote::None);
}

bool TfrmMain::TryReconnect() {
    // Only the very scope that was lost: the same simulator, or the same device.
    const std::string port = FPortWait.Port();
    if (!serialport::same_scope(FConnectedPort, Identify(port)))
        return false;
    axQdr615->SetPort(QString::fromStdString(port).toStdU16String());
    if (!axQdr615->Connect())
        return false;
    if (!serialport::same_scope(FConnectedPort, Identify(port))) {
        axQdr615->Disconnect();  // changed hands meanwhile: no command went out
        return false;
    }
    axQdr615->RequestSettings();
    UpdateConnectionState(true);
    SetScreenNote(ScreenNote::None);
    StartWatching();
    return true;
}

void TfrmMain::tmrLinkTimer() {
    if (FPortWait.Waiting()) {
        if (cboPort->Text().toStdString() != FPortWait.Port())
            StopWaitingForPort();  // another port chosen
        else
            FPortWait.Tick(PortReturnWait::Clock::now(), [this] { return TryReconnect(); });
    } else if (FWatching) {
        ScopeActivity activity;
        activity.triggerMode = axQdr615->TriggerMode();
        activity.hold = axQdr615->Hold();
        activity.timebase = axQdr615->Timebase();
        activity.channelMode = axQdr615->ChannelMode();
        activity.sampleFrames = axQdr615->SampleFrames();
        activity.answered = FAnswered;
        const bool silent = FNoSignal.Silent(activity, NoSignalWatch::Clock::now());
        if (silent || FScreenNote == ScreenNote::NoSignal)
            SetScreenNote(silent ? ScreenNote::NoSignal : ScreenNote::None);
    }
    if (!FPortWait.Waiting() && !FWatching)
        tmrLink->stop();
}

void TfrmMain::SetScreenNote(ScreenNote note) {
    if (note == FScreenNote)
        return;
    FScreenNote = note;
    switch (note) {
        case ScreenNote::None:
            axQdr615->SetStatusText(u"");
            break;
        case ScreenNote::WaitingForPort:
            axQdr615->SetStatusText(u"Waiting for " + cboPort->Text().toStdU16String() +
                                    u" to come back");
            break;
        case ScreenNote::NoSignal:
            axQdr615->SetStatusText(kNoSignal);
            break;
    }
}

}  // namespace qdr615app
