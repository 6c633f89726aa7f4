// ctrl_snapshot PORT OUT.png [FRAMES]: connects the control to the scope on
// PORT, asks for its settings, waits for FRAMES sample frames (default 5),
// saves the control's window as OUT.png and disconnects.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "CQdr615Ctrl.h"

namespace {

// Counts the repaints that sample frames cause.
class SnapshotCtrl : public CQdr615Ctrl {
public:
    // Counts each WM_SCOPE_SAMPLES message this control handles; main's wait loop reads it to know
    // when enough frames have arrived.
    int sample_frames = 0;

    void Connect(const char *port) {
        port_name = port;
        // The settings request goes out only when the base Connect returns nonzero; main still
        // checks device.connected on its own before going on.
        if (CQdr615Ctrl::Connect() != 0) {
            qdr615_cmd_req_settings(device.port);
        }
    }
    bool connected() const { return device.connected != 0; }

protected:
    intptr_t OnScopeSamples(uintptr_t wparam, intptr_t lparam) {
        ++sample_frames;
        return CQdr615Ctrl::OnScopeSamples(wparam, lparam);
    }
    // Routes WM_SCOPE_SAMPLES to the counting override, which passes the same wparam and lparam on
    // to the base handler.
    activex::MessageMap GetMessageMap() const override {
        static constexpr activex::MessageMapEntry kMap[] = {
            activex::OnMessage<SnapshotCtrl, &SnapshotCtrl::OnScopeSamples>(WM_SCOPE_SAMPLES),
        };
        return kMap;
    }
};

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ctrl_snapshot PORT OUT.png [FRAMES]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // atoi gives 0 for a non-numeric argument, so "abc" means zero frames: the loop ends at once
    // and the exit code is 0.
    const int frames = argc > 3 ? std::atoi(argv[3]) : 5;

    SnapshotCtrl control;
    control.GetWindow()->resize(512, 256);
    control.GetWindow()->show();
    control.Connect(argv[1]);
    if (!control.connected()) {
        std::fprintf(stderr, "ctrl_snapshot: cannot connect to %s\n", argv[1]);
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    // Frames arrive only while events are processed, so this polls in 10 ms slices until enough
    // frames came or 20 000 ms passed.
    while (control.sample_frames < frames && timer.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The window is grabbed while still connected, so the picture shows the traces of the frames
    // counted.
    const QImage shot = control.GetWindow()->grab().toImage();
    control.Disconnect();
    std::printf("%d sample frames in %lld ms\n", control.sample_frames,
                static_cast<long long>(timer.elapsed()));
    if (!shot.save(argv[2])) {
        std::fprintf(stderr, "ctrl_snapshot: cannot write %s\n", argv[2]);
        return 1;
    }
    // A timeout with too few frames still saves the picture but exits with 1.
    return control.sample_frames >= frames ? 0 : 1;
}
