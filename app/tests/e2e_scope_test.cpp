// The program's main window with the real scope control, device library and simulator: connect,
// both traces drawn, and each control of the window reaching the scope and coming back through
// its echo.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QImage>
#include <QWidget>

#include "ScopeForm.h"
#include "ScopeLabels.h"
#include "test_support/control_registration.h"
#include "test_support/file_text.h"
#include "test_support/private_home.h"
#include "test_support/qt_application.h"
#include "test_support/qt_events.h"
#include "test_support/qt_pool_under_tsan.h"
#include "test_support/simulator_log.h"
#include "test_support/simulator_process.h"

namespace qdr615app::test {
namespace {

using test_support::count_frames;
using test_support::PrivateHome;
using test_support::process_events_until;
using test_support::read_frame_log;
using test_support::register_control_module;
using test_support::SimulatorProcess;

// Under the sanitizers the whole chain is many times slower: waits are generous.
constexpr std::chrono::milliseconds kWait{20000};

// Counts of pixels in pure green and pure red, the two trace colours checked for.
struct TraceColours {
    int green = 0;
    int red = 0;
};

// Every pixel of the rendered window is scanned, and only exact matches of the two colours are
// counted.
TraceColours CountTraceColours(QWidget *window) {
    // Rendered straight into the window's own pixel format: a grab's pixmap-to-image conversion
    // would run on Qt's thread pool.
    QImage image(window->size(), QImage::Format_RGB32);
    window->render(&image);
    TraceColours found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Masking drops the alpha byte, so only the RGB value is compared.
            const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
            found.green += pixel == 0x00FF00;
            found.red += pixel == 0xFF0000;
        }
    return found;
}

// In Qt, setCurrentIndex alone does not emit `activated`. Emitting it by hand runs the window's
// handler as a user's pick would.
void PickItem(vcl::TComboBox *box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
}

class ScopeEndToEnd : public ::testing::Test {
protected:
    // The module is registered, then the simulator is started with its link and log in the private
    // home, and only then is the form built. The form creates the real control from the per-user
    // registry during construction.
    void SetUp() override {
        ASSERT_TRUE(register_control_module(QDR615_REGSVR_PATH, QDR615_CONTROL_MODULE));
        // `link_` is the path that Connect types into the port box.
        link_ = home_.root().string() + "/scope";
        log_ = home_.root().string() + "/sim.log";
        sim_ = std::make_unique<SimulatorProcess>(
            QDR615_SIM_PATH, std::vector<std::string>{"--link", link_, "--log", log_});
        // The simulator's first output line must name a /dev/ terminal, or it is not serving the
        // link.
        ASSERT_NE(sim_->first_line().find("/dev/"), std::string::npos) << sim_->first_line();

        form_ = std::make_unique<TfrmMain>([](TQdr615Control &site) {
            site.CreateScopeControl(com::Registry::per_user(), axQdr615PersistedState);
        });
        form_->show();
    }
    // The form is destroyed before the simulator, the reverse of their creation.
    void TearDown() override {
        form_.reset();
        sim_.reset();
    }

    // Types the link's path into the port box and picks Device -> Connect.
    void Connect() {
        form_->cboPort->SetText(QString::fromStdString(link_));
        form_->itConnect->trigger();
    }

