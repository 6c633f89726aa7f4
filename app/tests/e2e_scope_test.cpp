// The program's main window with the real scope control, device library and simulator: connect,
// both traces drawn, and each control of the window reaching the scope and coming back through
// its echo.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QImage>
#include <QWidget>

#include "ScopeForm.h"
#include "ScopeLabels.h"
#include "testing/control_registration.h"
#include "testing/file_text.h"
#include "testing/private_home.h"
#include "testing/qt_application.h"
#include "testing/qt_events.h"
#include "testing/qt_pool_under_tsan.h"
#include "testing/simulator_process.h"

namespace qdr615app::test {
namespace {

using test_support::PrivateHome;
using test_support::process_events_until;
using test_support::read_text;
using test_support::register_control_module;
using test_support::SimulatorProcess;

// Under the sanitizers the whole chain is many times slower: waits are generous.
constexpr std::chrono::milliseconds kWait{20000};

// Lines of the simulator's log that hold `kind` ("recv", "sent") and end with `name`.
int CountFrames(const std::string &log, const std::string &kind, const std::string &name) {
    int count = 0;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos)
            break;  // a line still being written
        const std::string_view line(log.data() + start, end - start);
        if (line.find(" " + kind + " ") != std::string_view::npos && line.ends_with(name))
            ++count;
        start = end + 1;
    }
    return count;
}

struct TraceColours {
    int green = 0;
    int red = 0;
};

TraceColours CountTraceColours(QWidget *window) {
    // Rendered straight into the window's own pixel format: a grab's pixmap-to-image conversion
    // would run on Qt's thread pool.
    QImage image(window->size(), QImage::Format_RGB32);
    window->render(&image);
    TraceColours found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
            found.green += pixel == 0x00FF00;
            found.red += pixel == 0xFF0000;
        }
    return found;
}

void PickItem(vcl::TComboBox *box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
}

class ScopeEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(register_control_module(QDR615_REGSVR_PATH, QDR615_CONTROL_MODULE));
        link_ = home_.root().string() + "/scope";
        log_ = home_.root().string() + "/sim.log";
        sim_ = std::make_unique<SimulatorProcess>(
            QDR615_SIM_PATH, std::vector<std::string>{"--link", link_, "--log", log_});
        ASSERT_NE(sim_->first_line().find("/dev/"), std::string::npos) << sim_->first_line();

        form_ = std::make_unique<TfrmMain>([](TQdr615Control &site) {
            site.CreateScopeControl(com::Registry::per_user(), axQdr615PersistedState);
        });
        form_->show();
    }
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

TEST_F(ScopeEndToEnd, ConnectDrawsBothTraces) {
    TQdr615Control *site = form_->axQdr615;
    ASSERT_NE(site->ControlWindow(), nullptr);
    EXPECT_EQ(site->ControlWindow()->size(), QSize(512, 256));
    const TraceColours before = CountTraceColours(site->ControlWindow());
    EXPECT_EQ(before.green + before.red, 0) << "traces before connecting";

    Connect();
    ASSERT_TRUE(form_->pnlControls->isEnabled()) << "connect failed";
    EXPECT_FALSE(form_->cboPort->isEnabled());
    // Sample frames keep arriving, and both traces are on the screen.
    ASSERT_TRUE(process_events_until(
        [&] { return CountFrames(read_text(log_), "sent", "1543 bytes") >= 2; }, kWait));
    TraceColours traces;
    ASSERT_TRUE(process_events_until(
        [&] {
            traces = CountTraceColours(site->ControlWindow());
            return traces.green > 100 && traces.red > 100;
        },
        kWait))
        << "green " << traces.green << ", red " << traces.red;

    form_->itDisconnect->trigger();
    EXPECT_FALSE(form_->pnlControls->isEnabled());
    EXPECT_TRUE(form_->cboPort->isEnabled());
}

