// Connecting and disconnecting: the calls made, the menu and panel states, the failure message.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>

#include "form_fixture.h"

namespace qdr615app::test {
namespace {

using ConnectionTest = FormTest;

// One snapshot of the five menu items and two panels; the defaulted equality and the stream
// operator let EXPECT_EQ compare snapshots and print them on failure.
struct Enabled {
    bool connect, disconnect, refresh, exit, about, controls, settings;
    friend bool operator==(const Enabled &, const Enabled &) = default;
};

std::ostream &operator<<(std::ostream &out, const Enabled &e) {
    return out << "connect " << e.connect << " disconnect " << e.disconnect << " refresh "
               << e.refresh << " exit " << e.exit << " about " << e.about << " controls "
               << e.controls << " settings " << e.settings;
}

Enabled StateOf(const TfrmMain &f) {
    return {f.itConnect->isEnabled(),         f.itDisconnect->isEnabled(),
            f.itRefreshSettings->isEnabled(), f.itExit->isEnabled(),
            f.itAbout->isEnabled(),           f.pnlControls->isEnabled(),
            f.pnlSettings->isEnabled()};
}

// At creation every menu item is enabled, the controls panel disabled and the settings panel
// enabled. Disconnected turns off Disconnect and Refresh, and connected swaps both panels and the
// Connect and Disconnect items.
constexpr Enabled kAtCreation{true, true, true, true, true, false, true};
constexpr Enabled kDisconnected{true, false, false, true, true, false, true};
constexpr Enabled kConnected{false, true, true, true, true, true, false};

TEST_F(ConnectionTest, AtCreationEveryMenuItemIsEnabledAndOnlyThePortBoxIsUsable) {
    EXPECT_EQ(StateOf(*form), kAtCreation);
    EXPECT_FALSE(form->scTimebase->isEnabled());  // disabled with its panel
    EXPECT_FALSE(form->axQdr615->isEnabled());
    EXPECT_TRUE(form->cboPort->isEnabled());
    EXPECT_EQ(form->cboPort->Text(), "COM1");
}

TEST_F(ConnectionTest, ConnectionStateSetsMenuAndPanels) {
    // Connected, then disconnected, then connected again, so the state is shown to follow the
    // argument alone and not the state before.
    const std::pair<bool, Enabled> cases[] = {
        {true, kConnected}, {false, kDisconnected}, {true, kConnected}};
    for (const auto &[connected, expected] : cases) {
        form->UpdateConnectionState(connected);
        EXPECT_EQ(StateOf(*form), expected);
        EXPECT_EQ(form->scYPosCh2->isEnabled(), connected);  // children follow their panel
        EXPECT_EQ(form->cboPort->isEnabled(), !connected);
    }
}

// On success the combo's text is written as Port, then Connect and RequestSettings are called in
// that order, with no setting read yet.
TEST_F(ConnectionTest, SuccessfulConnectWritesPortConnectsAndAsksForSettings) {
    scope->connectResult = true;
    form->itConnect->trigger();
    const std::vector<Call> expected = {PutCall(dispid::Port, com::Variant::bstr(u"COM1")),
                                        MethodCall(dispid::Connect),
                                        MethodCall(dispid::RequestSettings)};
    EXPECT_EQ(scope->calls, expected);
    EXPECT_EQ(StateOf(*form), kConnected);
    EXPECT_TRUE(messageBoxes.empty());
    EXPECT_EQ(scope->gets, 0);  // the window shows nothing until the scope answers
}

// Three failed attempts add one "Unable to connect" box each, and the window stays in its creation
// state each time.
TEST_F(ConnectionTest, FailedConnectShowsTheMessageEachTimeAndChangesNothingElse) {
    scope->connectResult = false;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        scope->calls.clear();
        form->itConnect->trigger();
        const std::vector<Call> expected = {PutCall(dispid::Port, com::Variant::bstr(u"COM1")),
                                            MethodCall(dispid::Connect)};
        EXPECT_EQ(scope->calls, expected);
        ASSERT_EQ(messageBoxes.size(), static_cast<std::size_t>(attempt));
        EXPECT_EQ(messageBoxes.back().first, "Unable to connect");
        EXPECT_EQ(messageBoxes.back().second, "Error");
        EXPECT_EQ(StateOf(*form), kAtCreation);
        EXPECT_EQ(form->cboPort->Text(), "COM1");
    }
}

// A failed connection keeps whatever state the window was in, here the disconnected one.
TEST_F(ConnectionTest, FailedConnectAfterADisconnectKeepsTheDisconnectedState) {
    form->UpdateConnectionState(false);
    form->ConnectScope();
    EXPECT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(StateOf(*form), kDisconnected);
}

// Spaces, lower case, a device path, an empty text and a non-ASCII character must all reach the
// Port write unchanged. The control reports failure here, so each attempt adds one message box,
// one per text.
TEST_F(ConnectionTest, PortTextIsPassedUnchanged) {
    const QString texts[] = {"COM4",
                             "com2",
                             " COM3 ",
                             "/dev/ttyUSB0",
                             "no such port",
                             "",
                             QString("COM") + QChar(0x00B5)};
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        scope->calls.clear();
        form->cboPort->lineEdit()->setText(text);
        form->ConnectScope();
        ASSERT_FALSE(scope->calls.empty());
        EXPECT_EQ(scope->calls[0],
                  PutCall(dispid::Port, com::Variant::bstr(text.toStdU16String())));
    }
    EXPECT_EQ(messageBoxes.size(), std::size(texts));
}

