// The link's state on the control's screen and through its added Automation
// members: a lost link is said on the screen and to the host, the traces of an
// earlier connection never pass for live ones, and a host can put words on
// the screen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <memory>
#include <string_view>
#include <vector>
#include <QWidget>

#include "Qdr615TypeLib.h"
#include "ctrl_probe.h"
#include "test_support/private_home.h"
#include "test_support/pty_scope_peer.h"
#include "test_support/qt_application.h"
#include "test_support/qt_events.h"
#include "test_support/scope_frames.h"

namespace {

using test_support::level_sample_frame;
using test_support::process_events_until;
using test_support::PtyScopePeer;
using test_support::show_exposed;

const test_support::PrivateHome kHome;

constexpr gdi::ColorRef kGreen = 0x00FF00;
constexpr gdi::ColorRef kGrey = 0x484848;

// The screen as OnDraw leaves it on a 512 x 256 window surface.
std::vector<gdi::ColorRef> Screen(CQdr615Ctrl &control) {
    std::vector<gdi::Pixel> pixels(512 * 256, 0);
    gdi::Surface surface(pixels.data(), 512, 256, 512);
    control.OnDraw(&surface, {0, 0, 512, 256}, {0, 0, 512, 256});
    std::vector<gdi::ColorRef> colors;
    for (gdi::Pixel p : pixels) {
        colors.push_back(gdi::colorref_of(p));
    }
    return colors;
}

gdi::ColorRef At(const std::vector<gdi::ColorRef> &screen, int x, int y) {
    return screen[static_cast<size_t>(y) * 512 + x];
}

// Background and grid only.
std::vector<gdi::ColorRef> GridOnly() {
    std::vector<gdi::ColorRef> colors;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 512; ++x) {
            colors.push_back(x % 15 == 0 || y % 30 == 0 ? kGrey : 0);
        }
    }
    return colors;
}

// Pixels that differ inside and outside the middle of the screen, where the
// words stand.
struct Difference {
    int middle = 0;
    int elsewhere = 0;
};
Difference Compare(const std::vector<gdi::ColorRef> &a, const std::vector<gdi::ColorRef> &b) {
    Difference d;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 512; ++x) {
            if (At(a, x, y) == At(b, x, y)) {
                continue;
            }
            const bool middle = x > 64 && x < 448 && y > 64 && y < 192;
            ++(middle ? d.middle : d.elsewhere);
        }
    }
    return d;
}

class EventCounting : public CtrlProbe {
public:
    EventCounting() {
        SetEventSink([this](int32_t dispid) { events.push_back(dispid); });
        GetWindow()->resize(512, 256);
    }
    int Count(int32_t dispid) const {
        int n = 0;
        for (int32_t e : events) {
            n += e == dispid ? 1 : 0;
        }
        return n;
    }
    std::vector<int32_t> events;
};

class LinkState : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer->ok());
        ASSERT_TRUE(show_exposed(control.GetWindow()));
        control.port_name = peer->path();
    }
    void TearDown() override { control.Disconnect(); }

    // Connects and waits until a sample frame of channel 1 at `level` is drawn
    // (channel 2 at 10, on row 246).
    void ConnectAndReceive(uint8_t level) {
        ASSERT_NE(control.Connect(), 0);
        const uint32_t before = control.SampleFrames();
        ASSERT_TRUE(peer->send(level_sample_frame(level, 10)));
        ASSERT_TRUE(process_events_until([&] { return control.SampleFrames() > before; }));
    }

    std::unique_ptr<PtyScopePeer> peer = std::make_unique<PtyScopePeer>();
    EventCounting control;
};

