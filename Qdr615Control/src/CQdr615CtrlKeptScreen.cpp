// Keeping what the screen shows: the last sample frame is copied inside its
// notification (the reader waits there, so the copy is one whole frame), and
// the picture, the clipboard and the saved files are made from that copy,
// never from the record the reader may be writing.
#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <cstring>

#include "CQdr615Ctrl.h"
#include "ScreenMenuFilter.h"
#include "qdr615control/atomic_file.h"
#include "qdr615control/sample_csv.h"

namespace {

constexpr gdi::Rect kPictureFrame{0, 0, 512, 256};

QString DialogFile(QWidget *parent, const QString &caption, const QString &name,
                   const QString &filter) {
    return QFileDialog::getSaveFileName(parent, caption, name, filter);
}

void FailureBox(QWidget *parent, const QString &text) {
    QMessageBox::warning(parent, QStringLiteral("Error"), text);
}

QAction *ExecMenu(QMenu &menu, const QPoint &global_pos) {
    return menu.exec(global_pos);
}

}  // namespace

void CQdr615Ctrl::InstallScreenMenu() {
    kept_screen.choose_file = DialogFile;
    kept_screen.report_failure = FailureBox;
    kept_screen.run_menu = ExecMenu;
    if (QWidget *window = GetWindow()) {
        // The screen takes the focus so that the menu key and Shift+F10 reach it.
        window->setFocusPolicy(Qt::StrongFocus);
        window->installEventFilter(new ScreenMenuFilter(
            window, [this](const QPoint &global_pos) { ShowScreenMenu(global_pos); }));
    }
}

void CQdr615Ctrl::KeepShownFrame() {
    qdr615control::SampleFrame &kept = kept_screen.frame;
    ++kept.sequence;
    kept.captured_ms = QDateTime::currentMSecsSinceEpoch();
    for (int index = 0; index < 2; ++index) {
        const channel_state &source = device.channel[index];
        qdr615control::ChannelCapture &target = kept.channel[index];
        target.enabled = source.enabled;
        target.probe = source.probe;
        target.coupling = source.coupling;
        target.ground = source.ground;
        target.volt_div = source.volt_div;
        target.y_pos = source.y_pos;
        std::memcpy(target.samples, source.samples, sizeof target.samples);
    }
    kept.timebase = device.timebase;
    kept.trigger_mode = device.trigger_mode;
    kept.trigger_edge = device.trigger_edge;
    kept.trigger_channel = device.trigger_channel;
    kept.trigger_level = device.trigger_level;
    kept.hold = device.hold;
    // A copy, so that a listener may replace itself.
    if (const auto listener = kept_screen.listener) {
        listener(kept);
    }
}

bool CQdr615Ctrl::LastFrame(qdr615control::SampleFrame &frame) const {
    if (kept_screen.frame.sequence == 0) {
        return false;
    }
    frame = kept_screen.frame;
    return true;
}

void CQdr615Ctrl::SetFrameListener(qdr615control::ScopeCapture::FrameListener listener) {
    kept_screen.listener = std::move(listener);
}

// The drawing steps of OnDraw on the kept frame: the traces come from the
// copy; background, grid, overlay and the connected state are the screen's own.
QImage CQdr615Ctrl::RenderPicture() {
    QImage picture(kPictureFrame.right, kPictureFrame.bottom, QImage::Format_RGB32);
    picture.fill(Qt::black);
    // Format_RGB32 holds 0xFFRRGGBB, the pixel layout of the drawing surfaces.
    gdi::Surface surface(reinterpret_cast<gdi::Pixel *>(picture.bits()), picture.width(),
                         picture.height(), static_cast<int>(picture.bytesPerLine() / 4));
    DrawBackground(&surface, kPictureFrame);
    DrawGrid(&surface, kPictureFrame);
    if (QDR615_LOAD(device.connected) != 0 && !awaiting_first_frame_) {
        DrawOverlay(&surface, kPictureFrame);
        for (int channel = 0; channel < 2; ++channel) {
            if (kept_screen.frame.channel[channel].enabled == 1) {
                DrawKeptTrace(&surface, kPictureFrame, channel);
            }
        }
    }
    DrawScreenText(&surface, kPictureFrame);
    return picture;
}

void CQdr615Ctrl::DrawKeptTrace(gdi::Surface *pdc, const gdi::Rect &frame, int channel) {
    gdi::Point points[256];
    const uint8_t *samples = kept_screen.frame.channel[channel].samples;
    for (int j = 0; j < 256; ++j) {
        points[j] = {2 * j, frame.bottom - samples[j]};
    }
    const gdi::Pen &pen = channel == 0 ? trace_pen_ch1 : trace_pen_ch2;
    const gdi::Pen *old_pen = pdc->select(&pen);
    pdc->polyline(points, 256);
    pdc->select(old_pen);
}

void CQdr615Ctrl::ShowScreenMenu(const QPoint &global_pos) {
    QMenu menu(GetWindow());
    QAction *copy = menu.addAction(QStringLiteral("Copy picture"));
    QAction *save_picture = menu.addAction(QStringLiteral("Save picture\u2026"));
    QAction *save_samples = menu.addAction(QStringLiteral("Save samples\u2026"));
    save_samples->setEnabled(kept_screen.frame.sequence != 0);
    QAction *chosen = kept_screen.run_menu ? kept_screen.run_menu(menu, global_pos) : nullptr;
    if (chosen == copy) {
        CopyPicture();
    } else if (chosen == save_picture) {
        SavePicture();
    } else if (chosen == save_samples && save_samples->isEnabled()) {
        SaveSamples();
    }
}

void CQdr615Ctrl::CopyPicture() {
    QGuiApplication::clipboard()->setImage(RenderPicture());
}

// What is saved is taken before the dialog opens: frames that arrive while
// the user picks a name do not change it.
void CQdr615Ctrl::SavePicture() {
    const QImage picture = RenderPicture();
    const QString path = kept_screen.choose_file(GetWindow(), QStringLiteral("Save picture"),
                                                 QStringLiteral("scope.png"),
                                                 QStringLiteral("PNG pictures (*.png)"));
    if (path.isEmpty()) {
        return;
    }
    const QString error = qdr615control::WritePngAtomically(path, picture);
    if (!error.isEmpty()) {
        kept_screen.report_failure(
            GetWindow(), QStringLiteral("Unable to save the picture to %1: %2").arg(path, error));
    }
}

void CQdr615Ctrl::SaveSamples() {
    qdr615control::SampleFrame frame;
    if (!LastFrame(frame)) {
        kept_screen.report_failure(GetWindow(), QStringLiteral("No sample frame has arrived yet."));
        return;
    }
    const QByteArray text = QByteArray::fromStdString(qdr615control::SampleCsv(frame));
    const QString path = kept_screen.choose_file(GetWindow(), QStringLiteral("Save samples"),
                                                 QStringLiteral("scope-samples.csv"),
                                                 QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    const QString error = qdr615control::WriteFileAtomically(path, text);
    if (!error.isEmpty()) {
        kept_screen.report_failure(
            GetWindow(), QStringLiteral("Unable to save the samples to %1: %2").arg(path, error));
    }
}
