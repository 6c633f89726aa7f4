// The scope screen, composed by one function for every picture of it: the
// window's paint, the copied and saved picture, and a host's own drawing of
// the control. Plain C++ over the software drawing surfaces; the words on the
// screen are the one step a toolkit draws (it has the fonts).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gdi/geometry.h"
#include "gdi/pen.h"
#include "gdi/surface.h"
#include "qdr615control/sample_frame.h"

struct scope_device;

namespace qdr615screen {

// The screen's frame in window pixels, whatever the control's size.
inline constexpr gdi::Rect kFrame{0, 0, 512, 256};
inline constexpr int kTracePoints = 256;

// Words in a framed box in the middle of the screen; the first line is the
// heading, drawn in its own colour.
struct ScreenWords {
    std::vector<std::string> lines;  // UTF-8, none empty
    gdi::ColorRef heading = 0;
};

// What one picture of the screen shows.
struct ScreenView {
    // Overlay and traces are drawn at all: a frame is shown.
    bool traces = false;
    // The 256 samples of each channel whose trace is drawn, null for none.
    // They may be the record the reader writes: they are read with relaxed
    // atomic loads.
    const uint8_t *samples[2] = {nullptr, nullptr};
    // A stale screen: every colour is halved before the words go on.
    bool veiled = false;
    ScreenWords words;
};

// The drawing steps, in this slot order; ComposeScreen calls them in the order
// background, grid, overlay, traces, then the words.
class ScreenSteps {
public:
    virtual void DrawTrace(gdi::Surface *pdc, const gdi::Rect &frame, int channel) = 0;
    virtual void DrawGrid(gdi::Surface *pdc, const gdi::Rect &frame) = 0;
    virtual void DrawOverlay(gdi::Surface *pdc, const gdi::Rect &frame) = 0;
    virtual void DrawBackground(gdi::Surface *pdc, const gdi::Rect &frame) = 0;
    // Called only with at least one line.
    virtual void DrawWords(gdi::Surface *pdc, const gdi::Rect &frame, const ScreenWords &words) = 0;

protected:
    ~ScreenSteps() = default;
};

// Composes the view off-screen (a bitmap of bounds.right x bounds.bottom, in
// the target's own pixels when it is a window surface of exactly that size)
// and copies it to the target's (0, 0) in one piece. Nothing without a target.
void ComposeScreen(gdi::Surface *target, const gdi::Rect &bounds, const ScreenView &view,
                   ScreenSteps &steps);

// The steps' drawing, for any implementation of them.
void FillVerticalGradient(gdi::Surface *pdc, const gdi::Rect &rect, int top_red, int top_green,
                          int top_blue, int bottom_red, int bottom_green, int bottom_blue);
void DrawLine(gdi::Surface *pdc, int x1, int y1, int x2, int y2, const gdi::Pen &pen);
// Black background.
void DrawBackground(gdi::Surface *pdc, const gdi::Rect &frame);
// Lines every 15 pixels across and every 30 down.
void DrawGrid(gdi::Surface *pdc, const gdi::Rect &frame, const gdi::Pen &pen);
// Point j at (2 j, frame.bottom - samples[j]), one polyline.
void DrawTrace(gdi::Surface *pdc, const gdi::Rect &frame, const uint8_t *samples,
               const gdi::Pen &pen);
// Halves every colour of the frame.
void Veil(gdi::Surface *pdc, const gdi::Rect &frame);

// The pens of the screen.
struct ScreenPens {
    gdi::Pen trace[2] = {gdi::Pen(gdi::rgb(0, 255, 0)), gdi::Pen(gdi::rgb(255, 0, 0))};
    gdi::Pen grid = gdi::Pen(gdi::rgb(72, 72, 72));
};

// The steps as the scope control draws them, over a view's samples; the words
// are left to the toolkit.
class StandardSteps : public ScreenSteps {
public:
    explicit StandardSteps(const ScreenView &view, const ScreenPens &pens = {})
        : view_(view), pens_(pens) {}

    void DrawTrace(gdi::Surface *pdc, const gdi::Rect &frame, int channel) override;
    void DrawGrid(gdi::Surface *pdc, const gdi::Rect &frame) override;
    void DrawOverlay(gdi::Surface *pdc, const gdi::Rect &frame) override;
    void DrawBackground(gdi::Surface *pdc, const gdi::Rect &frame) override;

protected:
    ~StandardSteps() = default;

private:
    const ScreenView &view_;
    ScreenPens pens_;
};

// What the control's screen shows: the record's traces while the link is up
// and this connection has shown a frame; after a lost link the last frame
// shown (its kept copy), veiled, under the words. A picture shows the frame
// shown, whole, without veil or words.
struct ScreenState {
    const scope_device *device = nullptr;  // read with relaxed atomic loads
    bool awaiting_first_frame = false;
    bool link_lost = false;
    const qdr615control::SampleFrame *shown_frame = nullptr;  // null: none
    std::string port;
    std::string status_text;
};
ScreenView ViewOf(const ScreenState &state, bool picture);

// The words the screen shows: a lost link first, then a host's text ("\n"
// separates its lines, empty lines are left out).
ScreenWords WordsOnScreen(bool link_lost, const std::string &port, const std::string &status_text);

}  // namespace qdr615screen
