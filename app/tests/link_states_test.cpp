// The window and its link, over a fake scope control: a failed connect says why, a lost link
// puts the window in the disconnected state and waits for the port, which Disconnect, another
// port or a connect by hand ends, and a silent scope is said on the screen.
#include <gtest/gtest.h>

#include <QAction>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "form_fixture.h"
#include "test_support/private_home.h"
#include "test_support/pty_scope_peer.h"
#include "test_support/qt_events.h"

namespace qdr615app::test {
namespace {

using test_support::process_events_for;
using test_support::process_events_until;

int CountCalls(const FakeScopeControl &scope, int dispid) {
    return static_cast<int>(std::count_if(scope.calls.begin(), scope.calls.end(),
                                          [&](const Call &c) { return c.dispid == dispid; }));
}

std::u16string LastStatusText(const FakeScopeControl &scope) {
    for (auto it = scope.calls.rbegin(); it != scope.calls.rend(); ++it)
        if (it->dispid == dispid::StatusText)
            return it->args.at(0).text();
    return u"(none)";
}

constexpr const char *kPort = "COM9";

class LinkStates : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        home_.emplace();
        // The user's own name for a serial device: one that a reconnect can recognise
        // (/dev/null stands in for the device; it is only looked at).
        std::filesystem::create_directories(home_->ports_folder());
        std::filesystem::create_symlink("/dev/null", home_->ports_folder() / "com9");
        previousDetailsHook_ = SetMessageBoxDetailsHook(
            [this](const QString &, const QString &, const QString &details) {
                messageBoxDetails.push_back(details);
            });
    }
    void TearDown() override {
        SetMessageBoxDetailsHook(std::move(previousDetailsHook_));
        FormTest::TearDown();
        home_.reset();
    }

    // Connected through the window on `port`, then the link is lost.
    void ConnectThenLose(const QString &port) {
        form->cboPort->SetText(port);
        scope->connectResult = true;
        form->ConnectScope();
        ASSERT_TRUE(form->pnlControls->isEnabled());
        scope->connectResult = false;
        scope->calls.clear();
        scope->Fire(dispid::LinkLost);
        ASSERT_TRUE(process_events_until([&] { return form->WaitingForPort(); },
                                         std::chrono::milliseconds(2000)));
    }

    std::optional<test_support::PrivateHome> home_;
    std::vector<QString> messageBoxDetails;  // the second part of each box
    MessageBoxDetailsHook previousDetailsHook_;
};

