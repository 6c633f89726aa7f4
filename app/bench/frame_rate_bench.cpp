// frame_rate_bench [SECONDS]: the main window with the real control and device library against
// the simulator sending unpaced (as fast as the reader takes the bytes). Prints the sample frames
// the simulator sent, the frames the control painted (paint events of its window: each sample
// frame is drawn by a synchronous repaint while the reader waits), frames per second, and how
// many frames were not painted.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Qdr615Guids.h"
#include "ScopeForm.h"
#include "scope_process.h"

namespace {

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
    test::PrivateHome home;
    if (!test::RegisterControlModule(QDR615_REGSVR_PATH, QDR615_CONTROL_MODULE)) {
        std::fprintf(stderr, "cannot register the control module\n");
        return 1;
    }
    const std::string link = home.root() + "/scope";
    const std::string log = home.root() + "/sim.log";
    test::ChildProcess sim(QDR615_SIM_PATH, {"--link", link, "--unpaced", "--log", log});

    TfrmMain form([](TQdr615Control &site) {
        site.CreateScopeControl(com::Registry::per_user(), CLSID_Qdr615Control,
                                DIID__DQdr615ControlEvents, axQdr615PersistedState);
    });
    form.show();
    PaintCounter counter;
    form.axQdr615->ControlWindow()->installEventFilter(&counter);
    test::ProcessEventsUntil([] { return false; }, 500);
    const long paintsBefore = counter.paints;

    form.cboPort->SetText(QString::fromStdString(link));
    QElapsedTimer timer;
    timer.start();
    form.itConnect->trigger();
    if (!form.pnlControls->isEnabled()) {
        std::fprintf(stderr, "connect failed\n");
        return 1;
    }
    test::ProcessEventsUntil([] { return false; }, static_cast<int>(seconds * 1000));
    form.itDisconnect->trigger();
    const double elapsed = timer.elapsed() / 1000.0;
    // Disconnect has returned: no frame is painted after it; let the simulator finish its log.
    sim.Stop();
    const long sent = CountSentFrames(test::ReadFile(log));
    const long painted = counter.paints - paintsBefore;
    std::printf(
        "unpaced, %.1f s: %ld sample frames sent, %ld painted, %.0f frames/s painted, "
        "%ld sent but not painted (in flight at disconnect or lost)\n",
        elapsed, sent, painted, painted / elapsed, sent - painted);
    return 0;
}
