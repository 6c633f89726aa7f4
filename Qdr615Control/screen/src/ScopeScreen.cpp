/*
 * Composes every picture of the scope screen off-screen and supplies the software drawing its
 * steps use. ComposeScreen draws into a COffscreenDC sized to the bounds, always within the fixed
 * kFrame, calls the steps in turn and copies the result once. The free functions fill gradients
 * and draw the grid, traces and veil, and StandardSteps binds them to one view and its pens.
 * ViewOf turns the control's state into that view, choosing between the live record and the kept
 * frame, and WordsOnScreen builds its lines.
 */
#include "qdr615screen/ScopeScreen.h"

#include <algorithm>
#include <cstdint>

#include "qdr615core.h"
#include "qdr615screen/COffscreenDC.h"

namespace qdr615screen {
namespace {

// A band's component: truncated toward zero, then its low 8 bits.
uint32_t GradientComponent(double value) {
    // 255.9 gives 255, -0.5 truncates to 0, -1 gives 255 and 256 wraps to 0, so gradient ends
    // outside 0 to 255 wrap around instead of saturating.
    return static_cast<uint32_t>(static_cast<int>(value)) & 0xFFu;
}

int ClampToInt(int64_t value) {
    // band * band_height is 64-bit, but fill_rect takes int coordinates, so larger values
    // saturate.
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

void ComposeScreen(gdi::Surface *target, const gdi::Rect &bounds, const ScreenView &view,
                   ScreenSteps &steps) {
    if (target == nullptr) {
        return;
    }
    // The bounds set the size of the off-screen bitmap, but every step draws in the fixed kFrame,
    // whatever the control's size.
    COffscreenDC offscreen(target, bounds);
    gdi::Surface *dc = offscreen.Surface();
    const gdi::Rect frame = kFrame;

    steps.DrawBackground(dc, frame);
    steps.DrawGrid(dc, frame);
    if (view.traces) {
        steps.DrawOverlay(dc, frame);
        // Channel 2 is drawn over channel 1.
        for (int channel = 0; channel < 2; ++channel) {
            if (view.samples[channel] != nullptr) {
                steps.DrawTrace(dc, frame, channel);
            }
        }
    }
    // The veil comes after the traces and before the words, so only the words keep full
    // brightness.
    if (view.veiled) {
        Veil(dc, frame);
    }
    if (!view.words.lines.empty()) {
        steps.DrawWords(dc, frame, view.words);
    }
    offscreen.CopyToTarget();
}

// The bands cover every row and column of rect.right x rect.bottom from the
// origin, all that a copy from an off-screen surface of that size would carry,
// so they are filled straight onto the surface with the same result; runs of
// bands of one colour are filled as one.
void FillVerticalGradient(gdi::Surface *pdc, const gdi::Rect &rect, int top_red, int top_green,
                          int top_blue, int bottom_red, int bottom_green, int bottom_blue) {
    constexpr int kBands = 50;
    // For a 256-row rect each band is 256 / 50 + 1 = 6 rows, so the loop stops after band 42 (42 x
    // 6 = 252) and the final fill covers rows 252 to 255.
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
        // A band closes the previous run only when its colour differs, so the black background,
        // with every band equal, becomes a single fill_rect made after the loop.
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

void DrawLine(gdi::Surface *pdc, int x1, int y1, int x2, int y2, const gdi::Pen &pen) {
    const gdi::Pen *old_pen = pdc->select(&pen);
    pdc->move_to(x1, y1);
    pdc->line_to(x2, y2);
    pdc->select(old_pen);
}

void DrawBackground(gdi::Surface *pdc, const gdi::Rect &frame) {
    FillVerticalGradient(pdc, frame, 0, 0, 0, 0, 0, 0);
}

void DrawGrid(gdi::Surface *pdc, const gdi::Rect &frame, const gdi::Pen &pen) {
    pdc->set_background_mode(gdi::BackgroundMode::transparent);
    // The vertical lines go in batches, each drawn row by row: the same
    // pixels as one DrawLine per line, without walking the bitmap per line.
    constexpr int kBatch = 64;
    int xs[kBatch];
    const gdi::Pen *old_pen = pdc->select(&pen);
    for (int x = 0; x < frame.right;) {
        int count = 0;
        // For a 512-wide frame this gives 35 lines at x = 0, 15, …, 510 in one batch; a wider
        // frame continues from where x stopped.
        for (; x < frame.right && count < kBatch; x += 15) {
            xs[count++] = x;
        }
        pdc->vertical_lines(xs, count, 0, frame.bottom);
    }
    pdc->select(old_pen);
    // For a 256-row frame this draws nine lines, at y = 0, 30, …, 240.
    for (int y = 0; y < frame.bottom; y += 30) {
        DrawLine(pdc, 0, y, frame.right, y, pen);
    }
}

void DrawTrace(gdi::Surface *pdc, const gdi::Rect &frame, const uint8_t *samples,
               const gdi::Pen &pen) {
    if (pdc == nullptr || samples == nullptr) {
        return;
    }
    gdi::Point points[kTracePoints];
    for (int j = 0; j < kTracePoints; ++j) {
        // Points step two pixels, so 256 samples span x = 0 to 510; a sample of 0 lands on
        // frame.bottom and 255 on y = 1. The reader may write these bytes meanwhile, so each one
        // is loaded atomically with relaxed order.
        points[j] = {2 * j, frame.bottom - __atomic_load_n(&samples[j], __ATOMIC_RELAXED)};
    }
    const gdi::Pen *old_pen = pdc->select(&pen);
    pdc->polyline(points, kTracePoints);
    pdc->select(old_pen);
}

// The frame goes through a bitmap of its own, whose pixels may be changed,
// and back.
void Veil(gdi::Surface *pdc, const gdi::Rect &frame) {
    // With no pixels to veil, or no memory for the scratch bitmap, the frame stays as it is.
    if (frame.right <= 0 || frame.bottom <= 0) {
        return;
    }
    gdi::Bitmap pixels(frame.right, frame.bottom);
    if (!pixels.allocated()) {
        return;
    }
    gdi::Surface scratch;
    gdi::Bitmap *old_bitmap = scratch.select(&pixels);
    scratch.copy_block(0, 0, frame.right, frame.bottom, *pdc, 0, 0);
    for (int y = 0; y < frame.bottom; ++y) {
        gdi::Pixel *row = pixels.row(y);
        for (int x = 0; x < frame.right; ++x) {
            // The shift halves each byte, the mask drops the bits that crossed over from the byte
            // above, and alpha is forced opaque: 0xFF80FF40 becomes 0xFF407F20.
            row[x] = 0xFF000000u | ((row[x] >> 1) & 0x007F7F7Fu);
        }
    }
    pdc->copy_block(0, 0, frame.right, frame.bottom, scratch, 0, 0);
    scratch.select(old_bitmap);
}

void StandardSteps::DrawTrace(gdi::Surface *pdc, const gdi::Rect &frame, int channel) {
    // The samples and the trace pens have two entries each, so any other channel draws nothing.
    if (channel < 0 || channel > 1) {
        return;
    }
    qdr615screen::DrawTrace(pdc, frame, view_.samples[channel], pens_.trace[channel]);
}

void StandardSteps::DrawGrid(gdi::Surface *pdc, const gdi::Rect &frame) {
    qdr615screen::DrawGrid(pdc, frame, pens_.grid);
}

void StandardSteps::DrawOverlay(gdi::Surface *, const gdi::Rect &) {}

void StandardSteps::DrawBackground(gdi::Surface *pdc, const gdi::Rect &frame) {
    qdr615screen::DrawBackground(pdc, frame);
}

ScreenView ViewOf(const ScreenState &state, bool picture) {
    ScreenView view;
    const qdr615control::SampleFrame *kept = state.shown_frame;
    const auto show_kept = [&] {
        for (int channel = 0; channel < 2; ++channel) {
            if (kept != nullptr && kept->channel[channel].enabled == 1) {
                view.samples[channel] = kept->channel[channel].samples;
            }
        }
    };
    const scope_device *device = state.device;
    if (state.link_lost) {
        // After a lost link only the kept copy is drawn, veiled on the screen but plain in a
        // picture; with no kept frame, nothing is traced.
        view.traces = kept != nullptr;
        show_kept();
        view.veiled = !picture;
    } else if (device != nullptr && QDR615_LOAD(device->connected) != 0 &&
               !state.awaiting_first_frame) {
        view.traces = true;
        // A picture takes the kept copy, which is one whole frame, while the screen reads the live
        // record's samples; a channel counts as enabled only when its value is exactly 1.
        if (picture) {
            show_kept();
        } else {
            for (int channel = 0; channel < 2; ++channel) {
                if (QDR615_LOAD(device->channel[channel].enabled) == 1) {
                    view.samples[channel] = device->channel[channel].samples;
                }
            }
        }
    }
    // Words go only on the screen. When neither branch above ran (no link, or awaiting the first
    // frame), traces stays false and only the background, grid and words are drawn.
    if (!picture) {
        view.words = WordsOnScreen(state.link_lost, state.port, state.status_text);
    }
    return view;
}

ScreenWords WordsOnScreen(bool link_lost, const std::string &port, const std::string &status_text) {
    ScreenWords words;
    if (link_lost) {
        words.lines.push_back("Link lost");
        words.lines.push_back("Port " + port + " went away");
        words.heading = gdi::rgb(255, 80, 80);
    } else {
        words.heading = gdi::rgb(255, 210, 60);
    }
    size_t start = 0;
    // The <= bound lets the text after the last newline be taken: "a\n\nb" gives "a" and "b", and
    // an empty text adds no line.
    while (start <= status_text.size()) {
        size_t end = status_text.find('\n', start);
        if (end == std::string::npos) {
            end = status_text.size();
        }
        if (end > start) {
            words.lines.push_back(status_text.substr(start, end - start));
        }
        start = end + 1;
    }
    return words;
}

}  // namespace qdr615screen
