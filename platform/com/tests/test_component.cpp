/*
 * Implements Gadget, a component driven only through dispatch, and the type library that describes
 * it. The constructor fills a DispatchTable with accessors and method bodies that read and write
 * state_ by reference. ids_of_names and invoke forward to that table, and type_info hands out the
 * _DGadget description from the library that gadget_type_library builds once. Every accessor and
 * method body adds to accessor_calls. Ping fires Changed on the event source that
 * find_connection_point returns.
 */
#include "test_component.h"

namespace com_test {
namespace {

using com::Args;
using com::HResult;
using com::S_OK;
using com::Variant;

// Describes the library by hand. The dispatch interface's DISPIDs and types mirror the table the
// constructor fills. Gain appears twice: once as a property get, and once as a put whose extra
// unnamed UI1 parameter carries the new value. The coclass names both interfaces and flags the
// events interface as its source.
com::TypeLibraryDesc describe() {
    using namespace com;
    // Every plain property gets the help text "property <name>" and help context 0.
    auto prop = [](DispId id, const char *name, VarType type) {
        return PropertyDesc{id, name, type, std::string("property ") + name, 0};
    };
    TypeDesc dispatch{
        TypeKind::dispatch,
        "_DGadget",
        kDispatchIid,
        TYPEFLAG_FDISPATCHABLE,
        "Dispatch interface for Gadget",
        0,
        {prop(kFlag, "Flag", VT_BOOL), prop(kLevel, "Level", VT_UI1), prop(kCount, "Count", VT_UI4),
         prop(kOffset, "Offset", VT_I4), prop(kLabel, "Label", VT_BSTR)},
        {{kReset, "Reset", DISPATCH_METHOD, VT_VOID, {}, "method Reset", 0},
         {kAdd, "Add", DISPATCH_METHOD, VT_UI4, {{"a", VT_UI4}, {"b", VT_UI4}}, "method Add", 0},
         {kPing, "Ping", DISPATCH_METHOD, VT_BOOL, {}, "method Ping", 0},
         {kGain, "Gain", DISPATCH_PROPERTYGET, VT_UI1, {{"dwChan", VT_UI4}}, "property Gain", 0},
         {kGain,
          "Gain",
          DISPATCH_PROPERTYPUT,
          VT_VOID,
          {{"dwChan", VT_UI4}, {"", VT_UI1}},
          "property Gain",
          0}},
        {}};
    TypeDesc events{TypeKind::dispatch,
                    "_DGadgetEvents",
                    kEventsIid,
                    0,
                    "Event interface",
                    0,
                    {},
                    {{kChanged, "Changed", DISPATCH_METHOD, VT_VOID, {}, "", 0}},
                    {}};
    TypeDesc coclass{TypeKind::coclass,
                     "Gadget",
                     kClsid,
                     TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL,
                     "Gadget",
                     0,
                     {},
                     {},
                     {{"_DGadget", IMPLTYPEFLAG_FDEFAULT},
                      {"_DGadgetEvents", IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}}};
    // The version here, 1.0, is the same 1, 0 that DllRegisterServer registers for kLibId.
    return {"GadgetLib",
            kLibId,
            1,
            0,
            0x0409,
            LIBFLAG_FCONTROL,
            "Gadget module",
            "Gadget.hlp",
            0,
            {dispatch, events, coclass}};
}

}  // namespace

std::shared_ptr<const com::TypeLibrary> gadget_type_library() {
    // A function-local static: the library is built on the first call only, and every caller
    // shares that one instance.
    static const std::shared_ptr<const com::TypeLibrary> library =
        com::TypeLibrary::build(describe());
    return library;
}

// The lambdas below capture s, a reference to state_, and Ping captures this. All of them are
// stored in table_, a member of the same Gadget, so they are used only while that Gadget lives.
Gadget::Gadget() : events_(com::make_object<com::EventSource>(kEventsIid)) {
    GadgetState &s = state_;
    // counted_get turns a reader of the arguments into a getter that counts the call, stores the
    // result in out and always reports S_OK. counted_put does the same for writers. Methods also
    // use counted_get, with their result as the value read.
    auto counted_get = [&s](auto read) {
        return [&s, read](Args args, Variant &out) {
            ++s.accessor_calls;
            out = read(args);
            return S_OK;
        };
    };
    auto counted_put = [&s](auto write) {
        return [&s, write](Args args, const Variant &value) {
            ++s.accessor_calls;
            write(args, value);
            return S_OK;
        };
    };
    table_
        .add_property("Flag", kFlag, com::VT_BOOL,
                      counted_get([&s](Args) { return Variant::from_bool(s.flag == 1); }),
                      counted_put([&s](Args, const Variant &v) { s.flag = v.as_bool() ? 1 : 0; }))
        // Level is stored as UI1 but handed back as a wider type: the layer narrows it.
        .add_property("Level", kLevel, com::VT_UI1,
                      counted_get([&s](Args) { return Variant::ui4(s.level); }),
                      counted_put([&s](Args, const Variant &v) { s.level = v.as_ui1(); }))
        .add_property("Count", kCount, com::VT_UI4,
                      counted_get([&s](Args) { return Variant::ui4(s.count); }),
                      counted_put([&s](Args, const Variant &v) { s.count = v.as_ui4(); }))
        .add_property("Offset", kOffset, com::VT_I4,
                      counted_get([&s](Args) { return Variant::i4(s.offset); }),
                      counted_put([&s](Args, const Variant &v) { s.offset = v.as_i4(); }))
        .add_property("Label", kLabel, com::VT_BSTR,
                      counted_get([&s](Args) { return Variant::bstr(s.label); }),
                      counted_put([&s](Args, const Variant &v) { s.label = v.text(); }))
        .add_indexed_property(
            "Gain", kGain, com::VT_UI1, {"dwChan", com::VT_UI4},
            [&s](Args index, Variant &out) {
                // The call is counted before the channel check, so rejected reads add to
                // accessor_calls too.
                ++s.accessor_calls;
                const std::uint32_t chan = index[0].as_ui4();
                // Channels are 1-based: dwChan 1 and 2 map to gain[0] and gain[1], while 0 or 3
                // return E_INVALIDARG without touching out.
                if (chan < 1 || chan > 2)
                    return com::E_INVALIDARG;  // outside the two channels: never read there
                out = Variant::ui1(s.gain[chan - 1]);
                return S_OK;
            },
            [&s](Args index, const Variant &value) {
                ++s.accessor_calls;
                const std::uint32_t chan = index[0].as_ui4();
                // The same 1-based check as the getter, so a bad channel leaves both gain entries
                // unchanged.
                if (chan < 1 || chan > 2)
                    return com::E_INVALIDARG;
                s.gain[chan - 1] = value.as_ui1();
                return S_OK;
            })
        .add_method("Reset", kReset, com::VT_VOID, counted_get([&s](Args) {
                        // Every field returns to its default, with label back to "none" and gains
                        // at zero. accessor_calls is carried over, so the count counted_get
                        // already added for this Reset call survives.
                        s = GadgetState{.accessor_calls = s.accessor_calls};
                        return Variant();
                    }))
        .add_method("Add", kAdd, com::VT_UI4, counted_get([](Args args) {
                        // Add(3, 4) gives 3004 and Add(4, 3) gives 4003, so swapped arguments show
                        // up in the result.
                        return Variant::ui4(args[0].as_ui4() * 1000 + args[1].as_ui4());
                    }),
                    {{"a", com::VT_UI4}, {"b", com::VT_UI4}})
        .add_method("Ping", kPing, com::VT_BOOL, counted_get([this](Args) {
                        // Fires Changed on events_, the same source find_connection_point hands
                        // out, before returning true.
                        events_->fire(kChanged);
                        return Variant::from_bool(true);
                    }));
}

HResult Gadget::type_info_count(std::uint32_t &count) {
    // One description, matching the single index that type_info accepts.
    count = 1;
    return S_OK;
}

HResult Gadget::type_info(std::uint32_t index, std::uint32_t,
                          std::shared_ptr<const com::TypeInfo> &out) {
    // Only index 0 is served, and the locale is ignored. Any other index yields null and
    // TYPE_E_ELEMENTNOTFOUND.
    out = index == 0 ? gadget_type_library()->type_info_of(kDispatchIid) : nullptr;
    return out ? S_OK : com::TYPE_E_ELEMENTNOTFOUND;
}

HResult Gadget::ids_of_names(std::span<const std::string_view> names, std::uint32_t,
                             std::span<com::DispId> ids) {
    // The locale is ignored: name lookup belongs entirely to table_.
    return table_.ids_of_names(names, ids);
}

HResult Gadget::invoke(com::DispId member, std::uint16_t kind, const com::DispParams &params,
                       Variant *result, std::uint32_t *arg_error) {
    return table_.invoke(member, kind, params, result, arg_error);
}

HResult Gadget::find_connection_point(const com::Guid &event_iid,
                                      com::Ref<com::ConnectionPoint> &out) {
    // Only the Changed event interface is served. out is cleared on refusal, so the caller holds
    // no connection point after E_NOINTERFACE.
    if (event_iid != kEventsIid) {
        out.reset();
        return com::E_NOINTERFACE;
    }
    out = com::Ref<com::ConnectionPoint>(events_.get());
    return S_OK;
}

}  // namespace com_test
