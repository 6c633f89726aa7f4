// The type library the registered module serves: library attributes, the
// three type descriptions, and every member of _DQdr615Control with its
// DISPID, kind, type, parameters, help string and place.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "com/activation.h"
#include "com/type_info.h"
#include "com/registry.h"
#include "loaded_module.h"
#include "test_support/private_home.h"
#include "test_support/qt_application.h"
#include "qdr615control/automation_guids.h"
#include "qdr615control/automation_interface.h"

namespace {

using namespace qdr615::guids;

using com::VarType;

// The private home is held for the whole process.
const test_support::PrivateHome kHome;

// Before each test the module is registered and its library is loaded through the per-user
// registry. Any failure stops the test before its body runs.
class TypeLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(module_.ok());
        ASSERT_EQ(module_.register_server(), com::S_OK);
        ASSERT_EQ(com::load_type_library(com::Registry::per_user(), LIBID_Qdr615ControlLib, 1, 0,
                                         library_),
                  com::S_OK);
        ASSERT_TRUE(library_);
    }

    module_test::Module module_;
    test_support::PrivateHome home_;
    std::shared_ptr<const com::TypeLibrary> library_;
};

TEST_F(TypeLibraryTest, LibraryAttributes) {
    const com::TypeLibraryDesc &lib = library_->desc();
    EXPECT_EQ(lib.name, "Qdr615ControlLib");
    EXPECT_EQ(lib.guid, LIBID_Qdr615ControlLib);
    EXPECT_EQ(lib.major, 1);
    EXPECT_EQ(lib.minor, 0);
    EXPECT_EQ(lib.locale, 0x0409u);
    // The library is flagged as holding a control.
    EXPECT_EQ(lib.flags, com::LIBFLAG_FCONTROL);
    EXPECT_EQ(lib.help, "Qdr615Control ActiveX Control module");
    EXPECT_EQ(lib.help_file, "Qdr615Control.hlp");
    EXPECT_EQ(lib.help_context, 0u);

    // There are exactly three types, in the order: dispatch interface, event interface, coclass.
    // The loop compares them by index.
    ASSERT_EQ(library_->count(), 3u);
    const struct {
        const char *name;
        com::TypeKind kind;
        com::Guid guid;
        uint16_t flags;
        const char *help;
    } types[] = {
        {"_DQdr615Control", com::TypeKind::dispatch, DIID__DQdr615Control,
         com::TYPEFLAG_FDISPATCHABLE, "Dispatch interface for Qdr615 Control"},
        {"_DQdr615ControlEvents", com::TypeKind::dispatch, DIID__DQdr615ControlEvents,
         com::TYPEFLAG_FDISPATCHABLE, "Event interface for Qdr615 Control"},
        {"Qdr615Control", com::TypeKind::coclass, CLSID_Qdr615Control,
         com::TYPEFLAG_FCANCREATE | com::TYPEFLAG_FCONTROL, "Qdr615 Control"},
    };
    for (size_t i = 0; i < 3; ++i) {
        const com::TypeDesc &type = library_->type_info(i)->desc();
        EXPECT_EQ(type.name, types[i].name);
        EXPECT_EQ(type.kind, types[i].kind) << type.name;
        EXPECT_EQ(type.guid, types[i].guid) << type.name;
        EXPECT_EQ(type.flags, types[i].flags) << type.name;
        EXPECT_EQ(type.help, types[i].help) << type.name;
        EXPECT_EQ(type.help_context, 0u) << type.name;
    }
}

