// The wrapper's members and identifiers against the control's own registration and type
// information: every id, DISPID, kind and value type it uses is the one the registered module
// declares, and every setter passes the type its member is listed with.
#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "Qdr615ControlLib_TLB.h"
#include "ScopeForm.h"
#include "com/activation.h"
#include "com/type_info.h"
#include "fake_scope_control.h"
#include "test_support/control_registration.h"
#include "test_support/private_home.h"
#include "test_support/qt_application.h"

namespace qdr615app::test {
namespace {

using test_support::PrivateHome;
using test_support::register_control_module;

// The module is registered into the private home, its type library 1.0 is loaded from the per-user
// registry, and each entry of kControlMembers is checked against the `_DQdr615Control` dispatch
// interface.
TEST(ControlMembers, MatchTheRegisteredTypeLibrary) {
    // Created first, so that the registration and the per-user lookups below all use this one
    // home.
    PrivateHome home;
    ASSERT_TRUE(register_control_module(QDR615_REGSVR_PATH, QDR615_CONTROL_MODULE));
    std::shared_ptr<const com::TypeLibrary> library;
    ASSERT_EQ(
        com::load_type_library(com::Registry::per_user(), LIBID_Qdr615ControlLib, 1, 0, library),
        com::S_OK);
    const auto control = library->type_info_of(DIID__DQdr615Control);
    ASSERT_NE(control, nullptr);

    for (const ControlMember &member : kControlMembers) {
        SCOPED_TRACE(member.name);
        // An ASSERT here ends the whole test at the first member whose name does not resolve to
        // its listed DISPID.
        ASSERT_EQ(control->id_of(member.name), std::optional<com::DispId>(member.dispid));
        // Methods must return the listed type and take no parameters.
        if (member.kind == com::DISPATCH_METHOD) {
            const com::FunctionDesc *method =
                control->function(member.dispid, com::DISPATCH_METHOD);
            ASSERT_NE(method, nullptr);
            EXPECT_EQ(method->result, member.type);
            EXPECT_TRUE(method->params.empty());
        } else if (member.dispid == dispid::ProbeMode) {
            // The one indexed property: by channel number.
            const com::FunctionDesc *get =
                control->function(member.dispid, com::DISPATCH_PROPERTYGET);
            const com::FunctionDesc *put =
                control->function(member.dispid, com::DISPATCH_PROPERTYPUT);
            ASSERT_NE(get, nullptr);
            ASSERT_NE(put, nullptr);
            EXPECT_EQ(get->result, member.type);
            // The get takes only the channel. The put takes the channel and then the value, the
            // same order as the `{ui4(2), ui4(1)}` call expected in the control-calls test.
            ASSERT_EQ(get->params.size(), 1u);
            EXPECT_EQ(get->params[0].type, com::VT_UI4);
            ASSERT_EQ(put->params.size(), 2u);
            EXPECT_EQ(put->params[0].type, com::VT_UI4);
            EXPECT_EQ(put->params[1].type, member.type);
        } else if (const com::PropertyDesc *property = control->property(member.dispid)) {
            EXPECT_EQ(property->type, member.type);
        } else {
            // A read-only property: a get function without parameters, and no put.
            const com::FunctionDesc *get =
                control->function(member.dispid, com::DISPATCH_PROPERTYGET);
            ASSERT_NE(get, nullptr);
            EXPECT_EQ(get->result, member.type);
            EXPECT_TRUE(get->params.empty());
            // Having no put function is what makes this member read-only.
            EXPECT_EQ(control->function(member.dispid, com::DISPATCH_PROPERTYPUT), nullptr);
        }
    }

    // The event names must map to the same DISPIDs that the fakes fire and the wrapper's handlers
    // expect.
    const auto events = library->type_info_of(DIID__DQdr615ControlEvents);
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->id_of("SettingsChanged"),
              std::optional<com::DispId>(dispid::SettingsChanged));
    EXPECT_EQ(events->id_of("LinkLost"), std::optional<com::DispId>(dispid::LinkLost));
}

// The identifiers the wrapper takes from the interface's description are the ones the built
// module registers and its type library describes.
TEST(ControlMembers, IdentifiersAreTheRegisteredModules) {
    PrivateHome home;
    ASSERT_TRUE(register_control_module(QDR615_REGSVR_PATH, QDR615_CONTROL_MODULE));
    const com::Registry registry = com::Registry::per_user();
    // Only the filenames are compared, because the registered path and QDR615_CONTROL_MODULE may
    // name different directories.
    const std::optional<com::ClassEntry> entry = registry.find_class(CLSID_Qdr615Control);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(std::filesystem::path(entry->module_path).filename(),
              std::filesystem::path(QDR615_CONTROL_MODULE).filename());
    // The ProgID must resolve to the same CLSID that the wrapper creates.
    EXPECT_EQ(registry.class_of_progid("QDR615CONTROL.Qdr615Ctrl.1"),
              std::optional<com::Guid>(CLSID_Qdr615Control));

    std::shared_ptr<const com::TypeLibrary> library;
    ASSERT_EQ(com::load_type_library(registry, LIBID_Qdr615ControlLib, 1, 0, library), com::S_OK);
    const auto coclass = library->type_info_of(CLSID_Qdr615Control);
    ASSERT_NE(coclass, nullptr);
    EXPECT_EQ(coclass->desc().kind, com::TypeKind::coclass);
    EXPECT_EQ(coclass->desc().name, "Qdr615Control");
    // The default interface and the default source interface together must be exactly the dispatch
    // and events ids the wrapper uses.
    const auto control = coclass->implemented(com::IMPLTYPEFLAG_FDEFAULT);
    const auto events =
        coclass->implemented(com::IMPLTYPEFLAG_FDEFAULT | com::IMPLTYPEFLAG_FSOURCE);
    ASSERT_NE(control, nullptr);
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(control->desc().guid, DIID__DQdr615Control);
    EXPECT_EQ(events->desc().guid, DIID__DQdr615ControlEvents);
}

TEST(ControlMembers, AnUnregisteredControlFailsTheWindowWithClassNotRegistered) {
    // With no registration, control creation fails inside TfrmMain's constructor.
    PrivateHome home;  // nothing registered in it
    try {
        // The form invokes this callback with its control site while it is being built, so a
        // creation failure propagates out of the constructor.
        TfrmMain form([](TQdr615Control &site) {
            site.CreateScopeControl(com::Registry::per_user(), axQdr615PersistedState);
        });
        FAIL() << "the window was made without its control";
    } catch (const std::runtime_error &error) {
        // The message must carry the hex HRESULT together with its text, not only a generic
        // failure.
        EXPECT_NE(std::string(error.what()).find("0x80040154: class not registered"),
                  std::string::npos)
            << error.what();
    }
}

// Every setter must make exactly one put to its own DISPID, and its value must have the type
// kControlMembers lists. The first test ties that list to the type library.
TEST(ControlMembers, EachSetterPassesItsListedType) {
    struct Case {
        int dispid;
        std::function<void(TQdr615Control &)> set;
    };
    const Case cases[] = {
        {dispid::Hold, [](TQdr615Control &c) { c.SetHold(true); }},
        {dispid::AutoRange, [](TQdr615Control &c) { c.SetAutoRange(true); }},
        {dispid::ChannelMode, [](TQdr615Control &c) { c.SetChannelMode(3); }},
        {dispid::TriggerEdge, [](TQdr615Control &c) { c.SetTriggerEdge(2); }},
        {dispid::TriggerLLimit, [](TQdr615Control &c) { c.SetTriggerLLimit(60); }},
        {dispid::TriggerULimit, [](TQdr615Control &c) { c.SetTriggerULimit(200); }},
        {dispid::TriggerMode, [](TQdr615Control &c) { c.SetTriggerMode(1); }},
        {dispid::TriggerChannel, [](TQdr615Control &c) { c.SetTriggerChannel(2); }},
        {dispid::ProbeMode, [](TQdr615Control &c) { c.SetProbeMode(1, 10); }},
        {dispid::TriggerLevel, [](TQdr615Control &c) { c.SetTriggerLevel(128); }},
        {dispid::Timebase, [](TQdr615Control &c) { c.SetTimebase(12); }},
        {dispid::VDivCh1, [](TQdr615Control &c) { c.SetVDivCh1(4); }},
        {dispid::VDivCh2, [](TQdr615Control &c) { c.SetVDivCh2(4); }},
        {dispid::YPosCh1, [](TQdr615Control &c) { c.SetYPosCh1(128); }},
        {dispid::YPosCh2, [](TQdr615Control &c) { c.SetYPosCh2(128); }},
        {dispid::InpCouplCh1, [](TQdr615Control &c) { c.SetInpCouplCh1(1); }},
        {dispid::InpCouplCh2, [](TQdr615Control &c) { c.SetInpCouplCh2(1); }},
        {dispid::GroundCh1, [](TQdr615Control &c) { c.SetGroundCh1(true); }},
        {dispid::GroundCh2, [](TQdr615Control &c) { c.SetGroundCh2(true); }},
        {dispid::Port, [](TQdr615Control &c) { c.SetPort(u"COM2"); }},
        {dispid::ComPort, [](TQdr615Control &c) { c.SetComPort(u"COM2"); }},
        {dispid::StatusText, [](TQdr615Control &c) { c.SetStatusText(u"Waiting"); }},
    };
    QWidget parent;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dispid);
        // A new fake and a new site for each case keep `calls` down to that one setter's work.
        auto fake = std::make_shared<FakeScopeControl>();
        TQdr615Control control(&parent);
        fake->HostIn(control);
        c.set(control);
        // Exactly one call also shows that no setter reads before it writes.
        ASSERT_EQ(fake->calls.size(), 1u);
        const Call &call = fake->calls[0];
        EXPECT_EQ(call.dispid, c.dispid);
        EXPECT_EQ(call.kind, com::DISPATCH_PROPERTYPUT);
        const auto listed =
            std::find_if(std::begin(kControlMembers), std::end(kControlMembers),
                         [&](const ControlMember &m) { return m.dispid == c.dispid; });
        ASSERT_NE(listed, std::end(kControlMembers));
        // The value is the last argument. For ProbeMode the channel comes first.
        ASSERT_FALSE(call.args.empty());
        EXPECT_EQ(call.args.back().type(), listed->type);
    }
}

}  // namespace
}  // namespace qdr615app::test