TEST_F(ScopeEndToEnd, EachControlReachesTheScopeAndItsEchoUpdatesTheWindow) {
    Connect();
    ASSERT_TRUE(form_->pnlControls->isEnabled()) << "connect failed";
    TfrmMain &f = *form_;
    TQdr615Control &ax = *f.axQdr615;
    // The settings the scope reported on connecting are shown before anything is moved.
    ASSERT_TRUE(process_events_until(
        [&] { return f.lblTimebaseValue->Caption() == TimebaseLabel(ax.Timebase()); }, kWait));

    using QA = QAbstractSlider;
    struct Case {
        const char *name;
        std::function<void()> act;
        const char *command;  // as the simulator's log names the frame it received
        // What the window shows once the echo came back.
        std::function<bool()> shown;
    };
    // The values before a move, read when it is made.
    std::uint32_t timebase = 0;
    std::uint32_t vdiv2 = 0;
    std::uint8_t ypos1 = 0;
    std::uint8_t level = 0;
    const Case cases[] = {
        {"hold", [&] { f.chkHold->click(); }, "TX_COMMAND_HOLD_ON",
         [&] { return ax.Hold() && f.chkHold->isChecked(); }},
        {"hold off", [&] { f.chkHold->click(); }, "TX_COMMAND_HOLD_OFF",
         [&] { return !ax.Hold() && !f.chkHold->isChecked(); }},
        {"autorange", [&] { f.chkAutorange->click(); }, "TX_COMMAND_AUTORANGE_ON",
         [&] { return ax.AutoRange() && f.chkAutorange->isChecked(); }},
        // Autorange would pick timebase and volts/div itself.
        {"autorange off", [&] { f.chkAutorange->click(); }, "TX_COMMAND_AUTORANGE_OFF",
         [&] { return !ax.AutoRange() && !f.chkAutorange->isChecked(); }},
        {"channel 1 only", [&] { f.grpChannel->ClickItem(0); }, "TX_COMMAND_ONLY_CH1",
         [&] { return ax.ChannelMode() == 1 && f.grpChannel->ItemIndex() == 0; }},
        {"both channels", [&] { f.grpChannel->ClickItem(2); }, "TX_COMMAND_DUAL_CH",
         [&] { return ax.ChannelMode() == 3 && f.grpChannel->ItemIndex() == 2; }},
        {"falling edge", [&] { f.cmdTrigSlopeFalling->click(); }, "TX_COMMAND_FALLING_TRIG_SLOPE",
         [&] { return ax.TriggerEdge() == 2 && f.cmdTrigSlopeFalling->isChecked(); }},
        {"trigger on channel 2", [&] { PickItem(f.cboTrigChan, 1); }, "TX_COMMAND_TRIG_ON_CH2",
         [&] { return ax.TriggerChannel() == 2 && f.cboTrigChan->currentIndex() == 1; }},
        {"normal trigger", [&] { PickItem(f.cboTrigMode, 0); }, "TX_COMMAND_NORMAL_TRIGGER_MODE",
         [&] { return ax.TriggerMode() == 0 && f.cboTrigMode->currentIndex() == 0; }},
        {"probe 1 x10", [&] { f.cmdProbeCh1->click(); }, "TX_COMMAND_PROBE_X10_CH1",
         [&] {
             return ax.ProbeMode(1) == 10 &&
                    f.lblVDivCh1Val->Caption() == VDivLabel(10, ax.VDivCh1());
         }},
        {"ground 1", [&] { f.spGNDCh1->click(); }, "TX_COMMAND_REF_GND_CH1",
         [&] { return ax.GroundCh1() && f.spGNDCh1->isChecked(); }},
        // A click puts its button down at once: the control's value shows the echo.
        {"AC on channel 2", [&] { f.spACCh2->click(); }, "TX_COMMAND_AC_CH2",
         [&] {
             return ax.InpCouplCh2() == 1 && f.spACCh2->isChecked() && !f.spDCCh2->isChecked();
         }},
        {"DC on channel 2", [&] { f.spDCCh2->click(); }, "TX_COMMAND_DC_CH2",
         [&] {
             return ax.InpCouplCh2() == 2 && f.spDCCh2->isChecked() && !f.spACCh2->isChecked();
         }},
        {"timebase",
         [&] {
             timebase = ax.Timebase();
             f.scTimebase->triggerAction(QA::SliderSingleStepAdd);
         },
         "TX_COMMAND_SET_TIMEBASE",
         [&] {
             return ax.Timebase() == timebase + 1 &&
                    f.lblTimebaseValue->Caption() == TimebaseLabel(timebase + 1);
         }},
        {"volts/div 2",
         [&] {
             vdiv2 = ax.VDivCh2();
             f.scVDivCh2->triggerAction(QA::SliderSingleStepAdd);
         },
         "TX_COMMAND_SET_VOLT_DIV_CH2",
         [&] {
             return ax.VDivCh2() == vdiv2 + 1 &&
                    f.lblVDivCh2Val->Caption() == VDivLabel(ax.ProbeMode(2), vdiv2 + 1);
         }},
        {"y-position 1",
         [&] {
             ypos1 = ax.YPosCh1();
             f.scYPosCh1->triggerAction(QA::SliderSingleStepSub);
         },
         "TX_COMMAND_SET_YPOS_CH1",
         [&] {
             return ax.YPosCh1() == ypos1 + 1 &&
                    f.lblYPosCh1Val->Caption() == QString::number(ypos1 + 1);
         }},
        {"trigger level",
         [&] {
             level = ax.TriggerLevel();
             f.scTrigLvl->triggerAction(QA::SliderSingleStepSub);
         },
         "TX_COMMAND_SET_TRIG_LEVEL",
         [&] {
             // The bar spans the scope's limits, upside down: the top is the upper limit.
             const int lower = ax.TriggerLLimit(), upper = ax.TriggerULimit();
             return ax.TriggerLevel() == level + 1 && f.scTrigLvl->Min() == lower &&
                    f.scTrigLvl->Max() == upper &&
                    f.scTrigLvl->Position() == lower + upper - (level + 1);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = CountFrames(read_text(log_), "recv", c.command);
        c.act();
        EXPECT_TRUE(process_events_until(
            [&] { return CountFrames(read_text(log_), "recv", c.command) > before; }, kWait))
            << "the scope did not receive " << c.command;
        EXPECT_TRUE(process_events_until(c.shown, kWait))
            << "the echo was not shown; timebase " << ax.Timebase() << " (" << timebase
            << " before), volts/div 2 " << ax.VDivCh2() << " (" << vdiv2 << "), y-pos 1 "
            << int(ax.YPosCh1()) << " (" << int(ypos1) << "), level " << int(ax.TriggerLevel())
            << " (" << int(level) << ")";
    }
}

}  // namespace
}  // namespace qdr615app::test
