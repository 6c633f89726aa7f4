// The scope screen: black background, grey grid and, while connected, the
// trace of each channel that is on, composed off-screen and copied once by
// the screen's one compose function from the control's state.
//
// The record is read with relaxed atomic loads: a paint that no sample frame
// caused may overlap the reader's decoding (then a trace may mix two frames
// for one paint); inside a notification the reader waits, so the frame is
// whole. A lost link keeps the last frame shown, from its kept copy.
#include "CQdr615Ctrl.h"
#include "ScreenToolkit.h"

void CQdr615Ctrl::OnDraw(gdi::Surface *pdc, const gdi::Rect &rcBounds, const gdi::Rect &) {
    if (pdc == nullptr) {
        return;
    }
    Compose(pdc, rcBounds, ShownView(false));
}

qdr615screen::ScreenView CQdr615Ctrl::ShownView(bool picture) const {
    return qdr615screen::ViewOf({&device, awaiting_first_frame_, link_lost_,
                                 kept_screen.ShownFrame(), connected_port_, status_text_},
                                picture);
}

void CQdr615Ctrl::Compose(gdi::Surface *target, const gdi::Rect &bounds,
                          const qdr615screen::ScreenView &view) {
    for (int channel = 0; channel < 2; ++channel) {
        if (view.samples[channel] != nullptr) {
            trace_samples_[channel] = view.samples[channel];
        }
    }
    qdr615screen::ComposeScreen(target, bounds, view, *this);
    trace_samples_[0] = device.channel[0].samples;
    trace_samples_[1] = device.channel[1].samples;
}

qdr615screen::ScreenPicture CQdr615Ctrl::Picture() {
    const gdi::Rect frame = qdr615screen::kFrame;
    qdr615screen::ScreenPicture picture;
    picture.width = frame.right;
    picture.height = frame.bottom;
    picture.pixels.assign(static_cast<size_t>(frame.right) * frame.bottom, gdi::kBlackPixel);
    gdi::Surface surface(picture.pixels.data(), frame.right, frame.bottom, frame.right);
    const qdr615screen::ScreenView view = ShownView(true);
    Compose(&surface, frame, view);
    const qdr615control::SampleFrame *kept = kept_screen.ShownFrame();
    if (view.traces && kept != nullptr) {
        picture.settings = qdr615screen::PictureSettings(*kept);
        picture.captured_ms = kept->captured_ms;
    }
    return picture;
}

void CQdr615Ctrl::DrawBackground(gdi::Surface *pdc, const gdi::Rect &frame) {
    qdr615screen::DrawBackground(pdc, frame);
}

void CQdr615Ctrl::FillVerticalGradient(gdi::Surface *pdc, const gdi::Rect &rect, int top_red,
                                       int top_green, int top_blue, int bottom_red,
                                       int bottom_green, int bottom_blue) {
    qdr615screen::FillVerticalGradient(pdc, rect, top_red, top_green, top_blue, bottom_red,
                                       bottom_green, bottom_blue);
}

void CQdr615Ctrl::DrawGrid(gdi::Surface *pdc, const gdi::Rect &frame) {
    qdr615screen::DrawGrid(pdc, frame, grid_pen);
}

void CQdr615Ctrl::DrawLine(gdi::Surface *pdc, int x1, int y1, int x2, int y2, const gdi::Pen &pen) {
    qdr615screen::DrawLine(pdc, x1, y1, x2, y2, pen);
}

void CQdr615Ctrl::DrawOverlay(gdi::Surface *, const gdi::Rect &) {}

void CQdr615Ctrl::DrawTrace(gdi::Surface *pdc, const gdi::Rect &frame, int channel) {
    // The record holds two channel blocks; any other index would read past
    // them.
    if (pdc == nullptr || channel < 0 || channel > 1) {
        return;
    }
    qdr615screen::DrawTrace(pdc, frame, trace_samples_[channel],
                            channel == 0 ? trace_pen_ch1 : trace_pen_ch2);
}

void CQdr615Ctrl::DrawWords(gdi::Surface *pdc, const gdi::Rect &frame,
                            const qdr615screen::ScreenWords &words) {
    DrawScreenWords(pdc, frame, words);
}
