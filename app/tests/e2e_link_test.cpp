// The window with the real control, device library and simulator when the link goes: the
// simulator killed, the window disconnected with the words on the screen, waiting for that very
// simulator: another one on the same COM name, or another program on a terminal named by hand,
// is never taken for it; Disconnect ending the wait; and a simulator that stops sending said on
// the screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <iostream>
#include <memory>
#include <vector>

#include "ScopeForm.h"
#include "serialport/open_failure.h"
#include "test_support/control_registration.h"
#include "test_support/private_home.h"
#include "test_support/qt_application.h"
#include "test_support/qt_events.h"
#include "test_support/qt_pool_under_tsan.h"
#include "test_support/pty_scope_peer.h"
#include "test_support/simulator_process.h"

#if defined(__SANITIZE_ADDRESS__)
// Under load, one 152-byte allocation made inside QtCore (its stack shows no frame of ours) is
// sometimes still held when this program ends after the scope was killed or stopped mid-stream.
// It is the per-thread data that QtCore makes with each QThread; the only QThreads here are those
// of Qt's own thread pool, which the style uses while drawing the window. The exemption covers
// every leak with a QtCore frame on its stack, in this program only; the control's and the
// window's own tests keep the full leak check.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions() {
    return "leak:libQt6Core.so.6\n";
}
#endif

namespace qdr615app::test {
namespace {

using test_support::PrivateHome;
using test_support::process_events_for;
using test_support::process_events_until;
using test_support::PtyScopePeer;
using test_support::register_control_module;
using test_support::SimulatorProcess;

constexpr std::chrono::milliseconds kWait{20000};  // generous: the sanitizers slow the whole chain
constexpr const char *kPort = "COM7";

// Pixels of the screen's middle that are neither background, grid nor trace: the words.
int WordPixels(QWidget *screen) {
    QImage image(screen->size(), QImage::Format_RGB32);
    screen->render(&image);
    int count = 0;
    for (int y = 96; y < 160; ++y)
        for (int x = 128; x < 384; ++x) {
            const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
            count += pixel != 0 && pixel != 0x484848 && pixel != 0x00FF00 && pixel != 0xFF0000;
        }
    return count;
}

class LinkEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(register_control_module(QDR615_REGSVR_PATH, QDR615_CONTROL_MODULE));
        StartSimulator();
        form_ = std::make_unique<TfrmMain>([](TQdr615Control &site) {
            site.CreateScopeControl(com::Registry::per_user(), axQdr615PersistedState);
        });
        form_->show();
        form_->cboPort->SetText(kPort);
    }
    void TearDown() override {
        form_.reset();
        sim_.reset();
    }

    void StartSimulator() {
        sim_ = std::make_unique<SimulatorProcess>(QDR615_SIM_PATH,
                                                  std::vector<std::string>{"--port", kPort});
        ASSERT_NE(sim_->first_line().find("/dev/"), std::string::npos) << sim_->first_line();
    }

    TQdr615Control &site() { return *form_->axQdr615; }

    // Waits until sample frames arrive (more than `after` of them).
    bool FramesMove(std::uint32_t after = 0) {
        return process_events_until([&] { return site().SampleFrames() > after + 1; }, kWait);
    }

    PrivateHome home_;
    std::unique_ptr<SimulatorProcess> sim_;
    std::unique_ptr<TfrmMain> form_;
};

