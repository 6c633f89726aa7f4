// The window's calls reaching a control object through the component layer.
#include <gtest/gtest.h>

#include <com/connection_point.h>
#include <com/dispatch_table.h>

#include "com/ComControl.h"

namespace qdr615app {
namespace {

// Only this IID finds a connection point on RecordingControl; the last test uses another one to
// see the refusal.
constexpr com::Guid kEventsIid{0x1A2B3C4D, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};

// A control object with a few members of each kind the window uses, and one event source.
class RecordingControl : public com::TableDispatch, public com::ConnectionPointContainer {
public:
    // The table is built from Table(), whose getters and setters capture this object and so read
    // and record its public fields.
    RecordingControl() : com::TableDispatch(Table()) {}

    // Identity and reference counting go to TableDispatch, so the object keeps one count whichever
    // base pointer is used.
    com::HResult query_interface(const com::Guid &iid, void **out) override {
        return TableDispatch::query_interface(iid, out);
    }
    std::uint32_t add_ref() override { return TableDispatch::add_ref(); }
    std::uint32_t release() override { return TableDispatch::release(); }

    com::HResult find_connection_point(const com::Guid &iid,
                                       com::Ref<com::ConnectionPoint> &out) override {
        if (iid != kEventsIid) {
            out = nullptr;
            return com::E_NOINTERFACE;
        }
        out = events;
        return com::S_OK;
    }

