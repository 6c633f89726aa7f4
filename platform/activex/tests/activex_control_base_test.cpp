// The control base: repaint now, paint through OnDraw, the message map and
// the event hook.
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <future>
#include <optional>
#include <vector>

#include "activex/control_base.h"
#include "test_support/qt_application.h"
#include "test_support/qt_events.h"

namespace {

using test_support::process_events_until;
using test_support::show_exposed;

// Fills its bounds with a colour that changes on every paint, and records
// what each paint was given.
class PaintingControl : public activex::ControlBase {
public:
    struct Paint {
        gdi::Rect bounds;
        int surface_width;
        int surface_height;
        // The surface's top-left colour before this paint draws on it, which shows whether each
        // paint starts from a fresh black buffer.
        gdi::ColorRef corner_before;
    };

    // Records the bounds, the surface size and the corner pixel first, then fills only when fill
    // holds a colour, so an empty fill leaves the surface exactly as it was handed over.
    void OnDraw(gdi::Surface *surface, const gdi::Rect &bounds, const gdi::Rect &) override {
        paints.push_back({bounds, surface->bitmap().width(), surface->bitmap().height(),
                          surface->bitmap().color_at(0, 0)});
        if (fill) {
            surface->fill_rect(bounds, gdi::Brush(*fill));
        }
    }

    // Message 0x400 in the map below; its distinct answer of 11 shows which handler produced a
    // result.
    intptr_t OnFirst(uintptr_t wparam, intptr_t lparam) {
        calls.push_back({1, wparam, lparam});
        return 11;
    }
    intptr_t OnSecond(uintptr_t wparam, intptr_t lparam) {
        calls.push_back({2, wparam, lparam});
        // Fires DISPID 7 from inside a handler, so that an event raised during message handling
        // can be checked at the sink.
        FireEvent(7);
        return 22;
    }

    using ControlBase::CloseNotifications;
    using ControlBase::OpenNotifications;

    struct Call {
        int handler;
        uintptr_t wparam;
        intptr_t lparam;
    };
    std::vector<Paint> paints;
    std::vector<Call> calls;
    // Empty means paint nothing, which exposes the erased window.
    std::optional<gdi::ColorRef> fill;

protected:
    // Maps 0x400 to OnFirst and 0x401 to OnSecond; any other number gets WindowProc's answer of 0
    // and runs no handler.
    activex::MessageMap GetMessageMap() const override {
        static constexpr activex::MessageMapEntry kMap[] = {
            activex::OnMessage<PaintingControl, &PaintingControl::OnFirst>(0x400),
            activex::OnMessage<PaintingControl, &PaintingControl::OnSecond>(0x401),
        };
        return kMap;
    }
};

TEST(ControlBase, RepaintNowPaintsTheWholeWindowBeforeReturning) {
    PaintingControl control;
    control.GetWindow()->resize(40, 20);
    ASSERT_TRUE(show_exposed(control.GetWindow()));
    control.fill = gdi::rgb(255, 0, 0);
    // Showing may already have painted, so counting from here isolates the one paint that
    // RepaintNow causes.
    const size_t before = control.paints.size();

    control.RepaintNow();
    ASSERT_EQ(control.paints.size(), before + 1);
    const auto &paint = control.paints.back();
    EXPECT_EQ(paint.bounds, (gdi::Rect{0, 0, 40, 20}));
    EXPECT_EQ(paint.surface_width, 40);
    EXPECT_EQ(paint.surface_height, 20);
    const QImage shown = control.GetWindow()->grab().toImage();
    // The far corner (39,19) proves that the fill covered the whole 40 by 20; the mask drops the
    // alpha byte.
    EXPECT_EQ(shown.pixel(39, 19) & 0xFFFFFF, 0xFF0000u);

    // The next repaint starts from an erased window.
    control.fill = gdi::rgb(0, 0, 255);
    control.RepaintNow();
    // corner_before is read before the blue fill, so black here means the red of the previous
    // paint did not carry over into this surface.
    EXPECT_EQ(control.paints.back().corner_before, gdi::rgb(0, 0, 0));
    EXPECT_EQ(control.GetWindow()->grab().toImage().pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
}

// A window inside another is painted straight into the top-level window's
// image at its own place: exactly its rectangle, erased first when asked,
// the parent's pixels around it untouched.
class FilledParent : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(0, 200, 0)); }
};