TEST_F(LinkStates, FailedConnectSaysWhyInTheBoxsSecondPart) {
    const std::string plain = home_->config().string() + "/not-a-port";
    std::filesystem::create_directories(home_->config());
    FILE *f = std::fopen(plain.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const struct {
        QString port;
        QString details;
    } cases[] = {
        {"/dev/qdr615-no-such-port", "No such device (/dev/qdr615-no-such-port)"},
        {QString::fromStdString(plain),
         QString::fromStdString("Not a serial port (" + plain + ")")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.port.toStdString());
        form->cboPort->SetText(c.port);
        form->ConnectScope();
        ASSERT_FALSE(messageBoxes.empty());
        EXPECT_EQ(messageBoxes.back().first, "Unable to connect");
        EXPECT_EQ(messageBoxes.back().second, "Error");
        EXPECT_EQ(messageBoxDetails.back(), c.details);
    }
}

TEST_F(LinkStates, LostLinkDisconnectsAndWaitsWithWordsButNoBox) {
    ConnectThenLose(kPort);
    const std::vector<Call> expected = {
        MethodCall(dispid::Disconnect),
        PutCall(dispid::StatusText, com::Variant::bstr(u"Waiting for COM9 to come back"))};
    EXPECT_EQ(scope->calls, expected);
    EXPECT_TRUE(messageBoxes.empty());
    // Disconnected state, with Disconnect left to end the wait.
    EXPECT_TRUE(form->itConnect->isEnabled());
    EXPECT_TRUE(form->itDisconnect->isEnabled());
    EXPECT_FALSE(form->itRefreshSettings->isEnabled());
    EXPECT_FALSE(form->pnlControls->isEnabled());
    EXPECT_TRUE(form->pnlSettings->isEnabled());
}

TEST_F(LinkStates, TheSamePortComingBackIsConnectedWithoutAClick) {
    ConnectThenLose(kPort);
    // The port is still gone: the window tries, and keeps waiting.
    ASSERT_TRUE(process_events_until([&] { return CountCalls(*scope, dispid::Connect) >= 2; },
                                     std::chrono::milliseconds(3000)));
    EXPECT_TRUE(form->WaitingForPort());
    scope->connectResult = true;  // back
    ASSERT_TRUE(process_events_until([&] { return !form->WaitingForPort(); },
                                     std::chrono::milliseconds(3000)));
    EXPECT_EQ(CountCalls(*scope, dispid::RequestSettings), 1);
    EXPECT_EQ(LastStatusText(*scope), u"");
    EXPECT_TRUE(form->pnlControls->isEnabled());
    EXPECT_FALSE(form->itConnect->isEnabled());
    EXPECT_TRUE(messageBoxes.empty());
}

// Whatever program gets a pseudo-terminal next would pass for the scope: one named by hand is
// not waited for, and nothing is opened there again without a click.
TEST_F(LinkStates, APseudoTerminalNamedByHandIsNotWaitedFor) {
    test_support::PtyScopePeer pty;
    ASSERT_TRUE(pty.ok());
    form->cboPort->SetText(QString::fromStdString(pty.path()));
    scope->connectResult = true;  // any attempt would connect
    form->ConnectScope();
    ASSERT_TRUE(form->pnlControls->isEnabled());
    scope->calls.clear();
    scope->Fire(dispid::LinkLost);
    process_events_for(std::chrono::milliseconds(800));  // several intervals
    EXPECT_FALSE(form->WaitingForPort());
    EXPECT_EQ(CountCalls(*scope, dispid::Disconnect), 1);
    EXPECT_EQ(CountCalls(*scope, dispid::Connect), 0) << "opened again without a click";
    EXPECT_FALSE(form->pnlControls->isEnabled());
    EXPECT_TRUE(form->itConnect->isEnabled());
    EXPECT_FALSE(form->itDisconnect->isEnabled());
    EXPECT_TRUE(messageBoxes.empty());
}

TEST_F(LinkStates, DisconnectAnotherPortOrAConnectByHandEndTheWait) {
    const struct {
        const char *name;
        std::function<void(TfrmMain &)> act;
    } endings[] = {
        {"Disconnect", [](TfrmMain &f) { f.itDisconnect->trigger(); }},
        {"another port", [](TfrmMain &f) { f.cboPort->SetText("/dev/qdr615-other"); }},
        {"Connect by hand", [](TfrmMain &f) { f.itConnect->trigger(); }},
    };
    for (const auto &e : endings) {
        SCOPED_TRACE(e.name);
        ConnectThenLose(kPort);
        e.act(*form);
        ASSERT_TRUE(process_events_until([&] { return !form->WaitingForPort(); },
                                         std::chrono::milliseconds(2000)));
        const int connects = CountCalls(*scope, dispid::Connect);
        process_events_for(std::chrono::milliseconds(700));  // several intervals
        EXPECT_EQ(CountCalls(*scope, dispid::Connect), connects) << "still trying";
        EXPECT_EQ(LastStatusText(*scope), u"");
        EXPECT_FALSE(form->pnlControls->isEnabled());
        EXPECT_FALSE(form->itDisconnect->isEnabled());
        messageBoxes.clear();
    }
}

TEST_F(LinkStates, ASilentScopeInRunModeIsSaidOnTheScreenUntilFramesCome) {
    using namespace dispid;
    scope->SetUI4(TriggerMode, 1);  // run
    scope->SetBool(Hold, false);
    scope->SetUI4(Timebase, 0);  // 25 ns/div: limit about 2.3 s
    scope->SetUI4(ChannelMode, 3);
    scope->SetUI4(SampleFrames, 0);
    scope->connectResult = true;
    form->ConnectScope();
    scope->Fire(SettingsChanged);  // the scope answered: run mode
    ASSERT_TRUE(process_events_until([&] { return CountCalls(*scope, StatusText) == 1; },
                                     std::chrono::milliseconds(8000)));
    EXPECT_EQ(LastStatusText(*scope),
              u"No signal from the scope\nWrong port, or the scope is off?");
    scope->SetUI4(SampleFrames, 1);  // frames arrive
    ASSERT_TRUE(process_events_until([&] { return CountCalls(*scope, StatusText) == 2; },
                                     std::chrono::milliseconds(2000)));
    EXPECT_EQ(LastStatusText(*scope), u"");
    EXPECT_TRUE(messageBoxes.empty());
}

TEST_F(LinkStates, APortWhereNothingAnswersSaysNoSignal) {
    scope->SetUI4(dispid::TriggerMode, 0);  // as a new record reads: normal
    scope->connectResult = true;
    form->ConnectScope();
    ASSERT_TRUE(process_events_until([&] { return CountCalls(*scope, dispid::StatusText) == 1; },
                                     std::chrono::milliseconds(8000)));
    EXPECT_EQ(LastStatusText(*scope),
              u"No signal from the scope\nWrong port, or the scope is off?");
}

TEST_F(LinkStates, NormalModeOrHoldNeverSaysNoSignal) {
    using namespace dispid;
    const struct {
        std::uint32_t mode;
        bool hold;
    } quiet[] = {{0, false}, {2, false}, {1, true}};
    for (const auto &q : quiet) {
        SCOPED_TRACE(q.mode);
        scope->SetUI4(TriggerMode, q.mode);
        scope->SetBool(Hold, q.hold);
        scope->SetUI4(Timebase, 0);
        scope->connectResult = true;
        form->ConnectScope();
        scope->Fire(dispid::SettingsChanged);                 // the scope answered
        process_events_for(std::chrono::milliseconds(2800));  // past the limit of a streaming scope
        EXPECT_EQ(CountCalls(*scope, StatusText), 0);
        form->DisconnectScope();
    }
}

}  // namespace
}  // namespace qdr615app::test