    PrivateHome home_;
    std::string link_;
    std::string log_;
    std::unique_ptr<SimulatorProcess> sim_;
    std::unique_ptr<TfrmMain> form_;
};

// Before connecting, the screen is 512 by 256 pixels and shows no trace colour at all. After
// connecting, frames must flow and both colours must appear.
TEST_F(ScopeEndToEnd, ConnectDrawsBothTraces) {
    TQdr615Control *site = form_->axQdr615;
    ASSERT_NE(site->ControlWindow(), nullptr);
    EXPECT_EQ(site->ControlWindow()->size(), QSize(512, 256));
    const TraceColours before = CountTraceColours(site->ControlWindow());
    EXPECT_EQ(before.green + before.red, 0) << "traces before connecting";

    Connect();
    ASSERT_TRUE(form_->pnlControls->isEnabled()) << "connect failed";
    // The port box stays disabled while connected and is enabled again after Disconnect.
    EXPECT_FALSE(form_->cboPort->isEnabled());
    // Sample frames keep arriving, and both traces are on the screen.
    ASSERT_TRUE(process_events_until(
        [&] {
            // The log is read afresh on each poll. Only frames the simulator logged as sent with
            // length 1543 count here as sample frames.
            int sample_frames = 0;
            for (const test_support::LoggedFrame &frame : read_frame_log(log_))
                sample_frames += frame.direction == "sent" && frame.length == 1543;
            // At least two frames must arrive, so the stream has kept going past the first.
            return sample_frames >= 2;
        },
        kWait));
    TraceColours traces;
    ASSERT_TRUE(process_events_until(
        [&] {
            // The window is rendered again on each poll, and the last counts are kept for the
            // failure message.
            traces = CountTraceColours(site->ControlWindow());
            return traces.green > 100 && traces.red > 100;
        },
        kWait))
        << "green " << traces.green << ", red " << traces.red;

    form_->itDisconnect->trigger();
    EXPECT_FALSE(form_->pnlControls->isEnabled());
    EXPECT_TRUE(form_->cboPort->isEnabled());
}

// For each row, the scope is first brought to the row's starting value through the control, then
// the window's own widget is operated. The simulator must log the row's command, and both the
// control's value and the widget must show the echo.
TEST_F(ScopeEndToEnd, EachControlReachesTheScopeAndItsEchoUpdatesTheWindow) {
    Connect();
    ASSERT_TRUE(form_->pnlControls->isEnabled()) << "connect failed";
    TfrmMain &f = *form_;
    TQdr615Control &ax = *f.axQdr615;
    // The settings the scope reported on connecting are shown before anything is moved.
    ASSERT_TRUE(process_events_until(
        [&] { return f.lblTimebaseValue->Caption() == TimebaseLabel(ax.Timebase()); }, kWait));

    using QA = QAbstractSlider;
    using Shown = std::function<bool()>;
    // Each row brings the scope to where its move starts, through the control, and makes the
    // move; what it returns tells whether the window shows the echo.
    struct Case {
        const char *name;
        // Counted in the log as received frames, before and after the move.
        const char *command;  // as the simulator's log names the frame it received
        // Runs the setup and the move, and returns the check that is polled for the echo.
        std::function<Shown()> move;
    };
    // Sets a value through the control and waits until the window shows it.
    const auto from = [&](std::function<void()> set, Shown shown) {
        set();
        // An EXPECT rather than an ASSERT, so the row's move still runs and reports its own
        // result.
        EXPECT_TRUE(process_events_until(shown, kWait)) << "the starting state was not reached";
    };
    const Case cases[] = {
        {"hold", "TX_COMMAND_HOLD_ON",
         [&] {
             // The checkbox starts unchecked, and one click must turn both Hold and the box on.
             from([&] { ax.SetHold(false); }, [&] { return !f.chkHold->isChecked(); });
             f.chkHold->click();
             return Shown([&] { return ax.Hold() && f.chkHold->isChecked(); });
         }},
        {"hold off", "TX_COMMAND_HOLD_OFF",
         [&] {
             from([&] { ax.SetHold(true); }, [&] { return f.chkHold->isChecked(); });
             f.chkHold->click();
             return Shown([&] { return !ax.Hold() && !f.chkHold->isChecked(); });
         }},
        {"autorange", "TX_COMMAND_AUTORANGE_ON",
         [&] {
             from([&] { ax.SetAutoRange(false); }, [&] { return !f.chkAutorange->isChecked(); });
             f.chkAutorange->click();
             return Shown([&] { return ax.AutoRange() && f.chkAutorange->isChecked(); });
         }},
        {"autorange off", "TX_COMMAND_AUTORANGE_OFF",
         [&] {
             from([&] { ax.SetAutoRange(true); }, [&] { return f.chkAutorange->isChecked(); });
             f.chkAutorange->click();
             return Shown([&] { return !ax.AutoRange() && !f.chkAutorange->isChecked(); });
         }},
        {"channel 1 only", "TX_COMMAND_ONLY_CH1",
         [&] {
             // In these rows, ChannelMode 3 appears as item 2 and ChannelMode 1 as item 0.
             from([&] { ax.SetChannelMode(3); }, [&] { return f.grpChannel->ItemIndex() == 2; });
             f.grpChannel->ClickItem(0);
             return Shown([&] { return ax.ChannelMode() == 1 && f.grpChannel->ItemIndex() == 0; });
         }},
        {"both channels", "TX_COMMAND_DUAL_CH",
         [&] {
             from([&] { ax.SetChannelMode(1); }, [&] { return f.grpChannel->ItemIndex() == 0; });
             f.grpChannel->ClickItem(2);
             return Shown([&] { return ax.ChannelMode() == 3 && f.grpChannel->ItemIndex() == 2; });
         }},
        {"falling edge", "TX_COMMAND_FALLING_TRIG_SLOPE",
         [&] {
             // In these rows, TriggerEdge 1 is the rising button and 2 the falling one.
             from([&] { ax.SetTriggerEdge(1); }, [&] { return f.cmdTrigSlopeRising->isChecked(); });
             f.cmdTrigSlopeFalling->click();
             return Shown(
                 [&] { return ax.TriggerEdge() == 2 && f.cmdTrigSlopeFalling->isChecked(); });
         }},
        {"trigger on channel 2", "TX_COMMAND_TRIG_ON_CH2",
         [&] {
             // Trigger channel 1 is item 0 and channel 2 is item 1.
             from([&] { ax.SetTriggerChannel(1); },
                  [&] { return f.cboTrigChan->currentIndex() == 0; });
             PickItem(f.cboTrigChan, 1);
             return Shown(
                 [&] { return ax.TriggerChannel() == 2 && f.cboTrigChan->currentIndex() == 1; });
         }},
        {"normal trigger", "TX_COMMAND_NORMAL_TRIGGER_MODE",
         [&] {
             // TriggerMode 1 is item 1 and TriggerMode 0 is item 0.
             from([&] { ax.SetTriggerMode(1); },
                  [&] { return f.cboTrigMode->currentIndex() == 1; });
             PickItem(f.cboTrigMode, 0);
             return Shown(
                 [&] { return ax.TriggerMode() == 0 && f.cboTrigMode->currentIndex() == 0; });
         }},
        {"probe 1 x10", "TX_COMMAND_PROBE_X10_CH1",
         [&] {
             // The label depends on both values, VDivLabel(probe, volts/div), so a probe change
             // must redraw it at the same volts/div.
             from([&] { ax.SetProbeMode(1, 1); },
                  [&] { return f.lblVDivCh1Val->Caption() == VDivLabel(1, ax.VDivCh1()); });
             f.cmdProbeCh1->click();
             return Shown([&] {
                 return ax.ProbeMode(1) == 10 &&
                        f.lblVDivCh1Val->Caption() == VDivLabel(10, ax.VDivCh1());
             });
         }},
        {"ground 1", "TX_COMMAND_REF_GND_CH1",
         [&] {
             from([&] { ax.SetGroundCh1(false); }, [&] { return !f.spGNDCh1->isChecked(); });
             f.spGNDCh1->click();
             return Shown([&] { return ax.GroundCh1() && f.spGNDCh1->isChecked(); });
         }},
        // A click puts its button down at once: the control's value shows the echo.
        {"AC on channel 2", "TX_COMMAND_AC_CH2",
         [&] {
             // In these rows, InpCouplCh2 2 belongs to the DC button and 1 to the AC button.
             from([&] { ax.SetInpCouplCh2(2); }, [&] { return f.spDCCh2->isChecked(); });
             f.spACCh2->click();
             return Shown([&] {
                 return ax.InpCouplCh2() == 1 && f.spACCh2->isChecked() && !f.spDCCh2->isChecked();
             });
         }},
        {"DC on channel 2", "TX_COMMAND_DC_CH2",
         [&] {
             from([&] { ax.SetInpCouplCh2(1); }, [&] { return f.spACCh2->isChecked(); });
             f.spDCCh2->click();
             return Shown([&] {
                 return ax.InpCouplCh2() == 2 && f.spDCCh2->isChecked() && !f.spACCh2->isChecked();
             });
         }},
        {"timebase", "TX_COMMAND_SET_TIMEBASE",
         [&] {
             // The value is read before the step, and one single step up must raise the timebase
             // by one.
             const std::uint32_t before = ax.Timebase();
             f.scTimebase->triggerAction(QA::SliderSingleStepAdd);
             // `before` is captured by value because the returned check outlives this lambda's
             // local variable.
             return Shown([&, before] {
                 return ax.Timebase() == before + 1 &&
                        f.lblTimebaseValue->Caption() == TimebaseLabel(before + 1);
             });
         }},
        {"volts/div 2", "TX_COMMAND_SET_VOLT_DIV_CH2",
         [&] {
             const std::uint32_t before = ax.VDivCh2();
             // The expected label uses channel 2's current probe mode, read when the check runs.
             f.scVDivCh2->triggerAction(QA::SliderSingleStepAdd);
             return Shown([&, before] {
                 return ax.VDivCh2() == before + 1 &&
                        f.lblVDivCh2Val->Caption() == VDivLabel(ax.ProbeMode(2), before + 1);
             });
         }},
        {"y-position 1", "TX_COMMAND_SET_YPOS_CH1",
         [&] {
             const std::uint8_t before = ax.YPosCh1();
             // A single step down on this bar must raise YPosCh1 by one, so the bar runs opposite
             // to the value.
             f.scYPosCh1->triggerAction(QA::SliderSingleStepSub);
             return Shown([&, before] {
                 return ax.YPosCh1() == before + 1 &&
                        f.lblYPosCh1Val->Caption() == QString::number(before + 1);
             });
         }},
        {"trigger level", "TX_COMMAND_SET_TRIG_LEVEL",
         [&] {
             const std::uint8_t before = ax.TriggerLevel();
             f.scTrigLvl->triggerAction(QA::SliderSingleStepSub);
             return Shown([&, before] {
                 // The bar spans the scope's limits, upside down: the top is the upper limit.
                 const int lower = ax.TriggerLLimit(), upper = ax.TriggerULimit();
                 // Position is lower + upper − level. For example, limits 60 and 200 with level
                 // 129 put the bar at 131.
                 return ax.TriggerLevel() == before + 1 && f.scTrigLvl->Min() == lower &&
                        f.scTrigLvl->Max() == upper &&
                        f.scTrigLvl->Position() == lower + upper - (before + 1);
             });
         }},
    };
    // Re-reads the whole log on each call and counts frames received under this command's name.
    const auto received = [&](const char *command) {
        return count_frames(read_frame_log(log_), "recv", command);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken after the previous rows have run, so only frames received from this row's setup
        // and move on are counted.
        const int before = received(c.command);
        const Shown shown = c.move();
        // No starting state sends its row's command.
        EXPECT_TRUE(process_events_until([&] { return received(c.command) > before; }, kWait))
            << "the scope did not receive " << c.command;
        // The int casts make the 8-bit values print as numbers rather than characters.
        EXPECT_TRUE(process_events_until(shown, kWait))
            << "the echo was not shown; timebase " << ax.Timebase() << ", volts/div 2 "
            << ax.VDivCh2() << ", y-position 1 " << int(ax.YPosCh1()) << ", level "
            << int(ax.TriggerLevel());
    }
}

}  // namespace
}  // namespace qdr615app::test