TEST(ControlBase, ChildWindowPaintsExactlyItsPlaceInTheShownImage) {
    FilledParent parent;
    parent.resize(60, 40);
    PaintingControl control;
    control.GetWindow()->setParent(&parent);
    control.GetWindow()->setGeometry(7, 5, 30, 20);
    ASSERT_TRUE(show_exposed(&parent));
    // Reads the parent's backing-store image directly; 0x1000000 fits no 24-bit colour, so a store
    // that is not a QImage fails every comparison instead of passing.
    auto shown = [&parent](int x, int y) {
        const auto *image = dynamic_cast<const QImage *>(parent.backingStore()->paintDevice());
        return image ? image->pixel(x, y) & 0xFFFFFF : 0x1000000u;
    };

    // Two rounds over the same placement, one red fill and one with nothing drawn, checking the
    // drawing and the erase alike.
    for (std::optional<gdi::ColorRef> fill :
         {std::optional(gdi::rgb(255, 0, 0)), std::optional<gdi::ColorRef>()}) {
        control.fill = fill;
        control.RepaintNow();
        // Nothing drawn: the erased window shows black.
        const QRgb inside = fill ? 0xFF0000u : 0x000000u;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 60; ++x) {
                // From setGeometry(7, 5, 30, 20) the child spans x 7 to 36 and y 5 to 24; every
                // other pixel must keep the parent's green (0, 200, 0), which is 0x00C800.
                const bool in_child = x >= 7 && x < 37 && y >= 5 && y < 25;
                ASSERT_EQ(shown(x, y), in_child ? inside : 0x00C800u) << x << "," << y;
            }
        }
    }
    // Detaches the window before the locals go out of scope, so the parent's destruction does not
    // take the control's window with it.
    control.GetWindow()->setParent(nullptr);
}

// A control that was never shown gets no OnDraw from RepaintNow.
TEST(ControlBase, HiddenWindowIsNotPainted) {
    PaintingControl control;
    control.RepaintNow();
    EXPECT_TRUE(control.paints.empty());
}

TEST(ControlBase, MessageMapRoutesByNumberAndIgnoresTheRest) {
    PaintingControl control;
    EXPECT_EQ(control.WindowProc(0x400, 5, 6), 11);
    EXPECT_EQ(control.WindowProc(0x401, 7, 8), 22);
    EXPECT_EQ(control.WindowProc(0x402, 9, 9), 0);
    ASSERT_EQ(control.calls.size(), 2u);
    EXPECT_EQ(control.calls[0].handler, 1);
    EXPECT_EQ(control.calls[0].wparam, 5u);
    EXPECT_EQ(control.calls[0].lparam, 6);
    EXPECT_EQ(control.calls[1].handler, 2);
}

// Sends through the handle from another thread: while closed, the send returns 0 at once without a
// handler; while open, it waits for this thread's event loop to run OnFirst.
TEST(ControlBase, WindowHandleReachesTheMessageMapOnlyWhileOpen) {
    PaintingControl control;
    msg_window *handle = control.GetWindowHandle();
    auto send = [&] {
        return std::async(std::launch::async,
                          [handle] { return handle->send(handle, 0x400, 1, 2); });
    };
    EXPECT_EQ(send().get(), 0);
    EXPECT_TRUE(control.calls.empty());

    control.OpenNotifications();
    auto sent = send();
    // The handler runs on this thread, so events are processed here before get(); blocking in
    // get() first would leave the message undelivered.
    ASSERT_TRUE(process_events_until(
        [&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(sent.get(), 11);
    EXPECT_EQ(control.calls.size(), 1u);

    control.CloseNotifications();
    EXPECT_EQ(send().get(), 0);
    EXPECT_EQ(control.calls.size(), 1u);
}

TEST(ControlBase, FireEventReachesTheSinkByDispid) {
    PaintingControl control;
    control.WindowProc(0x401, 0, 0);  // fires with no sink set: nothing happens
    std::vector<int32_t> fired;
    control.SetEventSink([&](int32_t dispid) { fired.push_back(dispid); });
    control.WindowProc(0x401, 0, 0);
    // A direct FireEvent reaches the sink too, with a negative DISPID passed through unchanged.
    control.FireEvent(-600);
    EXPECT_EQ(fired, (std::vector<int32_t>{7, -600}));
}

// Once a parent deletes the control's window, GetWindow reports null, and both RepaintNow and the
// destructor must cope with the missing window.
TEST(ControlBase, WindowDeletedByItsParentLeavesTheControlSafe) {
    auto control = std::make_unique<PaintingControl>();
    {
        QWidget parent;
        control->GetWindow()->setParent(&parent);
    }
    EXPECT_EQ(control->GetWindow(), nullptr);
    control->RepaintNow();
    control.reset();  // must not delete the window a second time
}

}  // namespace
