// frame_rate_bench [SECONDS]: the main window with the real control and device library against
// the simulator sending unpaced (as fast as the reader takes the bytes). Runs the program's kind
// of event loop for SECONDS from the first painted frame and prints the frames the control
// painted (paint events of its window: each sample frame is drawn by a synchronous repaint while
// the reader waits), frames per second and the program's CPU time per frame. Then it holds the
// scope, lets the frames on the way arrive, and prints the sample frames the simulator sent, the
// frames painted and the difference: the frames lost.
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ScopeForm.h"
#include "test_support/clocks.h"
#include "test_support/control_registration.h"
#include "test_support/file_text.h"
#include "test_support/private_home.h"
#include "test_support/qt_events.h"
#include "test_support/simulator_process.h"

namespace {

using test_support::PrivateHome;
using test_support::process_events_for;
using test_support::process_events_until;
using test_support::read_text;
using test_support::register_control_module;
using test_support::SimulatorProcess;

using namespace qdr615app;

class PaintCounter : public QObject {
public:
    long paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

long CountSentFrames(const std::string &log) {
    long count = 0;
    for (std::size_t at = log.find(" sent 0F 31"); at != std::string::npos;
         at = log.find(" sent 0F 31", at + 1))
        ++count;
    return count;
}

}  // namespace

int main(int argc, char *argv[]) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PrivateHome home;
    if (!register_control_module(QDR615_REGSVR_PATH, QDR615_CONTROL_MODULE)) {
        std::fprintf(stderr, "cannot register the control module\n");
        return 1;
    }
    const std::string link = home.root().string() + "/scope";
    const std::string log = home.root().string() + "/sim.log";
    SimulatorProcess sim(QDR615_SIM_PATH, {"--link", link, "--unpaced", "--log", log});

    TfrmMain form([](TQdr615Control &site) {
        site.CreateScopeControl(com::Registry::per_user(), axQdr615PersistedState);
    });
    form.show();
    PaintCounter counter;
    form.axQdr615->ControlWindow()->installEventFilter(&counter);
    process_events_for(std::chrono::milliseconds(500));
    const long paintsBefore = counter.paints;

    form.cboPort->SetText(QString::fromStdString(link));
    form.itConnect->trigger();
    if (!form.pnlControls->isEnabled()) {
        std::fprintf(stderr, "connect failed\n");
        return 1;
    }
    // The scope is held and the frames on the way are let in before and after the run, so that
    // the frames sent and painted in between can be compared exactly (connecting also repaints
    // the window for its own reasons).
    // Settled: neither a frame sent nor one painted for 300 ms (on a loaded machine a pause
    // alone does not mean the simulator has stopped).
    auto holdAndDrain = [&] {
        form.axQdr615->SetHold(true);
        long paints = -1;
        long sent = -1;
        while (paints != counter.paints || sent != CountSentFrames(read_text(log))) {
            paints = counter.paints;
            sent = CountSentFrames(read_text(log));
            process_events_for(std::chrono::milliseconds(300));
        }
    };
    process_events_until([&] { return counter.paints > paintsBefore; },
                         std::chrono::milliseconds(5000));
    holdAndDrain();
    const long sentBefore = CountSentFrames(read_text(log));
    const long paintsAtStart = counter.paints;
    form.axQdr615->SetHold(false);
    process_events_until([&] { return counter.paints > paintsAtStart; },
                         std::chrono::milliseconds(5000));

    const long paintsAtRun = counter.paints;
    const double cpuAtStart = test_support::process_cpu_seconds();
    const double monoAtStart = test_support::monotonic_seconds();
    QElapsedTimer timer;
    timer.start();
    // The program's own kind of loop: it sleeps until the next event, so the hand-over of each
    // frame wakes it at once (a polling loop would cap the rate at its own period).
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec();
    const double elapsed = static_cast<double>(timer.nsecsElapsed()) * 1e-9;
    const double cpu = test_support::process_cpu_seconds() - cpuAtStart;
    const long paintedInRun = counter.paints - paintsAtRun;
    // The window of the run on CLOCK_MONOTONIC, for a profiler recording with that clock.
    std::fprintf(stderr, "frame_rate_bench: run from %.6f to %.6f, %ld frames painted\n",
                 monoAtStart, monoAtStart + elapsed, paintedInRun);

    holdAndDrain();
    const long sent = CountSentFrames(read_text(log)) - sentBefore;
    const long painted = counter.paints - paintsAtStart;
    form.itDisconnect->trigger();
    sim.stop();
    std::printf(
        "unpaced, %.1f s: %ld frames painted, %.0f frames/s painted, program CPU %.0f us per "
        "frame (%.0f %% of a core); with the scope held around it: %ld sample frames sent, %ld "
        "painted, %ld lost\n",
        elapsed, paintedInRun, paintedInRun / elapsed, 1e6 * cpu / paintedInRun,
        100 * cpu / elapsed, sent, painted, sent - painted);
    return 0;
}
