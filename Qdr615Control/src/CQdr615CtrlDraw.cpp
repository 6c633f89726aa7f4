// The scope screen: black background, grey grid and, while connected, the
// trace of each channel that is on, composed off-screen and copied once.
//
// The record is read with relaxed atomic loads: a paint that no sample frame
// caused may overlap the reader's decoding (then a trace may mix two frames
// for one paint); inside a notification the reader waits, so the frame is
// whole.
#include <algorithm>
#include <cstdint>

#include "COffscreenDC.h"
#include "CQdr615Ctrl.h"

namespace {

// The screen's frame in window pixels, whatever the control's size.
constexpr gdi::Rect kFrame{0, 0, 512, 256};
constexpr int kTracePoints = 256;

// A band's component: truncated toward zero, then its low 8 bits.
uint32_t GradientComponent(double value) {
    return static_cast<uint32_t>(static_cast<int>(value)) & 0xFFu;
}

int ClampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

void CQdr615Ctrl::OnDraw(gdi::Surface *pdc, const gdi::Rect &rcBounds, const gdi::Rect &) {
    if (pdc == nullptr) {
        return;
    }
    COffscreenDC offscreen(pdc, rcBounds);
    gdi::Surface *dc = offscreen.Surface();
    const gdi::Rect frame = kFrame;

    DrawBackground(dc, frame);
    DrawGrid(dc, frame);
    if (QDR615_LOAD(device.connected) != 0 && !awaiting_first_frame_) {
        DrawOverlay(dc, frame);
        for (int channel = 0; channel < 2; ++channel) {
            if (QDR615_LOAD(device.channel[channel].enabled) == 1) {
                DrawTrace(dc, frame, channel);
            }
        }
    }
    DrawScreenText(dc, frame);
    offscreen.CopyToTarget();
}

void CQdr615Ctrl::DrawBackground(gdi::Surface *pdc, const gdi::Rect &frame) {
    FillVerticalGradient(pdc, frame, 0, 0, 0, 0, 0, 0);
}

// The bands cover every row and column of rect.right x rect.bottom from the
// origin, all that a copy from an off-screen surface of that size would carry,
// so they are filled straight onto the surface with the same result; runs of
// bands of one colour are filled as one.
void CQdr615Ctrl::FillVerticalGradient(gdi::Surface *pdc, const gdi::Rect &rect, int top_red,
                                       int top_green, int top_blue, int bottom_red,
                                       int bottom_green, int bottom_blue) {
    constexpr int kBands = 50;
    const int64_t band_height = rect.bottom / kBands + 1;
    const double step_red = (static_cast<double>(bottom_red) - top_red) * 0.02;
    const double step_green = (static_cast<double>(bottom_green) - top_green) * 0.02;
    const double step_blue = (static_cast<double>(bottom_blue) - top_blue) * 0.02;

    int64_t run_top = 0;
    gdi::ColorRef run_color = 0;
    for (int band = 0; band < kBands && band * band_height < rect.bottom; ++band) {
        const gdi::ColorRef color = GradientComponent(top_red + band * step_red) |
                                    (GradientComponent(top_green + band * step_green) << 8) |
                                    (GradientComponent(top_blue + band * step_blue) << 16);
        if (band > 0 && color != run_color) {
            pdc->fill_rect({0, ClampToInt(run_top), rect.right, ClampToInt(band * band_height)},
                           gdi::Brush(run_color));
            run_top = band * band_height;
        }
        run_color = color;
    }
    if (run_top < rect.bottom) {
        pdc->fill_rect({0, ClampToInt(run_top), rect.right, rect.bottom}, gdi::Brush(run_color));
    }
}

void CQdr615Ctrl::DrawGrid(gdi::Surface *pdc, const gdi::Rect &frame) {
    pdc->set_background_mode(gdi::BackgroundMode::transparent);
    // The vertical lines go in batches, each drawn row by row: the same
    // pixels as one DrawLine per line, without walking the bitmap per line.
    constexpr int kBatch = 64;
    int xs[kBatch];
    const gdi::Pen *old_pen = pdc->select(&grid_pen);
    for (int x = 0; x < frame.right;) {
        int count = 0;
        for (; x < frame.right && count < kBatch; x += 15) {
            xs[count++] = x;
        }
        pdc->vertical_lines(xs, count, 0, frame.bottom);
    }
    pdc->select(old_pen);
    for (int y = 0; y < frame.bottom; y += 30) {
        DrawLine(pdc, 0, y, frame.right, y, grid_pen);
    }
}

void CQdr615Ctrl::DrawLine(gdi::Surface *pdc, int x1, int y1, int x2, int y2, const gdi::Pen &pen) {
    const gdi::Pen *old_pen = pdc->select(&pen);
    pdc->move_to(x1, y1);
    pdc->line_to(x2, y2);
    pdc->select(old_pen);
}

void CQdr615Ctrl::DrawOverlay(gdi::Surface *, const gdi::Rect &) {}

void CQdr615Ctrl::DrawTrace(gdi::Surface *pdc, const gdi::Rect &frame, int channel) {
    // The record holds two channel blocks; any other index would read past
    // them.
    if (pdc == nullptr || channel < 0 || channel > 1) {
        return;
    }
    gdi::Point points[kTracePoints];
    const uint8_t *samples = device.channel[channel].samples;
    for (int j = 0; j < kTracePoints; ++j) {
        points[j] = {2 * j, frame.bottom - QDR615_LOAD(samples[j])};
    }
    const gdi::Pen &pen = channel == 0 ? trace_pen_ch1 : trace_pen_ch2;
    const gdi::Pen *old_pen = pdc->select(&pen);
    pdc->polyline(points, kTracePoints);
    pdc->select(old_pen);
}