TEST_F(TypeLibraryTest, CoclassOffersTheControlAndSourcesItsEvents) {
    auto coclass = library_->type_info_of(CLSID_Qdr615Control);
    ASSERT_TRUE(coclass);
    // FDEFAULT alone selects the default incoming interface; adding FSOURCE selects the default
    // event interface.
    auto by_default = coclass->implemented(com::IMPLTYPEFLAG_FDEFAULT);
    auto source = coclass->implemented(com::IMPLTYPEFLAG_FDEFAULT | com::IMPLTYPEFLAG_FSOURCE);
    ASSERT_TRUE(by_default);
    ASSERT_TRUE(source);
    EXPECT_EQ(by_default->desc().guid, DIID__DQdr615Control);
    EXPECT_EQ(source->desc().guid, DIID__DQdr615ControlEvents);

    const com::TypeDesc &events = source->desc();
    // The event interface has no properties, only methods.
    EXPECT_TRUE(events.properties.empty());
    // SettingsChanged keeps DISPID 1; the added LinkLost comes after it.
    const struct {
        const char *name;
        com::DispId id;
    } expected[] = {{"SettingsChanged", 1}, {"LinkLost", 2}};
    ASSERT_EQ(events.functions.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const com::FunctionDesc &event = events.functions[i];
        EXPECT_EQ(event.name, expected[i].name);
        EXPECT_EQ(event.id, expected[i].id);
        // Each event is a method with no parameters that returns nothing.
        EXPECT_EQ(event.kind, com::DISPATCH_METHOD);
        EXPECT_EQ(event.result, com::VT_VOID);
        EXPECT_TRUE(event.params.empty());
        EXPECT_EQ(event.help, "");
    }
}

TEST_F(TypeLibraryTest, PlainPropertiesInDeclaredOrder) {
    const struct {
        com::DispId id;
        const char *name;
        VarType type;
    } expected[] = {
        {3, "ComPort", com::VT_BSTR},        {5, "Hold", com::VT_BOOL},
        {6, "AutoRange", com::VT_BOOL},      {8, "ChannelMode", com::VT_UI4},
        {9, "TriggerEdge", com::VT_UI4},     {10, "TriggerLLimit", com::VT_UI1},
        {11, "TriggerULimit", com::VT_UI1},  {12, "TriggerMode", com::VT_UI4},
        {13, "TriggerChannel", com::VT_UI4}, {18, "TriggerLevel", com::VT_UI1},
        {20, "Timebase", com::VT_UI4},       {21, "VDivCh1", com::VT_UI4},
        {22, "VDivCh2", com::VT_UI4},        {23, "YPosCh1", com::VT_UI1},
        {24, "YPosCh2", com::VT_UI1},        {25, "InpCouplCh1", com::VT_UI4},
        {26, "InpCouplCh2", com::VT_UI4},    {27, "GroundCh1", com::VT_BOOL},
        {28, "GroundCh2", com::VT_BOOL},     {29, "Port", com::VT_BSTR},
        {32, "StatusText", com::VT_BSTR},  // added after the original members
    };
    // The properties come in declared order. Their ids skip the numbers taken by the methods and
    // the indexed properties.
    const auto &properties = library_->type_info_of(DIID__DQdr615Control)->desc().properties;
    ASSERT_EQ(properties.size(), std::size(expected));
    for (size_t i = 0; i < properties.size(); ++i) {
        EXPECT_EQ(properties[i].id, expected[i].id) << i;
        EXPECT_EQ(properties[i].name, expected[i].name) << i;
        EXPECT_EQ(properties[i].type, expected[i].type) << expected[i].name;
        // Each help string is "property " followed by the name.
        EXPECT_EQ(properties[i].help, std::string("property ") + expected[i].name);
        EXPECT_EQ(properties[i].help_context, 0u);
    }
}