    // The tests fire events on this source directly and count its attached sinks.
    com::Ref<com::EventSource> events = com::make_object<com::EventSource>(kEventsIid);
    // Only setters append here, so an empty list after refused calls shows that none of them
    // reached a setter.
    std::vector<std::pair<int, std::vector<com::Variant>>> puts;  // dispid, index..., value
    bool hold = false;
    // Read by the indexed getter modulo 3: index 2 gives 10, and index 1 gives 1.
    std::uint32_t probe[3] = {0, 1, 10};
    // Connect returns this value.
    bool connectResult = true;

protected:
    // Adding the container interface here is what lets ComControl::Advise query it; without it
    // Advise throws E_NOINTERFACE.
    void *find_interface(const com::Guid &iid) override {
        if (iid == com::IID_IConnectionPointContainer)
            return static_cast<com::ConnectionPointContainer *>(this);
        return TableDispatch::find_interface(iid);
    }

private:
    com::DispatchTable Table() {
        com::DispatchTable table;
        table.add_property(
            "Hold", 5, com::VT_BOOL,
            [this](com::Args, com::Variant &out) {
                out = com::Variant::from_bool(hold);
                return com::S_OK;
            },
            [this](com::Args, const com::Variant &v) {
                // The setter records the variant as the layer hands it over, so the tests see the
                // type each put arrived with.
                puts.push_back({5, {v}});
                return com::S_OK;
            });
        table.add_property(
            "TriggerLevel", 18, com::VT_UI1,
            [](com::Args, com::Variant &out) {
                // A fixed value, so a get can be told apart from what a put stored.
                out = com::Variant::ui1(200);
                return com::S_OK;
            },
            [this](com::Args, const com::Variant &v) {
                puts.push_back({18, {v}});
                return com::S_OK;
            });
        table.add_property(
            "Port", 29, com::VT_BSTR,
            [](com::Args, com::Variant &out) {
                out = com::Variant::bstr(u"COM1");
                return com::S_OK;
            },
            [this](com::Args, const com::Variant &v) {
                puts.push_back({29, {v}});
                return com::S_OK;
            });
        table.add_indexed_property(
            "ProbeMode", 15, com::VT_UI4, {"dwChan", com::VT_UI4},
            [this](com::Args index, com::Variant &out) {
                // The index arrives first in the args; the modulo keeps any channel number inside
                // the three-entry array.
                out = com::Variant::ui4(probe[index[0].as_ui4() % 3]);
                return com::S_OK;
            },
            [this](com::Args index, const com::Variant &v) {
                // The entry is recorded as index then value, the order the tests expect.
                puts.push_back({15, {index[0], v}});
                return com::S_OK;
            });
        table.add_method("Connect", 1, com::VT_BOOL, [this](com::Args, com::Variant &out) {
            out = com::Variant::from_bool(connectResult);
            return com::S_OK;
        });
        // A void method, whose result the window reads as an empty AutoValue.
        table.add_method("Disconnect", 2, com::VT_VOID,
                         [](com::Args, com::Variant &) { return com::S_OK; });
        return table;
    }
};

class ComControlTest : public ::testing::Test {
protected:
    // A separate reference to the same object lets the tests set and inspect its fields while the
    // control holds its dispatch interface.
    com::Ref<RecordingControl> object = com::make_object<RecordingControl>();
    ComControl control{com::Ref<com::Dispatch>(object.get()), kEventsIid};
};

TEST_F(ComControlTest, PutsArriveWithTheDeclaredTypesAndIndexFirst) {
    control.Invoke(5, InvokeKind::PropertyPut, {AutoValue::Bool(true)});
    control.Invoke(18, InvokeKind::PropertyPut, {AutoValue::UI1(60)});
    control.Invoke(29, InvokeKind::PropertyPut, {AutoValue::BStr(u"/dev/ttyUSB0")});
    // Index 2 first, value 10 last, which must arrive at the setter as index [2] and value 10.
    control.Invoke(15, InvokeKind::PropertyPut, {AutoValue::UI4(2), AutoValue::UI4(10)});
    const std::vector<std::pair<int, std::vector<com::Variant>>> expected = {
        {5, {com::Variant::from_bool(true)}},
        {18, {com::Variant::ui1(60)}},
        {29, {com::Variant::bstr(u"/dev/ttyUSB0")}},
        {15, {com::Variant::ui4(2), com::Variant::ui4(10)}},
    };
    EXPECT_EQ(object->puts, expected);
    EXPECT_EQ(object->puts[0].second[0].integer(), -1);  // true is all bits set
}

TEST_F(ComControlTest, GetsAndMethodResultsComeBackAsTheWindowReadsThem) {
    struct Case {
        int dispid;
        InvokeKind kind;
        std::vector<AutoValue> args;
        AutoValue expected;
    };
    // Setting the field makes the expected true prove that the get reads it rather than a default.
    object->hold = true;
    const Case cases[] = {
        {5, InvokeKind::PropertyGet, {}, AutoValue::Bool(true)},
        {18, InvokeKind::PropertyGet, {}, AutoValue::UI1(200)},
        {29, InvokeKind::PropertyGet, {}, AutoValue::BStr(u"COM1")},
        {15, InvokeKind::PropertyGet, {AutoValue::UI4(2)}, AutoValue::UI4(10)},
        {15, InvokeKind::PropertyGet, {AutoValue::UI4(1)}, AutoValue::UI4(1)},
        {1, InvokeKind::Method, {}, AutoValue::Bool(true)},
        {2, InvokeKind::Method, {}, AutoValue{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dispid);
        EXPECT_EQ(control.Invoke(c.dispid, c.kind, c.args), c.expected);
    }
}

TEST_F(ComControlTest, RefusedCallsThrowWithTheControlsStatus) {
    struct Case {
        const char *name;
        int dispid;
        InvokeKind kind;
        std::vector<AutoValue> args;
        com::HResult status;
    };
    const Case cases[] = {
        {"no such member", 99, InvokeKind::PropertyGet, {}, com::DISP_E_MEMBERNOTFOUND},
        {"text into a number",
         18,
         InvokeKind::PropertyPut,
         {AutoValue::BStr(u"x")},
         com::DISP_E_TYPEMISMATCH},
        {"index missing", 15, InvokeKind::PropertyGet, {}, com::DISP_E_BADPARAMCOUNT},
        {"put without value", 5, InvokeKind::PropertyPut, {}, com::E_INVALIDARG},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            control.Invoke(c.dispid, c.kind, c.args);
            ADD_FAILURE() << "no error";
        } catch (const DispatchError &error) {
            EXPECT_EQ(error.status(), c.status);
        }
    }
    // None of the refused calls reached a setter.
    EXPECT_TRUE(object->puts.empty());
}

TEST_F(ComControlTest, EventsReachTheHandlerUntilDetached) {
    std::vector<int> events;
    // The handler records each event's DISPID.
    control.Advise([&](int id) { events.push_back(id); });
    EXPECT_EQ(object->events->sink_count(), 1u);
    object->events->fire(1);
    object->events->fire(1);
    // An empty handler detaches the sink, so the third fire reaches nothing.
    control.Advise({});
    EXPECT_EQ(object->events->sink_count(), 0u);
    object->events->fire(1);
    EXPECT_EQ(events, (std::vector<int>{1, 1}));
}

TEST_F(ComControlTest, ReplacingTheHandlerKeepsOneSinkAndDestructionDetaches) {
    int first = 0, second = 0;
    {
        // A second control on the same object, scoped so that its destructor runs before the
        // checks.
        ComControl scoped{com::Ref<com::Dispatch>(object.get()), kEventsIid};
        scoped.Advise([&](int) { ++first; });
        // Replacing the handler unadvises the first sink, so the fire counts only in the second.
        scoped.Advise([&](int) { ++second; });
        EXPECT_EQ(object->events->sink_count(), 1u);
        object->events->fire(1);
    }
    // Leaving the scope ran the destructor, which detached the sink.
    EXPECT_EQ(object->events->sink_count(), 0u);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(ComControlTest, WrongEventInterfaceIsRefused) {
    // With this IID, find_connection_point returns E_NOINTERFACE, which Advise throws as
    // DispatchError.
    constexpr com::Guid other{0x99, 0, 0, {}};
    ComControl wrong{com::Ref<com::Dispatch>(object.get()), other};
    EXPECT_THROW(wrong.Advise([](int) {}), DispatchError);
}

}  // namespace
}  // namespace qdr615app