TEST_F(LinkEndToEnd, KilledScopeIsSaidAndAnotherSimulatorOnItsNameIsNotTakenForIt) {
    form_->itConnect->trigger();
    ASSERT_TRUE(form_->pnlControls->isEnabled()) << "connect failed";
    ASSERT_TRUE(FramesMove());
    EXPECT_EQ(WordPixels(site().ControlWindow()), 0) << "words on a live screen";

    const std::string first = sim_->first_line();
    sim_->stop(SIGKILL);  // as an adapter is pulled: no clean-up
    ASSERT_TRUE(process_events_until([&] { return form_->WaitingForPort(); }, kWait));
    EXPECT_FALSE(form_->pnlControls->isEnabled());
    EXPECT_TRUE(form_->pnlSettings->isEnabled());
    EXPECT_TRUE(form_->itConnect->isEnabled());
    EXPECT_EQ(site().LinkState(), LinkStateValue::Lost);
    EXPECT_EQ(site().StatusText(), u"Waiting for COM7 to come back");
    EXPECT_GT(WordPixels(site().ControlWindow()), 200) << "no words on the screen";
    // The dead simulator's link is not followed to another port meanwhile.
    process_events_for(std::chrono::milliseconds(700));
    EXPECT_TRUE(form_->WaitingForPort());

    // A new simulator on the same name, often on the very terminal the first one had, is
    // another scope: the window keeps waiting and leaves it to its own clients.
    StartSimulator();
    std::cout << "[ note ] before: " << first << "\n[ note ] after:  " << sim_->first_line()
              << "\n";
    process_events_for(std::chrono::milliseconds(1500));  // several tries' worth
    EXPECT_TRUE(form_->WaitingForPort());
    EXPECT_NE(site().LinkState(), LinkStateValue::Connected);
    EXPECT_EQ(site().StatusText(), u"Waiting for COM7 to come back");
    EXPECT_EQ(serialport::describe_open_failure(kPort), "") << "the newcomer's port is held";

    // Connect by hand takes it.
    QElapsedTimer back;
    back.start();
    form_->itConnect->trigger();
    ASSERT_TRUE(form_->pnlControls->isEnabled()) << "connect failed";
    EXPECT_FALSE(form_->WaitingForPort());
    ASSERT_TRUE(FramesMove()) << "traces do not move again";
    std::cout << "[ figure ] frames moving " << back.elapsed() << " ms after Connect\n";
    EXPECT_EQ(site().LinkState(), LinkStateValue::Connected);
    EXPECT_EQ(site().StatusText(), u"");
    EXPECT_EQ(WordPixels(site().ControlWindow()), 0) << "words left after the return";
}

// Connected to the simulator's terminal named by hand: once it is killed, whatever program gets
// that terminal next is not the scope, and the window never opens it by itself.
TEST_F(LinkEndToEnd, ATerminalNamedByHandIsNotOpenedAgainForAnotherProgram) {
    const std::string line = sim_->first_line();
    const size_t at = line.find("/dev/");
    const std::string terminal = line.substr(at, line.find_first_of(", ", at) - at);
    form_->cboPort->SetText(QString::fromStdString(terminal));
    form_->itConnect->trigger();
    ASSERT_TRUE(form_->pnlControls->isEnabled()) << "connect failed";
    ASSERT_TRUE(FramesMove());

    sim_->stop(SIGKILL);
    ASSERT_TRUE(process_events_until([&] { return !form_->pnlControls->isEnabled(); }, kWait));
    // Another program takes the terminal: terminals are handed out lowest number first.
    std::vector<std::unique_ptr<PtyScopePeer>> taken;
    PtyScopePeer *other = nullptr;
    while (other == nullptr && taken.size() < 16) {
        taken.push_back(std::make_unique<PtyScopePeer>());
        if (taken.back()->ok() && taken.back()->path() == terminal)
            other = taken.back().get();
    }
    if (other == nullptr)
        GTEST_SKIP() << terminal << " went to another program of this machine first";
    process_events_for(std::chrono::milliseconds(1000));  // several tries' worth
    EXPECT_FALSE(form_->WaitingForPort());
    EXPECT_EQ(other->open_count(), 0) << "the window opened another program's terminal";
    EXPECT_TRUE(other->drain().empty()) << "the window wrote to another program's terminal";
    EXPECT_NE(site().LinkState(), LinkStateValue::Connected);
}

TEST_F(LinkEndToEnd, DisconnectDuringTheWaitStopsIt) {
    form_->itConnect->trigger();
    ASSERT_TRUE(FramesMove());
    sim_->stop(SIGKILL);
    ASSERT_TRUE(process_events_until([&] { return form_->WaitingForPort(); }, kWait));
    form_->itDisconnect->trigger();
    EXPECT_FALSE(form_->WaitingForPort());

    StartSimulator();
    process_events_for(std::chrono::milliseconds(1500));  // several tries' worth
    EXPECT_FALSE(form_->pnlControls->isEnabled());
    EXPECT_NE(site().LinkState(), LinkStateValue::Connected);
    EXPECT_EQ(site().StatusText(), u"");
}

TEST_F(LinkEndToEnd, AScopeThatStopsSendingIsSaidUntilItSendsAgain) {
    form_->itConnect->trigger();
    ASSERT_TRUE(FramesMove());  // run mode at 1 ms/div: the limit is about 2.3 s
    sim_->signal(SIGSTOP);
    ASSERT_TRUE(process_events_until(
        [&] { return site().StatusText().starts_with(u"No signal from the scope"); }, kWait));
    EXPECT_GT(WordPixels(site().ControlWindow()), 200);
    EXPECT_EQ(site().LinkState(), LinkStateValue::Connected);
    sim_->signal(SIGCONT);
    ASSERT_TRUE(process_events_until([&] { return site().StatusText().empty(); }, kWait));
}

}  // namespace
}  // namespace qdr615app::test
