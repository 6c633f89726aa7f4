// The wrapper's typed members reaching a hosted control object by DISPID: the values as the
// window passes and reads them, refused calls as errors with the control's status, and the
// control's events.
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <memory>

#include "Qdr615ControlLib_TLB.h"
#include "activex/control_object.h"
#include "fake_scope_control.h"
#include "test_support/qt_application.h"

namespace qdr615app::test {
namespace {

// A control object over `table` firing `eventsIid`.
com::Ref<com::Unknown> MakeControl(com::DispatchTable table,
                                   const com::Guid &eventsIid = DIID__DQdr615ControlEvents) {
    // The object is built over a fresh ControlBase, the caller's dispatch table and FiringEvents
    // for `eventsIid`. Passing another events interface id lets a test host a control whose events
    // do not match the scope's.
    auto object = com::make_object<activex::ControlObject>(
        std::make_unique<activex::ControlBase>(), std::move(table), FiringEvents(eventsIid));
    // The object is handed back through its Dispatch interface, held as a plain Unknown reference,
    // which is the form HostScopeControl takes.
    return com::Ref<com::Unknown>(object.query<com::Dispatch>());
}

// The fake reports the values it was given, and each typed getter must return them in its own C++
// type. Every method call and put is recorded in the fake's `calls` log.
TEST(ControlCalls, ValuesComeBackAsTheWindowReadsThem) {
    QWidget parent;
    auto scope = std::make_shared<FakeScopeControl>();
    TQdr615Control control(&parent);
    scope->HostIn(control);

    scope->SetBool(dispid::Hold, true);
    scope->SetUI1(dispid::TriggerLevel, 200);
    scope->Set(dispid::Port, com::Variant::bstr(u"/dev/ttyUSB0"));
    scope->SetUI4(dispid::Timebase, 34);
    // Maps channel to probe value, so ProbeMode(1) reads 1 and ProbeMode(2) reads 10.
    scope->probeMode = {{1, 1}, {2, 10}};
    scope->connectResult = true;
    EXPECT_TRUE(control.Hold());
    EXPECT_FALSE(control.AutoRange());  // never reported: empty reads as false
    EXPECT_EQ(control.TriggerLevel(), 200);
    EXPECT_EQ(control.Port(), u"/dev/ttyUSB0");
    // StatusText was never set on the fake, so it reads as an empty string.
    EXPECT_EQ(control.StatusText(), u"");
    EXPECT_EQ(control.Timebase(), 34u);
    EXPECT_EQ(control.ProbeMode(1), 1u);
    EXPECT_EQ(control.ProbeMode(2), 10u);
    // Connect returns whatever connectResult holds at the moment of the call. Flipping it between
    // the two calls shows the result is not cached.
    EXPECT_TRUE(control.Connect());
    scope->connectResult = false;
    EXPECT_FALSE(control.Connect());
    control.Disconnect();
    control.SetProbeMode(2, 1);
    control.SetHold(true);

    // The getters above leave nothing in the log. It holds only the two Connects, the Disconnect
    // and the two puts, in the order they were made.
    const std::vector<Call> expected = {MethodCall(dispid::Connect),
                                        MethodCall(dispid::Connect),
                                        MethodCall(dispid::Disconnect),
                                        {dispid::ProbeMode,
                                         com::DISPATCH_PROPERTYPUT,
                                         {com::Variant::ui4(2), com::Variant::ui4(1)}},
                                        PutCall(dispid::Hold, com::Variant::from_bool(true))};
    EXPECT_EQ(scope->calls, expected);
    // Checked apart from the equality above because `from_bool(true)` could compare equal to
    // itself while holding any value.
    EXPECT_EQ(scope->calls.back().args[0].integer(), -1);  // true is all bits set
}

// The control declares Port as a number and ProbeMode with two parameters. It declares neither
// Hold nor Connect.
TEST(ControlCalls, RefusedCallsThrowWithTheControlsStatus) {
    // A control that declares its members otherwise than the wrapper calls them.
    int accepted = 0;
    const auto count = [&](com::Args, const com::Variant &) {
        ++accepted;
        return com::S_OK;
    };
    const auto zero = [](com::Args, com::Variant &out) {
        out = com::Variant::ui4(0);
        return com::S_OK;
    };
    com::DispatchTable table;
    // Port is typed VT_UI4 here, so the wrapper's text setter fails with a type mismatch.
    table.add_property("Port", dispid::Port, com::VT_UI4, zero, count);
    // ProbeMode is declared with two parameters. The wrapper's getter passes only the channel, so
    // the call is refused for its argument count.
    table.add(com::Member{"ProbeMode",
                          dispid::ProbeMode,
                          com::Member::Kind::property,
                          com::VT_UI4,
                          {{"dwChan", com::VT_UI4}, {"dwRange", com::VT_UI4}},
                          zero,
                          count});
    QWidget parent;
    TQdr615Control control(&parent);
    // This uses the default events id, so hosting succeeds and each failure below comes from a
    // member call.
    control.HostScopeControl(MakeControl(std::move(table)), {});

    struct Case {
        const char *name;
        std::function<void()> call;
        com::HResult status;
    };
    const Case cases[] = {
        {"no such member", [&] { control.Hold(); }, com::DISP_E_MEMBERNOTFOUND},
        {"no such method", [&] { control.Connect(); }, com::DISP_E_MEMBERNOTFOUND},
        {"text into a number", [&] { control.SetPort(u"x"); }, com::DISP_E_TYPEMISMATCH},
        {"index missing", [&] { control.ProbeMode(1); }, com::DISP_E_BADPARAMCOUNT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const DispatchError &error) {
            // DispatchError carries the status the control returned, unchanged.
            EXPECT_EQ(error.status(), c.status);
        }
    }
    EXPECT_EQ(accepted, 0);

    // A site without a control refuses every call.
    TQdr615Control empty(&parent);
    // A site that never hosted a control refuses calls with activex::E_UNEXPECTED.
    try {
        empty.TriggerMode();
        ADD_FAILURE() << "no error";
    } catch (const DispatchError &error) {
        EXPECT_EQ(error.status(), activex::E_UNEXPECTED);
    }
}

TEST(ControlCalls, EventsReachTheirHandlersWhileTheControlIsHosted) {
    QWidget parent;
    auto first = std::make_shared<FakeScopeControl>();
    auto second = std::make_shared<FakeScopeControl>();
    std::vector<std::string> events;
    {
        // The control lives in its own block so that the check after the block can see its
        // destruction unhook the second fake.
        TQdr615Control control(&parent);
        control.OnSettingsChanged = [&] { events.push_back("settings"); };
        control.OnLinkLost = [&] { events.push_back("link lost"); };
        first->HostIn(control);
        // Hosting connects exactly one listener to the fake's events.
        EXPECT_EQ(first->Listeners(), 1u);
        first->Fire(dispid::SettingsChanged);
        first->Fire(dispid::LinkLost);
        first->Fire(7);  // not one of the control's events
        // The unknown id 7 reached no handler and added nothing.
        EXPECT_EQ(events, (std::vector<std::string>{"settings", "link lost"}));

        // Another control in its place: the first one's events no longer arrive.
        second->HostIn(control);
        // Hosting a second control drops the listener from the first.
        EXPECT_EQ(first->Listeners(), 0u);
        EXPECT_EQ(second->Listeners(), 1u);
        first->Fire(dispid::SettingsChanged);
        second->Fire(dispid::SettingsChanged);
        // The count is two from before plus one from the second fake; the first fake's fire added
        // nothing.
        EXPECT_EQ(events.size(), 3u);
    }
    // Destroying the site removes its listener from the control it still hosted.
    EXPECT_EQ(second->Listeners(), 0u);
}

TEST(ControlCalls, AControlWithoutTheScopesEventsIsRefused) {
    // Any GUID other than DIID__DQdr615ControlEvents serves here.
    constexpr com::Guid other{0x99, 0, 0, {}};
    com::DispatchTable table;
    table.add_property(
        "Hold", dispid::Hold, com::VT_BOOL,
        [](com::Args, com::Variant &out) {
            out = com::Variant::from_bool(true);
            return com::S_OK;
        },
        [](com::Args, const com::Variant &) { return com::S_OK; });
    QWidget parent;
    TQdr615Control control(&parent);
    try {
        control.HostScopeControl(MakeControl(std::move(table), other), {});
        ADD_FAILURE() << "no error";
    } catch (const DispatchError &error) {
        EXPECT_EQ(error.status(), com::E_NOINTERFACE);
    }
    // A refused hosting leaves the site with no control at all.
    EXPECT_FALSE(control.HasControl());
}

}  // namespace
}  // namespace qdr615app::test
