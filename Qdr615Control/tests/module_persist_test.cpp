// The control's saved state: version 1.0 and the extent only, a stored
// version 2.0 loads and is saved as 1.0, damaged state is refused, the
// modified flag, and reset leaving the port name and the connection alone.
#include <gtest/gtest.h>

#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "Qdr615CtrlObject.h"
#include "automation_support.h"
#include "ctrl_probe.h"
#include "test_support/private_home.h"
#include "test_support/qt_application.h"

namespace {

using automation_test::GetValue;
using automation_test::Put;
using com::Variant;

// The private home is held for the whole process.
const test_support::PrivateHome kHome;

// Serializes each 32-bit word low byte first. For example, 0x00010000 becomes the bytes 00 00 01
// 00.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes;
    for (uint32_t w : words) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
        }
    }
    return bytes;
}

// The probe is moved into the object, so probe stays valid only while object holds it.
struct Control {
    Control() {
        auto made = std::make_unique<CtrlProbe>();
        probe = made.get();
        object = com::make_object<Qdr615CtrlObject>(std::move(made));
    }
    activex::PersistState &persist() { return *object; }
    // clear_dirty is passed through to save(); by default saving also clears the modified flag.
    std::vector<uint8_t> Save(bool clear_dirty = true) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(object->save(bytes, clear_dirty), com::S_OK);
        return bytes;
    }

    CtrlProbe *probe = nullptr;
    com::Ref<Qdr615CtrlObject> object;
};

// 512 x 256 pixels at 96 per inch, in 0.01 mm.
constexpr uint32_t kWidth = 13547;
// 256 / 96 * 2540 = 6773.33, stored as 6773. The width works the same way: 512 / 96 * 2540 =
// 13546.67, stored as 13547.
constexpr uint32_t kHeight = 6773;

TEST(ControlState, SavesVersionOneExtentAndAnEmptyStockWord) {
    Control control;
    control.probe->GetWindow()->resize(512, 256);
    // The saved state is the version word, the width, the height, then a zero word: 16 bytes in
    // all.
    EXPECT_EQ(control.Save(), Words({0x00010000, kWidth, kHeight, 0}));
}

TEST(ControlState, LoadingRestoresTheExtentAndNothingOfTheInterface) {
    Control saved;
    saved.probe->GetWindow()->resize(300, 120);
    ASSERT_EQ(Put(*saved.object, "Port", Variant::bstr(u"COM5")), com::S_OK);
    const std::vector<uint8_t> bytes = saved.Save();

    Control loaded;
    ASSERT_EQ(loaded.persist().load(bytes), com::S_OK);
    // The port set before saving is not restored, so the loaded control still shows COM1.
    EXPECT_EQ(GetValue(*loaded.object, "ComPort"), Variant::bstr(u"COM1"));
    EXPECT_EQ(loaded.probe->GetWindow()->size(), QSize(300, 120));
    // Saving the loaded control reproduces the same bytes exactly.
    EXPECT_EQ(loaded.Save(), bytes);
}

TEST(ControlState, StoredStateOfAnyVersionLoadsAndIsSavedAsVersionOne) {
    // The stored versions include zero and all ones. Each one loads and is written back as
    // 0x00010000.
    for (uint32_t stored : {0x00020000u, 0x00000000u, 0x00010001u, 0xFFFFFFFFu}) {
        Control control;
        ASSERT_EQ(control.persist().load(Words({stored, kWidth, kHeight, 0})), com::S_OK) << stored;
        EXPECT_EQ(control.probe->GetWindow()->size(), QSize(512, 256)) << stored;
        EXPECT_EQ(control.Save(), Words({0x00010000, kWidth, kHeight, 0})) << stored;
    }
}

TEST(ControlState, ShortStateIsRefused) {
    const std::vector<uint8_t> whole = Words({0x00010000, kWidth, kHeight, 0});
    // The whole state is 16 bytes. The lengths cover an empty state, a partial first word, two
    // whole words, and one byte short of the last word.
    for (size_t length : {size_t{0}, size_t{3}, size_t{8}, size_t{15}}) {
        Control control;
        const std::vector<uint8_t> bytes(whole.begin(), whole.begin() + length);
        EXPECT_EQ(control.persist().load(bytes), com::E_FAIL) << length;
    }
}

TEST(ControlState, ModifiedFlagFollowsPutsSavesAndLoads) {
    Control control;
    EXPECT_EQ(control.persist().is_dirty(), com::S_FALSE);
    ASSERT_EQ(Put(*control.object, "Timebase", Variant::ui4(3)), com::S_OK);
    EXPECT_EQ(control.persist().is_dirty(), com::S_OK);
    // Saving without clearing leaves the control modified.
    const auto bytes = control.Save(false);
    EXPECT_EQ(control.persist().is_dirty(), com::S_OK);
    control.Save(true);
    EXPECT_EQ(control.persist().is_dirty(), com::S_FALSE);
    ASSERT_EQ(Put(*control.object, "ComPort", Variant::bstr(u"COM2")), com::S_OK);
    // Loading clears the modified flag even after a put has set it.
    ASSERT_EQ(control.persist().load(bytes), com::S_OK);
    EXPECT_EQ(control.persist().is_dirty(), com::S_FALSE);
}

TEST(ControlState, ResetLeavesThePortNameAndTheConnectionAlone) {
    Control control;
    ASSERT_EQ(Put(*control.object, "Port", Variant::bstr(u"COM7")), com::S_OK);
    // The probe is made to report an open connection before the reset.
    control.probe->FakeConnected(true);

    EXPECT_EQ(control.persist().init_new(), com::S_OK);
    EXPECT_EQ(control.probe->port_name, "COM7");
    EXPECT_EQ(control.probe->device.connected, 1);
    EXPECT_EQ(control.persist().is_dirty(), com::S_FALSE);
}

}  // namespace