TEST_F(TypeLibraryTest, MethodsThenIndexedGetPutPairsInDeclaredOrder) {
    using P = std::vector<std::pair<std::string, VarType>>;
    // An indexed get takes one VT_UI4 parameter named dwChan.
    const P index{{"dwChan", com::VT_UI4}};
    // An indexed put takes dwChan plus an unnamed value of the property's type.
    const auto put = [](VarType type) { return P{{"dwChan", com::VT_UI4}, {"", type}}; };
    const struct {
        com::DispId id;
        const char *name;
        uint16_t kind;
        VarType result;
        P params;
        const char *help;
    } expected[] = {
        {-552, "AboutBox", com::DISPATCH_METHOD, com::VT_VOID, {}, ""},
        {1, "Connect", com::DISPATCH_METHOD, com::VT_BOOL, {}, "method Connect"},
        {2, "Disconnect", com::DISPATCH_METHOD, com::VT_VOID, {}, "method Disconnect"},
        {4, "Beep", com::DISPATCH_METHOD, com::VT_VOID, {}, "method Beep"},
        {7, "RequestSettings", com::DISPATCH_METHOD, com::VT_VOID, {}, "method RequestSettings"},
        {14, "InputCoupling", com::DISPATCH_PROPERTYGET, com::VT_UI4, index,
         "property InputCoupling"},
        {14, "InputCoupling", com::DISPATCH_PROPERTYPUT, com::VT_VOID, put(com::VT_UI4),
         "property InputCoupling"},
        {15, "ProbeMode", com::DISPATCH_PROPERTYGET, com::VT_UI4, index, "property ProbeMode"},
        {15, "ProbeMode", com::DISPATCH_PROPERTYPUT, com::VT_VOID, put(com::VT_UI4),
         "property ProbeMode"},
        {16, "YPos", com::DISPATCH_PROPERTYGET, com::VT_UI1, index, "property YPos"},
        {16, "YPos", com::DISPATCH_PROPERTYPUT, com::VT_VOID, put(com::VT_UI1), "property YPos"},
        {17, "VoltDiv", com::DISPATCH_PROPERTYGET, com::VT_UI1, index, "property VoltDiv"},
        {17, "VoltDiv", com::DISPATCH_PROPERTYPUT, com::VT_VOID, put(com::VT_UI1),
         "property VoltDiv"},
        {19, "ChanYPos", com::DISPATCH_PROPERTYGET, com::VT_UI1, index, "property ChanYPos"},
        {19, "ChanYPos", com::DISPATCH_PROPERTYPUT, com::VT_VOID, put(com::VT_UI1),
         "property ChanYPos"},
        // Added read-only properties: a get function each.
        {30, "LinkState", com::DISPATCH_PROPERTYGET, com::VT_UI4, {}, "property LinkState"},
        {31, "SampleFrames", com::DISPATCH_PROPERTYGET, com::VT_UI4, {}, "property SampleFrames"},
    };
    const auto &functions = library_->type_info_of(DIID__DQdr615Control)->desc().functions;
    // There are 17 function entries: five methods, five get/put pairs and two read-only gets.
    ASSERT_EQ(functions.size(), std::size(expected));
    for (size_t i = 0; i < functions.size(); ++i) {
        const auto &f = functions[i];
        const auto &e = expected[i];
        EXPECT_EQ(f.id, e.id) << i;
        EXPECT_EQ(f.name, e.name) << i;
        EXPECT_EQ(f.kind, e.kind) << e.name;
        EXPECT_EQ(f.result, e.result) << e.name;
        // Parameters are rebuilt as name/type pairs so the whole list is compared at once.
        P params;
        for (const com::ParamDesc &p : f.params) {
            params.emplace_back(p.name, p.type);
        }
        EXPECT_EQ(params, e.params) << e.name;
        EXPECT_EQ(f.help, e.help) << e.name;
        EXPECT_EQ(f.help_context, 0u) << e.name;
    }
}

// The original 30 members use every DISPID from 1 to 29 and the About box; the
// three added ones take 30 to 32.
TEST_F(TypeLibraryTest, ThirtyMembersUseEveryDispidFromOneTo29AndTheAboutBox) {
    const com::TypeDesc &control = library_->type_info_of(DIID__DQdr615Control)->desc();
    std::set<std::string> names;
    std::set<com::DispId> ids;
    for (const auto &p : control.properties) {
        names.insert(p.name);
        ids.insert(p.id);
    }
    for (const auto &f : control.functions) {
        names.insert(f.name);
        ids.insert(f.id);
    }
    // Get/put pairs share one name, so the 21 properties plus 12 distinct function names give 33.
    EXPECT_EQ(names.size(), 30u + 3u);
    // The expected ids are the About box's id, then 1 to 29 for the original members, then 30 to
    // 32 for the added ones.
    std::set<com::DispId> all{qdr615::automation::kAboutBoxDispId};
    for (com::DispId id = 1; id <= 29; ++id) {
        all.insert(id);
    }
    all.insert({30, 31, 32});
    // Set equality means every id is used, with no gap and no id outside the list.
    EXPECT_EQ(ids, all);
}

}  // namespace
