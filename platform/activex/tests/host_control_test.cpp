// The control site: hosting a control object (saved state, window placement, events, calls by
// DISPID) and the refusals of creation and hosting.
#include <gtest/gtest.h>

#include <QWidget>
#include <filesystem>
#include <vector>

#include "activex/control_object.h"
#include "activex/host_control.h"
#include "com/activation.h"
#include "com/hresult.h"
#include "test_support/qt_application.h"

namespace {

// The events interface named in LevelControl's class info; kOtherIid differs only in its last byte
// and is used for the refusal of a different interface.
constexpr com::Guid kEventsIid{
    0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
constexpr com::Guid kOtherIid{
    0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x56}};
// DISPIDs registered in MakeControl's dispatch table; 77, used below, is in neither.
constexpr com::DispId kLevel = 5;
constexpr com::DispId kFire = 9;

// Keeps a version and its extent as saved state; a level property and a method that fires the
// event `level` with the level as DISPID.
class LevelControl : public activex::ControlBase {
public:
    // Exchanges the version 0x00010000 ahead of the base class's own state, which is why kState
    // begins with the version and then the extent.
    void DoPropExchange(com::PropertyExchange &px) override {
        ExchangeVersion(px, 0x00010000, true);
        ControlBase::DoPropExchange(px);
    }
    // Not part of the exchanged state; only the Level property and Fire read or write it.
    std::uint8_t level = 0;
};

// The owning object plus a raw pointer to its control, so a test can still inspect the control
// after ownership has moved into the object.
struct MadeControl {
    com::Ref<activex::ControlObject> object;
    LevelControl *control;
};

MadeControl MakeControl() {
    auto control = std::make_unique<LevelControl>();
    // raw stays valid only while the ControlObject lives, since the unique_ptr is moved into it;
    // the lambdas capture raw.
    LevelControl *raw = control.get();
    com::DispatchTable table;
    // Level's getter answers with a VT_UI1 variant, and its setter stores the variant's as_ui1()
    // value.
    table.add_property(
        "Level", kLevel, com::VT_UI1,
        [raw](com::Args, com::Variant &out) {
            out = com::Variant::ui1(raw->level);
            return com::S_OK;
        },
        [raw](com::Args, const com::Variant &v) {
            raw->level = v.as_ui1();
            return com::S_OK;
        });
    // Fire raises an event whose DISPID is the current level, so setting Level to 3 makes the sink
    // receive 3.
    table.add_method("Fire", kFire, com::VT_VOID, [raw](com::Args, com::Variant &) {
        raw->FireEvent(raw->level);
        return com::S_OK;
    });
    activex::ControlClassInfo info;
    info.events_iid = kEventsIid;
    return {com::make_object<activex::ControlObject>(std::move(control), std::move(table),
                                                     std::move(info)),
            raw};
}

// Hands the site the object as seen through its Dispatch interface, wrapped as a plain Unknown
// reference.
com::Ref<com::Unknown> Unknown(const MadeControl &made) {
    return com::Ref<com::Unknown>(made.object.query<com::Dispatch>());
}

// Version 1.0, extent 13547 x 6773 (512 x 256 pixels), no stock properties.
const std::vector<std::uint8_t> kState = {0x00, 0x00, 0x01, 0x00, 0xEB, 0x34, 0x00, 0x00,
                                          0x75, 0x1A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Host with kState puts the control window at (0, 0) filling the site while the site keeps its own
// place in the form, and loads the extent that kState carries into the control.
TEST(ControlSite, HostsTheControlWithItsStateFillingTheSite) {
    QWidget form;
    activex::ControlSite site(&form, QRect(8, 8, 512, 256));
    MadeControl made = MakeControl();
    ASSERT_EQ(site.Host(Unknown(made), kState), com::S_OK);

    ASSERT_NE(site.ControlWindow(), nullptr);
    EXPECT_EQ(site.ControlWindow()->parentWidget(), &site);
    EXPECT_EQ(site.ControlWindow()->geometry(), QRect(0, 0, 512, 256));
    EXPECT_EQ(site.geometry(), QRect(8, 8, 512, 256));
    const auto extent = made.control->GetExtent();
    EXPECT_EQ(extent.width, 13547u);
    EXPECT_EQ(extent.height, 6773u);

    // Resize events reach only a shown widget.
    form.show();
    site.resize(300, 100);
    EXPECT_EQ(site.ControlWindow()->geometry(), QRect(0, 0, 300, 100));
}

TEST(ControlSite, PropertyAndMethodCallsReachTheControlAndEventsTheHandler) {
    QWidget form;
    activex::ControlSite site(&form, QRect(0, 0, 64, 32));
    MadeControl made = MakeControl();
    // An empty state is accepted here, unlike the truncated one in RefusesWhatCannotBeHosted.
    ASSERT_EQ(site.Host(Unknown(made), {}), com::S_OK);
    std::vector<com::DispId> events;
    ASSERT_EQ(site.AdviseEvents(kEventsIid, [&](com::DispId id,
                                                const com::DispParams &) { events.push_back(id); }),
              com::S_OK);

    ASSERT_EQ(site.PutProperty(kLevel, com::Variant::ui1(3)), com::S_OK);
    EXPECT_EQ(made.control->level, 3);
    com::Variant value;
    ASSERT_EQ(site.GetProperty(kLevel, value), com::S_OK);
    EXPECT_EQ(value.as_ui1(), 3);
    ASSERT_EQ(site.CallMethod(kFire), com::S_OK);
    EXPECT_EQ(events, std::vector<com::DispId>{3});
    EXPECT_EQ(site.CallMethod(77), com::DISP_E_MEMBERNOTFOUND);

    // A second sink replaces the first; after unadvising nothing arrives.
    std::vector<com::DispId> second;
    ASSERT_EQ(site.AdviseEvents(kEventsIid, [&](com::DispId id,
                                                const com::DispParams &) { second.push_back(id); }),
              com::S_OK);
    // The single Fire between the second advise and the unadvise reaches only the second handler;
    // the Fire after unadvising reaches neither, so events keeps its one entry.
    site.CallMethod(kFire);
    site.UnadviseEvents();
    site.CallMethod(kFire);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(second, std::vector<com::DispId>{3});
}

// Before anything is hosted, every call gives E_UNEXPECTED, and hosting a null object gives
// E_POINTER.
TEST(ControlSite, RefusesWhatCannotBeHosted) {
    QWidget form;
    activex::ControlSite site(&form, QRect(0, 0, 64, 32));
    com::Variant value;
    EXPECT_EQ(site.GetProperty(kLevel, value), activex::E_UNEXPECTED);
    EXPECT_EQ(site.PutProperty(kLevel, value), activex::E_UNEXPECTED);
    EXPECT_EQ(site.CallMethod(kFire), activex::E_UNEXPECTED);
    EXPECT_EQ(site.AdviseEvents(kEventsIid, [](com::DispId, const com::DispParams &) {}),
              activex::E_UNEXPECTED);
    EXPECT_EQ(site.Host({}, kState), com::E_POINTER);

    // A short state is refused and leaves the site empty.
    MadeControl made = MakeControl();
    // Six of kState's sixteen bytes.
    const std::vector<std::uint8_t> shortState(kState.begin(), kState.begin() + 6);
    EXPECT_EQ(site.Host(Unknown(made), shortState), com::E_FAIL);
    EXPECT_FALSE(site.HasControl());

    // The same object can still be hosted after the refusal, so the failed Host left nothing
    // attached.
    ASSERT_EQ(site.Host(Unknown(made), kState), com::S_OK);
    // AdviseEvents accepts only the class's own events IID, and only with a non-empty handler.
    EXPECT_EQ(site.AdviseEvents(kOtherIid, [](com::DispId, const com::DispParams &) {}),
              com::E_NOINTERFACE);
    EXPECT_EQ(site.AdviseEvents(kEventsIid, {}), com::E_INVALIDARG);
}

TEST(ControlSite, CreatingAClassThatIsNotRegisteredFails) {
    // The registry is rooted in a temporary folder whose name carries gtest's random seed;
    // kEventsIid serves as a class id that nothing has registered there.
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("host_site_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    com::Registry registry(dir / "classes");
    QWidget form;
    activex::ControlSite site(&form, QRect(0, 0, 64, 32));
    // The failed creation leaves the site without a control and without a control window.
    EXPECT_EQ(site.CreateControl(registry, kEventsIid, kState), com::REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(site.HasControl());
    EXPECT_EQ(site.ControlWindow(), nullptr);
}

}  // namespace