TEST_F(LinkState, LostLinkIsToldOnceAndMarksTheScreenUntilTheNextConnect) {
    EXPECT_EQ(control.LinkState(), CQdr615Ctrl::kLinkNotConnected);
    ConnectAndReceive(200);  // channel 1 on row 56
    EXPECT_EQ(control.LinkState(), CQdr615Ctrl::kLinkConnected);
    const auto live = Screen(control);
    ASSERT_EQ(At(live, 20, 56), kGreen);

    peer.reset();  // the adapter is unplugged
    ASSERT_TRUE(
        process_events_until([&] { return control.Count(CQdr615Ctrl::kDispidLinkLost) == 1; }));
    EXPECT_EQ(control.LinkState(), CQdr615Ctrl::kLinkLost);
    EXPECT_EQ(control.device.connected, 1);  // the library's rule stands
    EXPECT_EQ(control.Count(CQdr615Ctrl::kDispidSettingsChanged), 0);

    const auto lost = Screen(control);
    const Difference words = Compare(live, lost);
    EXPECT_GT(words.middle, 300) << "no words in the middle of the screen";
    // The stale trace stays where it was, visibly dimmed.
    const gdi::ColorRef stale = At(lost, 20, 56);
    EXPECT_NE(stale, kGreen);
    EXPECT_GT(gdi::green_of(stale), 0);

    // The host's Disconnect keeps the words.
    control.Disconnect();
    EXPECT_EQ(control.LinkState(), CQdr615Ctrl::kLinkLost);
    EXPECT_GT(Compare(GridOnly(), Screen(control)).middle, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(control.Count(CQdr615Ctrl::kDispidLinkLost), 1);

    // The next connect clears them: grid only until its first frame.
    peer = std::make_unique<PtyScopePeer>();
    control.port_name = peer->path();
    ASSERT_NE(control.Connect(), 0);
    EXPECT_EQ(control.LinkState(), CQdr615Ctrl::kLinkConnected);
    const Difference cleared = Compare(GridOnly(), Screen(control));
    EXPECT_EQ(cleared.middle + cleared.elsewhere, 0);
}

// The picture as pixel colours, row after row.
std::vector<gdi::ColorRef> Colors(const QImage &image) {
    std::vector<gdi::ColorRef> colors;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            colors.push_back(gdi::rgb(qRed(p), qGreen(p), qBlue(p)));
        }
    }
    return colors;
}

// A lost link keeps the last frame's traces, dimmed with the grid, under its
// words, whether or not the host disconnects then (the program does); the
// picture is that frame as it was shown, without the words, and the frame
// saved is that frame too. A new connection shows and saves nothing of it.
TEST_F(LinkState, LostLinkKeepsTheLastFrameOnScreenAndInThePicture) {
    for (const bool host_disconnects : {false, true}) {
        SCOPED_TRACE(host_disconnects ? "host disconnects" : "host waits");
        peer = std::make_unique<PtyScopePeer>();
        ASSERT_TRUE(peer->ok());
        control.port_name = peer->path();
        control.events.clear();
        ConnectAndReceive(200);  // channel 1 on row 56, channel 2 on row 246
        const auto live = Screen(control);
        ASSERT_EQ(At(live, 20, 56), kGreen);
        const QImage live_picture = control.RenderPicture();
        ASSERT_EQ(Colors(live_picture), live);

        peer.reset();
        ASSERT_TRUE(
            process_events_until([&] { return control.Count(CQdr615Ctrl::kDispidLinkLost) == 1; }));
        if (host_disconnects) {
            control.Disconnect();
        }
        const auto lost = Screen(control);
        // Outside the words every pixel is the live one halved.
        for (const auto &[x, y] : {std::pair{20, 56}, {21, 246}, {15, 10}, {3, 30}, {7, 7}}) {
            const gdi::ColorRef was = At(live, x, y);
            EXPECT_EQ(At(lost, x, y),
                      gdi::rgb(gdi::red_of(was) / 2, gdi::green_of(was) / 2, gdi::blue_of(was) / 2))
                << x << "," << y;
        }
        EXPECT_EQ(At(lost, 20, 56), gdi::rgb(0, 127, 0));
        EXPECT_GT(Compare(live, lost).middle, 300) << "no words";

        const QImage picture = control.RenderPicture();
        EXPECT_EQ(Colors(picture), live) << "the picture is not the last frame as shown";
        qdr615control::SampleFrame frame;
        ASSERT_TRUE(control.LastFrame(frame));
        EXPECT_EQ(frame.channel[0].samples[0], 200);
        EXPECT_EQ(frame.channel[1].samples[255], 10);

        // A new connection: until its first frame, nothing of the last one.
        control.Disconnect();
        peer = std::make_unique<PtyScopePeer>();
        control.port_name = peer->path();
        ASSERT_NE(control.Connect(), 0);
        EXPECT_FALSE(control.LastFrame(frame)) << "the old frame is offered for saving";
        EXPECT_EQ(Colors(control.RenderPicture()), GridOnly());
        EXPECT_EQ(Screen(control), GridOnly());
        control.Disconnect();
    }
}

