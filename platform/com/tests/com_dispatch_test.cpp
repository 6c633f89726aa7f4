/*
 * These tests drive the Gadget test component only through its dispatch interface, and they read
 * its GadgetState directly to see what the accessors did. They cover case-insensitive name and
 * parameter lookup, value conversion on put, refusal of malformed invoke calls before any accessor
 * runs, indexed properties and reversed argument order. They also cover interface identity,
 * connection-point events, including a sink that detaches itself while an event fires, and the
 * type information built from the same description. Two smaller objects, a bare DispatchTable and
 * a TableDispatch, show accessors attached after declaration and type information that is present
 * only once it is given.
 */
#include <gtest/gtest.h>

#include <array>

#include "test_component.h"

namespace {

using namespace com;
using namespace com_test;

// gadget must be declared first: dispatch and state are references bound to it during
// construction. Declaring it after them would bind both to a null object.
class DispatchTest : public ::testing::Test {
protected:
    Ref<Gadget> gadget = make_object<Gadget>();
    Dispatch &dispatch = *gadget;
    GadgetState &state = gadget->state();

    // Uses EXPECT, not ASSERT, because the helper returns a value. A failure prints the DISPID,
    // and the returned variant is empty.
    Variant get(DispId id, std::span<const Variant> index = {}) {
        Variant value;
        EXPECT_EQ(get_property(dispatch, id, value, index), S_OK) << id;
        return value;
    }
};

TEST_F(DispatchTest, NamesAreFoundWithoutRegardToCase) {
    const std::pair<const char *, DispId> cases[] = {
        {"Flag", kFlag}, {"flag", kFlag}, {"FLAG", kFlag}, {"lAbEl", kLabel},
        {"gain", kGain}, {"ADD", kAdd},   {"ping", kPing}, {"Reset", kReset},
    };
    for (auto [name, id] : cases)
        EXPECT_EQ(id_of_name(dispatch, name), id) << name;
    // Only whole names match: "Flags" does not fall back to "Flag", and the empty name is unknown.
    EXPECT_EQ(id_of_name(dispatch, "Flags"), DISPID_UNKNOWN);
    EXPECT_EQ(id_of_name(dispatch, ""), DISPID_UNKNOWN);
}

TEST_F(DispatchTest, ParameterNamesGetTheirPositions) {
    // The first name is the member; the rest are its parameter names, looked up case-insensitively
    // and given their positions. For Add, whose names are Add, a, b, "B" gets 1 and "a" gets 0.
    const std::string_view names[] = {"ADD", "B", "a"};
    std::array<DispId, 3> ids{};
    EXPECT_EQ(dispatch.ids_of_names(names, 0, ids), S_OK);
    EXPECT_EQ(ids, (std::array<DispId, 3>{kAdd, 1, 0}));

    const std::string_view unknown_param[] = {"Gain", "dwchan", "nope"};
    // The known entries are still filled in: Gain and dwChan, at position 0. Only "nope" gets
    // DISPID_UNKNOWN, and the call as a whole reports DISP_E_UNKNOWNNAME.
    EXPECT_EQ(dispatch.ids_of_names(unknown_param, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids, (std::array<DispId, 3>{kGain, 0, DISPID_UNKNOWN}));

    const std::string_view unknown_member[] = {"Nope", "a"};
    // When the member is unknown, every entry is unknown, even "a", which would be valid for Add.
    EXPECT_EQ(dispatch.ids_of_names(unknown_member, 0, std::span(ids).first(2)),
              DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
}

TEST_F(DispatchTest, PutThenGetConvertsToTheDeclaredTypes) {
    struct Case {
        const char *name;
        DispId id;
        Variant written;
        Variant read;
    };
    // Written values are converted to each property's declared type. For example, i4 2 becomes
    // true, the text " 199.5 " rounds to ui1 200, and an empty variant becomes an empty string.
    const Case cases[] = {
        {"bool true", kFlag, Variant::from_bool(true), Variant::from_bool(true)},
        {"bool from int 2", kFlag, Variant::i4(2), Variant::from_bool(true)},
        {"bool false", kFlag, Variant::from_bool(false), Variant::from_bool(false)},
        {"ui1 from ui4", kLevel, Variant::ui4(200), Variant::ui1(200)},
        {"ui1 from i2", kLevel, Variant::i2(7), Variant::ui1(7)},
        {"ui4 from i4", kCount, Variant::i4(70000), Variant::ui4(70000)},
        {"ui4 from true-less bool", kCount, Variant::from_bool(false), Variant::ui4(0)},
        {"i4 from i1", kOffset, Variant::i1(-5), Variant::i4(-5)},
        {"bstr", kLabel, Variant::bstr(u"COM3"), Variant::bstr(u"COM3")},
        {"bstr empty", kLabel, Variant(), Variant::bstr(u"")},
        {"ui4 from numeric text", kCount, Variant::bstr(u"7"), Variant::ui4(7)},
        {"ui1 from text with a fraction", kLevel, Variant::bstr(u" 199.5 "), Variant::ui1(200)},
        {"bool from text", kFlag, Variant::bstr(u"True"), Variant::from_bool(true)},
        {"bstr from a number", kLabel, Variant::ui4(7), Variant::bstr(u"7")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(put_property(dispatch, c.id, c.written), S_OK);
        const Variant read = get(c.id);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(read.type(), c.read.type());
    }
    // The accessor saw 1 for true, whatever the variant carried.
    put_property(dispatch, kFlag, Variant::i4(-7));
    EXPECT_EQ(state.flag, 1);
}

TEST_F(DispatchTest, RefusesBadCallsBeforeAnyAccessorRuns) {
    const Variant ui4_1 = Variant::ui4(1);
    struct Case {
        const char *name;
        DispId id;
        std::uint16_t kind;
        DispParams params;
        HResult hr;
        std::uint32_t arg_error;  // checked for conversion failures only
    };
    // 99 is the untouched marker. arg_error is written only on conversion failures, and then it
    // holds the failing argument's position in the raw, last-first args array.
    const std::uint32_t none = 99;
    // Examples of that position: the Add cases with text at args[0] and at args[1] report 0 and 1.
    // The text index on the Gain put sits at args[1], after the value, so it reports 1.
    const Case cases[] = {
        {"unknown dispid get", 99, DISPATCH_PROPERTYGET, {}, DISP_E_MEMBERNOTFOUND, none},
        {"unknown dispid method", -552, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, none},
        {"put to a method",
         kReset,
         DISPATCH_PROPERTYPUT,
         {{Variant::ui4(1)}, {DISPID_PROPERTYPUT}},
         DISP_E_MEMBERNOTFOUND,
         none},
        {"no kind at all", kFlag, 0, {}, DISP_E_MEMBERNOTFOUND, none},
        {"plain get with an argument",
         kCount,
         DISPATCH_PROPERTYGET,
         {{ui4_1}, {}},
         DISP_E_BADPARAMCOUNT,
         none},
        {"indexed get without index", kGain, DISPATCH_PROPERTYGET, {}, DISP_E_BADPARAMCOUNT, none},
        {"indexed get with two",
         kGain,
         DISPATCH_PROPERTYGET,
         {{ui4_1, ui4_1}, {}},
         DISP_E_BADPARAMCOUNT,
         none},
        {"indexed put without index",
         kGain,
         DISPATCH_PROPERTYPUT,
         {{Variant::ui1(3)}, {DISPID_PROPERTYPUT}},
         DISP_E_BADPARAMCOUNT,
         none},
        {"plain put with an index",
         kCount,
         DISPATCH_PROPERTYPUT,
         {{Variant::ui4(3), ui4_1}, {DISPID_PROPERTYPUT}},
         DISP_E_BADPARAMCOUNT,
         none},
        {"method short of arguments",
         kAdd,
         DISPATCH_METHOD,
         {{ui4_1}, {}},
         DISP_E_BADPARAMCOUNT,
         none},
        {"method with too many", kPing, DISPATCH_METHOD, {{ui4_1}, {}}, DISP_E_BADPARAMCOUNT, none},
        {"put without its named value",
         kCount,
         DISPATCH_PROPERTYPUT,
         {{Variant::ui4(3)}, {}},
         DISP_E_PARAMNOTOPTIONAL,
         none},
        {"put with no value at all",
         kCount,
         DISPATCH_PROPERTYPUT,
         {{}, {DISPID_PROPERTYPUT}},
         DISP_E_PARAMNOTOPTIONAL,
         none},
        {"put naming something else",
         kCount,
         DISPATCH_PROPERTYPUT,
         {{Variant::ui4(3)}, {0}},
         DISP_E_NONAMEDARGS,
         none},
        {"get with a named argument",
         kCount,
         DISPATCH_PROPERTYGET,
         {{ui4_1}, {0}},
         DISP_E_NONAMEDARGS,
         none},
        {"method with a named argument",
         kAdd,
         DISPATCH_METHOD,
         {{ui4_1, ui4_1}, {1}},
         DISP_E_NONAMEDARGS,
         none},
        {"words into ui4",
         kCount,
         DISPATCH_PROPERTYPUT,
         {{Variant::bstr(u"seven")}, {DISPID_PROPERTYPUT}},
         DISP_E_TYPEMISMATCH,
         0},
        {"numeric text beyond ui1",
         kLevel,
         DISPATCH_PROPERTYPUT,
         {{Variant::bstr(u"300")}, {DISPID_PROPERTYPUT}},
         DISP_E_OVERFLOW,
         0},
        {"300 into ui1",
         kLevel,
         DISPATCH_PROPERTYPUT,
         {{Variant::ui4(300)}, {DISPID_PROPERTYPUT}},
         DISP_E_OVERFLOW,
         0},
        {"true into ui1",
         kLevel,
         DISPATCH_PROPERTYPUT,
         {{Variant::from_bool(true)}, {DISPID_PROPERTYPUT}},
         DISP_E_OVERFLOW,
         0},
        {"text index on put",
         kGain,
         DISPATCH_PROPERTYPUT,
         {{Variant::ui1(3), Variant::bstr(u"one")}, {DISPID_PROPERTYPUT}},
         DISP_E_TYPEMISMATCH,
         1},
        {"negative index on get",
         kGain,
         DISPATCH_PROPERTYGET,
         {{Variant::i4(-1)}, {}},
         DISP_E_OVERFLOW,
         0},
        {"second method argument is text",
         kAdd,
         DISPATCH_METHOD,
         {{Variant::bstr(u"b"), ui4_1}, {}},
         DISP_E_TYPEMISMATCH,
         0},
        {"first method argument is text",
         kAdd,
         DISPATCH_METHOD,
         {{ui4_1, Variant::bstr(u"a")}, {}},
         DISP_E_TYPEMISMATCH,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The result is preset, so any write by a refused call shows up.
        Variant result = Variant::ui4(4242);
        std::uint32_t arg_error = none;
        EXPECT_EQ(dispatch.invoke(c.id, c.kind, c.params, &result, &arg_error), c.hr);
        EXPECT_EQ(arg_error, c.arg_error);
        EXPECT_EQ(result, Variant::ui4(4242)) << "no result on a refused call";
    }
    // No accessor ran in any case, and the state keeps its initial values: a count of 0 and the
    // label "none".
    EXPECT_EQ(state.accessor_calls, 0);
    EXPECT_EQ(state.count, 0u);
    EXPECT_EQ(state.label, u"none");
}

TEST_F(DispatchTest, IndexedPropertyTakesTheIndexAndTheNamedValue) {
    // Automation order: the named value first, then the index.
    const DispParams put1{{Variant::ui1(10), Variant::ui4(1)}, {DISPID_PROPERTYPUT}};
    ASSERT_EQ(dispatch.invoke(kGain, DISPATCH_PROPERTYPUT, put1, nullptr, nullptr), S_OK);
    const std::array index2{Variant::i4(2)};  // converted to the declared UI4
    ASSERT_EQ(put_property(dispatch, kGain, Variant::ui4(20), index2), S_OK);
    // Channels are numbered from 1, so channel 1 is stored in gain[0] and channel 2 in gain[1].
    EXPECT_EQ(state.gain, (std::array<std::uint8_t, 2>{10, 20}));

    for (std::uint32_t chan : {1u, 2u}) {
        const std::array index{Variant::ui4(chan)};
        // Reading back gives chan times 10: 10 for channel 1 and 20 for channel 2.
        EXPECT_EQ(get(kGain, index), Variant::ui1(static_cast<std::uint8_t>(chan * 10)));
    }
    // The accessor's own refusal passes through; nothing is read outside the channels.
    Variant value = Variant::ui1(77);
    const std::array index3{Variant::ui4(3)};
    // Channel 3 is past the two channels, so the accessor refuses it. Its E_INVALIDARG is returned
    // unchanged and value is not overwritten.
    EXPECT_EQ(get_property(dispatch, kGain, value, index3), E_INVALIDARG);
    EXPECT_EQ(value, Variant::ui1(77));
}

// A table declared first and given its accessors later: a member without them refuses
// every call; attaching reaches only a member the table has.
TEST(DispatchTableAttach, AccessorsJoinDeclaredMembersByDispid) {
    DispatchTable table;
    // Both members are declared without accessors, so until attach they exist in name only.
    table.add(Member{"Level", 7, Member::Kind::property, VT_UI1, {}, {}, {}});
    table.add(Member{"Go", 8, Member::Kind::method, VT_VOID, {}, {}, {}});
    std::uint8_t level = 0;
    const DispParams none{};
    const DispParams put{{Variant::ui4(5)}, {DISPID_PROPERTYPUT}};
    Variant result;
    // A declared property without a getter or putter answers as if it were missing.
    EXPECT_EQ(table.invoke(7, DISPATCH_PROPERTYGET, none, &result, nullptr), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(table.invoke(7, DISPATCH_PROPERTYPUT, put, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);

    // Attaching to a DISPID the table does not have fails and adds no member.
    EXPECT_FALSE(table.attach(9, [](Args, Variant &) { return S_OK; }));
    EXPECT_EQ(table.members().size(), 2u);
    ASSERT_TRUE(table.attach(
        7,
        [&](Args, Variant &out) {
            out = Variant::ui1(level);
            return S_OK;
        },
        [&](Args, const Variant &v) {
            // The ui4 5 that is put is narrowed to the member's ui1.
            level = v.as_ui1();
            return S_OK;
        }));
    EXPECT_EQ(table.invoke(7, DISPATCH_PROPERTYPUT, put, nullptr, nullptr), S_OK);
    EXPECT_EQ(table.invoke(7, DISPATCH_PROPERTYGET, none, &result, nullptr), S_OK);
    EXPECT_EQ(result, Variant::ui1(5));
    EXPECT_EQ(table.invoke(8, DISPATCH_METHOD, none, nullptr, nullptr), DISP_E_MEMBERNOTFOUND)
        << "the method still has no body";
    EXPECT_EQ(table.find(7)->name, "Level") << "attaching keeps the declaration";
}

TEST_F(DispatchTest, MethodsTakeArgumentsLastFirst) {
    Variant result;
    // call_method takes the arguments in natural order and reverses them into the raw last-first
    // array. The raw call below, with {4, 3}, therefore gives the same 3004.
    const std::array natural{Variant::ui4(3), Variant::ui4(4)};
    ASSERT_EQ(call_method(dispatch, kAdd, &result, natural), S_OK);
    EXPECT_EQ(result, Variant::ui4(3004));

    const DispParams raw{{Variant::ui4(4), Variant::ui4(3)}, {}};
    ASSERT_EQ(dispatch.invoke(kAdd, DISPATCH_METHOD, raw, &result, nullptr), S_OK);
    EXPECT_EQ(result, Variant::ui4(3004));

    // Hosts often ask with method|get; both members and properties answer that.
    ASSERT_EQ(dispatch.invoke(kAdd, DISPATCH_METHOD | DISPATCH_PROPERTYGET, raw, &result, nullptr),
              S_OK);
    state.count = 5;
    ASSERT_EQ(dispatch.invoke(kCount, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &result, nullptr),
              S_OK);
    EXPECT_EQ(result, Variant::ui4(5));

    // A method without result leaves an empty variant; a null result is allowed.
    result = Variant::ui4(1);
    // A method without a return value empties the result it was given. Ping is then called with no
    // result slot at all.
    ASSERT_EQ(call_method(dispatch, kReset, &result), S_OK);
    EXPECT_TRUE(result.empty());
    EXPECT_EQ(state.count, 0u);
    EXPECT_EQ(call_method(dispatch, kPing), S_OK);
}

TEST_F(DispatchTest, AnswersOnlyItsInterfaces) {
    const std::pair<Guid, HResult> cases[] = {
        {IID_IUnknown, S_OK},
        {IID_IDispatch, S_OK},
        {IID_IConnectionPointContainer, S_OK},
        {IID_IClassFactory, E_NOINTERFACE},
        {kDispatchIid, E_NOINTERFACE},
    };
    for (auto [iid, hr] : cases) {
        SCOPED_TRACE(iid.to_string());
        // out is preset to a non-null value. It must end non-null exactly when the query succeeds,
        // and each success adds a reference that is released right away.
        void *out = reinterpret_cast<void *>(1);
        EXPECT_EQ(gadget->query_interface(iid, &out), hr);
        EXPECT_EQ(out != nullptr, succeeded(hr));
        if (out)
            static_cast<Unknown *>(out)->release();
    }
    // A null out slot is refused with E_POINTER.
    EXPECT_EQ(gadget->query_interface(IID_IUnknown, nullptr), E_POINTER);
    // Every interface of one object is the same object.
    Ref<Unknown> via_dispatch = Ref<Dispatch>(gadget.get()).query<Unknown>();
    Ref<Unknown> via_container = gadget.query<ConnectionPointContainer>().query<Unknown>();
    EXPECT_EQ(via_dispatch.get(), via_container.get());
}

TEST_F(DispatchTest, EventsReachEveryAttachedSinkUntilDetached) {
    Ref<ConnectionPoint> point;
    ASSERT_EQ(gadget->find_connection_point(kEventsIid, point), S_OK);
    Guid iid;
    point->interface_id(iid);
    EXPECT_EQ(iid, kEventsIid);
    Ref<ConnectionPoint> none;
    // The dispatch interface id is not an event interface, so no point is found and the out
    // reference stays empty.
    EXPECT_EQ(gadget->find_connection_point(kDispatchIid, none), E_NOINTERFACE);
    EXPECT_FALSE(none);

    int first = 0, second = 0;
    auto sink1 = make_object<EventSink>(kEventsIid);
    auto sink2 = make_object<EventSink>(kEventsIid);
    // A sink counts 1 for an event with no arguments and 100 otherwise, so the counts show that
    // Changed from Ping carries no arguments.
    sink1->on(kChanged, [&](const DispParams &p) { first += p.args.empty() ? 1 : 100; });
    sink2->on(kChanged, [&](const DispParams &p) { second += p.args.empty() ? 1 : 100; });
    std::uint32_t cookie1 = 0, cookie2 = 0;
    ASSERT_EQ(point->advise(sink1.get(), cookie1), S_OK);
    ASSERT_EQ(point->advise(sink2.get(), cookie2), S_OK);
    // Each advise gets its own non-zero cookie; 0 never names a connection.
    EXPECT_NE(cookie1, 0u);
    EXPECT_NE(cookie1, cookie2);

    call_method(dispatch, kPing);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    EXPECT_EQ(point->unadvise(cookie1), S_OK);
    call_method(dispatch, kPing);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // A cookie that was already detached is refused the second time, and so is 0.
    EXPECT_EQ(point->unadvise(cookie1), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point->unadvise(0), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point->unadvise(cookie2), S_OK);
    call_method(dispatch, kPing);
    EXPECT_EQ(second, 2);

    // Something that is no dispatch object cannot attach.
    auto factory = make_object<FactoryOf<Gadget>>();
    std::uint32_t cookie = 7;
    // A factory is not a dispatch object, so advise refuses it. It also zeroes the cookie and
    // leaves no sink attached.
    EXPECT_EQ(point->advise(factory.get(), cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(gadget->events().sink_count(), 0u);
}

TEST_F(DispatchTest, SinkMayDetachWhileAnEventIsFiring) {
    Ref<ConnectionPoint> point;
    ASSERT_EQ(gadget->find_connection_point(kEventsIid, point), S_OK);
    std::uint32_t cookie1 = 0, cookie2 = 0;
    int first = 0, second = 0;
    auto sink1 = make_object<EventSink>(kEventsIid);
    // The first sink detaches itself from inside its own handler.
    sink1->on(kChanged, [&](const DispParams &) {
        ++first;
        point->unadvise(cookie1);
    });
    auto sink2 = make_object<EventSink>(kEventsIid);
    sink2->on(kChanged, [&](const DispParams &) { ++second; });
    point->advise(sink1.get(), cookie1);
    point->advise(sink2.get(), cookie2);
    sink1.reset();  // the point's reference keeps it alive through the firing

    // On the first firing both sinks are called, although sink1 detaches during it. The second
    // firing reaches only sink2, which gives first 1 and second 2.
    gadget->events().fire(kChanged);
    gadget->events().fire(kChanged);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    point->unadvise(cookie2);
}

TEST(TypeInformation, DescribesEveryMemberOfTheDispatchTable) {
    Ref<Gadget> gadget = make_object<Gadget>();
    std::uint32_t count = 0;
    // The gadget offers exactly one type info, so index 0 succeeds and index 1 is
    // TYPE_E_ELEMENTNOTFOUND.
    ASSERT_EQ(gadget->type_info_count(count), S_OK);
    ASSERT_EQ(count, 1u);
    std::shared_ptr<const TypeInfo> info;
    ASSERT_EQ(gadget->type_info(0, 0x0409, info), S_OK);
    ASSERT_TRUE(info);
    EXPECT_EQ(gadget->type_info(1, 0, info), TYPE_E_ELEMENTNOTFOUND);
    ASSERT_EQ(gadget->type_info(0, 0, info), S_OK);
    EXPECT_EQ(info->desc().name, "_DGadget");

    // What a host wrapper checks: each member has the same DISPID, kind and types in both.
    const std::pair<const char *, bool> members[] = {{"Flag", false},  {"Level", false},
                                                     {"Count", false}, {"Offset", false},
                                                     {"Label", false}, {"Gain", true}};
    for (auto [name, indexed] : members) {
        SCOPED_TRACE(name);
        const DispId id = id_of_name(*gadget, name);
        ASSERT_EQ(info->id_of(name), id);
        Variant value;
        std::vector<Variant> index;
        if (indexed) {
            const FunctionDesc *getter = info->function(id, DISPATCH_PROPERTYGET);
            const FunctionDesc *putter = info->function(id, DISPATCH_PROPERTYPUT);
            ASSERT_TRUE(getter && putter);
            // The getter takes one VT_UI4 index. The putter takes the index plus the value, and
            // that value has the getter's result type.
            ASSERT_EQ(getter->params.size(), 1u);
            index.push_back(Variant::ui4(1));
            EXPECT_EQ(getter->params[0].type, VT_UI4);
            ASSERT_EQ(putter->params.size(), 2u);
            EXPECT_EQ(putter->params[1].type, getter->result);
            ASSERT_EQ(get_property(*gadget, id, value, index), S_OK);
            EXPECT_EQ(value.type(), getter->result);
        } else {
            const PropertyDesc *property = info->property(id);
            ASSERT_TRUE(property);
            ASSERT_EQ(get_property(*gadget, id, value), S_OK);
            EXPECT_EQ(value.type(), property->type);
        }
    }
    for (const char *name : {"Add", "Ping", "Reset"}) {
        SCOPED_TRACE(name);
        const FunctionDesc *method = info->function(id_of_name(*gadget, name), DISPATCH_METHOD);
        ASSERT_TRUE(method);
        EXPECT_EQ(method->name, name);
    }
    // Names for a DISPID list the member first, then its parameters in order. An unknown DISPID
    // gives an empty list.
    EXPECT_EQ(info->names(kAdd), (std::vector<std::string>{"Add", "a", "b"}));
    EXPECT_EQ(info->names(kGain), (std::vector<std::string>{"Gain", "dwChan"}));
    EXPECT_EQ(info->names(kLabel), (std::vector<std::string>{"Label"}));
    EXPECT_TRUE(info->names(99).empty());
    EXPECT_FALSE(info->id_of("Nope").has_value());
}

TEST(TypeInformation, LibraryKeepsDeclaredOrderAndCoclassLinks) {
    auto library = gadget_type_library();
    ASSERT_TRUE(library);
    // The library keeps its three type infos in declared order. Index 3 is past the end and gives
    // nothing.
    EXPECT_EQ(library->count(), 3u);
    const char *order[] = {"_DGadget", "_DGadgetEvents", "Gadget"};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(library->type_info(i)->desc().name, order[i]);
    EXPECT_FALSE(library->type_info(3));

    auto coclass = library->type_info_of(kClsid);
    ASSERT_TRUE(coclass);
    EXPECT_EQ(coclass->desc().kind, TypeKind::coclass);
    // The implemented flags are matched exactly: default alone gives the dispatch interface,
    // default|source gives the events interface, and source alone matches nothing.
    EXPECT_EQ(coclass->implemented(IMPLTYPEFLAG_FDEFAULT)->desc().guid, kDispatchIid);
    EXPECT_EQ(coclass->implemented(IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE)->desc().guid,
              kEventsIid);
    EXPECT_FALSE(coclass->implemented(IMPLTYPEFLAG_FSOURCE));

    // An info outlives the handle it came from.
    std::shared_ptr<const TypeInfo> kept = library->type_info_of("_dgadgetevents");
    library.reset();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->library().desc().name, "GadgetLib");
    EXPECT_EQ(kept->function(kChanged, DISPATCH_METHOD)->name, "Changed");
}

TEST(TypeInformation, BuildRefusesInconsistentDescriptions) {
    // Each case spoils its own copy of the valid description in a single way, and build must
    // refuse every copy.
    const TypeLibraryDesc good = gadget_type_library()->desc();
    struct Case {
        const char *name;
        void (*spoil)(TypeLibraryDesc &);
    };
    const Case cases[] = {
        {"repeated property DISPID",
         [](TypeLibraryDesc &d) { d.types[0].properties[1].id = d.types[0].properties[0].id; }},
        {"property and method share a DISPID",
         [](TypeLibraryDesc &d) { d.types[0].functions[0].id = d.types[0].properties[0].id; }},
        {"get and put of different names",
         [](TypeLibraryDesc &d) { d.types[0].functions[3].name = "Gain2"; }},
        {"repeated type name", [](TypeLibraryDesc &d) { d.types[1].name = d.types[0].name; }},
        {"repeated guid", [](TypeLibraryDesc &d) { d.types[2].guid = d.types[0].guid; }},
        {"coclass names a missing interface",
         [](TypeLibraryDesc &d) { d.types[2].implemented[0].name = "_DMissing"; }},
    };
    // The unspoiled description must build, so each refusal below comes from its own change.
    ASSERT_TRUE(TypeLibrary::build(good));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TypeLibraryDesc spoiled = good;
        c.spoil(spoiled);
        EXPECT_FALSE(TypeLibrary::build(spoiled));
    }
}

}  // namespace

namespace {

TEST(TableDispatchObject, OffersTypeInformationOnlyWhenGiven) {
    using namespace com;
    std::uint32_t stored = 0;
    auto object = make_object<TableDispatch>();
    // add_property declares the member and attaches its getter and putter in one call.
    object->table().add_property(
        "Value", 1, VT_UI4,
        [&](Args, Variant &out) {
            out = Variant::ui4(stored);
            return S_OK;
        },
        [&](Args, const Variant &v) {
            stored = v.as_ui4();
            return S_OK;
        });
    // The name is found regardless of case, and the ui1 8 that is written is converted to the
    // property's declared VT_UI4.
    ASSERT_EQ(put_property(*object, id_of_name(*object, "VALUE"), Variant::ui1(8)), S_OK);
    EXPECT_EQ(stored, 8u);

    // Without type info the count is 0. The preset 7 shows that the count is overwritten.
    std::uint32_t count = 7;
    std::shared_ptr<const TypeInfo> info;
    EXPECT_EQ(object->type_info_count(count), S_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(object->type_info(0, 0, info), TYPE_E_ELEMENTNOTFOUND);

    // Once type info is set, it is offered at index 0 only.
    object->set_type_info(com_test::gadget_type_library()->type_info(0));
    EXPECT_EQ(object->type_info_count(count), S_OK);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(object->type_info(0, 0x0409, info), S_OK);
    EXPECT_EQ(info->desc().guid, com_test::kDispatchIid);
    EXPECT_EQ(object->type_info(1, 0x0409, info), TYPE_E_ELEMENTNOTFOUND);
    // A failed type_info call clears the out pointer as well as returning the error.
    EXPECT_FALSE(info);
}

}  // namespace