TEST_F(ConnectionTest, PickedPortIsPassedAsListed) {
    // Item 2 of the port list is "COM3".
    form->cboPort->setCurrentIndex(2);
    form->ConnectScope();
    ASSERT_FALSE(scope->calls.empty());
    EXPECT_EQ(scope->calls[0], PutCall(dispid::Port, com::Variant::bstr(u"COM3")));
}

// Disconnect calls the control even with no connection made, and also after a successful one.
TEST_F(ConnectionTest, DisconnectCallsTheControlAndShowsTheDisconnectedState) {
    // Before any connection too: the control is told, the menu comes into line.
    form->itDisconnect->trigger();
    EXPECT_EQ(scope->calls, std::vector<Call>{MethodCall(dispid::Disconnect)});
    EXPECT_EQ(StateOf(*form), kDisconnected);

    scope->connectResult = true;
    form->ConnectScope();
    scope->calls.clear();
    form->itDisconnect->trigger();
    EXPECT_EQ(scope->calls, std::vector<Call>{MethodCall(dispid::Disconnect)});
    EXPECT_EQ(StateOf(*form), kDisconnected);
}

// Refresh only asks the scope to report; the reads come later, with the SettingsChanged event.
TEST_F(ConnectionTest, RefreshSettingsOnlyAsksTheScope) {
    ConnectAndRefresh();
    form->itRefreshSettings->trigger();
    EXPECT_EQ(scope->calls, std::vector<Call>{MethodCall(dispid::RequestSettings)});
    EXPECT_EQ(scope->gets, 0);
}

TEST_F(ConnectionTest, FailingControlCallIsReportedAndTheWindowCarriesOn) {
    // A second window hosting its own control, whose Connect and RequestSettings calls throw. No
    // exception may leave the menu handlers, and no "Unable to connect" box may appear, because a
    // throwing call is not a refused connection.
    auto throwing = std::make_shared<FakeScopeControl>();
    throwing->failing = {dispid::Connect, dispid::RequestSettings};
    TfrmMain other([&](TQdr615Control &site) { throwing->HostIn(site); });
    EXPECT_NO_THROW(other.itConnect->trigger());
    EXPECT_NO_THROW(other.itRefreshSettings->trigger());
    EXPECT_TRUE(messageBoxes.empty());  // a failing call is not a failed connection
    EXPECT_EQ(StateOf(other), kAtCreation);
}

}  // namespace
}  // namespace qdr615app::test