TEST_F(LinkState, DisconnectFromInsideLinkLostReturns) {
    ConnectAndReceive(100);
    control.SetEventSink([this](int32_t dispid) {
        control.events.push_back(dispid);
        if (dispid == CQdr615Ctrl::kDispidLinkLost) {
            control.Disconnect();  // while the reader waits for this very notification
        }
    });
    peer.reset();
    ASSERT_TRUE(
        process_events_until([&] { return control.Count(CQdr615Ctrl::kDispidLinkLost) == 1; }));
    EXPECT_EQ(control.device.connected, 0);
    EXPECT_EQ(control.LinkState(), CQdr615Ctrl::kLinkLost);
}

TEST_F(LinkState, DisconnectIsNoLostLink) {
    ConnectAndReceive(100);
    control.Disconnect();
    peer.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(control.LinkState(), CQdr615Ctrl::kLinkNotConnected);
    EXPECT_EQ(control.Count(CQdr615Ctrl::kDispidLinkLost), 0);
    EXPECT_EQ(Compare(GridOnly(), Screen(control)).middle, 0);
}

TEST_F(LinkState, AnEarlierConnectionsTracesWaitForTheFirstFrameOfTheNextOne) {
    ConnectAndReceive(200);
    EXPECT_EQ(At(Screen(control), 20, 56), kGreen);
    control.Disconnect();

    ASSERT_NE(control.Connect(), 0);  // a port where nothing answers yet
    EXPECT_EQ(control.SampleFrames(), 0u);
    const Difference silent = Compare(GridOnly(), Screen(control));
    EXPECT_EQ(silent.middle + silent.elsewhere, 0) << "old traces shown as live";

    ASSERT_TRUE(peer->send(level_sample_frame(50, 10)));  // row 206
    ASSERT_TRUE(process_events_until([&] { return control.SampleFrames() == 1; }));
    const auto now = Screen(control);
    EXPECT_EQ(At(now, 20, 206), kGreen);
    EXPECT_NE(At(now, 20, 56), kGreen);
}

TEST(StatusText, WordsAppearInTheMiddleAndGoWhenCleared) {
    CtrlProbe control;
    control.SetStatusText("No signal from the scope\nWrong port, or the scope is off");
    EXPECT_EQ(control.StatusText(), "No signal from the scope\nWrong port, or the scope is off");
    const Difference shown = Compare(GridOnly(), Screen(control));
    EXPECT_GT(shown.middle, 300);
    EXPECT_EQ(shown.elsewhere, 0) << "a status text does not veil the screen";
    control.SetStatusText("");
    const Difference gone = Compare(GridOnly(), Screen(control));
    EXPECT_EQ(gone.middle + gone.elsewhere, 0);
}

// The added members: names, DISPIDs, types, and what they answer.
TEST(AddedMembers, ComeAfterTheOriginalDispidsAndAnswer) {
    CtrlProbe control;
    const com::DispatchTable table = control.BuildDispatchTable();
    const struct {
        const char *name;
        com::DispId id;
        com::VarType type;
        bool writable;
    } added[] = {
        {"LinkState", 30, com::VT_UI4, false},
        {"SampleFrames", 31, com::VT_UI4, false},
        {"StatusText", 32, com::VT_BSTR, true},
    };
    for (const auto &m : added) {
        const com::Member *member = table.find(std::string_view(m.name));
        ASSERT_NE(member, nullptr) << m.name;
        EXPECT_EQ(member->id, m.id) << m.name;
        EXPECT_EQ(member->type, m.type) << m.name;
        EXPECT_EQ(member->kind, com::Member::Kind::property) << m.name;
        EXPECT_TRUE(member->params.empty()) << m.name;
        EXPECT_EQ(static_cast<bool>(member->put), m.writable) << m.name;
    }
    com::Variant result;
    const com::DispParams none;
    ASSERT_EQ(table.invoke(30, com::DISPATCH_PROPERTYGET, none, &result, nullptr), com::S_OK);
    EXPECT_EQ(result, com::Variant::ui4(CQdr615Ctrl::kLinkNotConnected));
    const com::DispParams put{{com::Variant::ui4(2)}, {com::DISPID_PROPERTYPUT}};
    EXPECT_EQ(table.invoke(30, com::DISPATCH_PROPERTYPUT, put, nullptr, nullptr),
              com::DISP_E_MEMBERNOTFOUND);
    const com::DispParams text{{com::Variant::bstr(u"Waiting")}, {com::DISPID_PROPERTYPUT}};
    ASSERT_EQ(table.invoke(32, com::DISPATCH_PROPERTYPUT, text, nullptr, nullptr), com::S_OK);
    EXPECT_EQ(control.StatusText(), "Waiting");
    EXPECT_FALSE(control.IsModified()) << "screen words are no setting";
}

}  // namespace
