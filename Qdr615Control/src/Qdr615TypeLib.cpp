/*
 * Builds the control's type library and dispatch table from the one member description. Control()
 * turns each member into dispatch entries, and Describe() adds the event interface and the coclass
 * that names both interfaces. The library is built from that once and then shared. The dispatch
 * table takes the same members by kind, with no accessors, and the type information is handed out
 * only when the library is found registered for the current user.
 */
#include "Qdr615TypeLib.h"

#include <string>

#if !defined(_WIN32)
#include "com/registry.h"
#endif
#include "qdr615control/automation_guids.h"

namespace {

namespace ai = qdr615::automation;

using namespace qdr615::guids;

// A member whose help prefix is empty gets no help string; otherwise prefix and name are joined,
// so prefix P and name N give PN.
std::string Help(const ai::Member &member) {
    const std::string_view prefix = ai::help_prefix(member);
    return prefix.empty() ? std::string() : std::string(prefix) + std::string(member.name);
}

// The one index parameter of indexed members, an unsigned 32-bit value, used by the type library
// and the dispatch table alike.
com::ParamDesc Index() {
    return {std::string(ai::kIndexName), com::VT_UI4};
}

com::TypeDesc Control() {
    const ai::TypeLibraryAttributes &lib = ai::kTypeLibrary;
    com::TypeDesc control;
    control.kind = com::TypeKind::dispatch;
    control.name = lib.dispatch_name;
    control.guid = DIID__DQdr615Control;
    control.flags = com::TYPEFLAG_FDISPATCHABLE;
    control.help = lib.dispatch_help;
    // Properties come first, in member order.
    for (const ai::Member &m : ai::kMembers) {
        if (ai::declaration_of(m) == ai::Declaration::property)
            control.properties.push_back(
                {m.dispid, std::string(m.name), ToVarType(m.type), Help(m), 0});
    }
    // Functions follow, grouped in the order of kFunctionDeclarations and in member order within
    // each group.
    for (const ai::Declaration group : ai::kFunctionDeclarations) {
        for (const ai::Member &m : ai::kMembers) {
            if (ai::declaration_of(m) != group)
                continue;
            const std::string name(m.name);
            const com::VarType type = ToVarType(m.type);
            if (group == ai::Declaration::method) {
                control.functions.push_back(
                    {m.dispid, name, com::DISPATCH_METHOD, type, {}, Help(m), 0});
                continue;
            }
            // The get takes the index if the member is indexed; the put reuses this list and
            // appends the value, so a writable indexed member's put is (index, value) and a plain
            // one's is (value).
            std::vector<com::ParamDesc> index;
            if (group == ai::Declaration::indexed)
                index.push_back(Index());
            control.functions.push_back(
                {m.dispid, name, com::DISPATCH_PROPERTYGET, type, index, Help(m), 0});
            if (!m.read_only) {
                // The put's new value carries no name.
                index.push_back({"", type});
                control.functions.push_back(
                    {m.dispid, name, com::DISPATCH_PROPERTYPUT, com::VT_VOID, index, Help(m), 0});
            }
        }
    }
    return control;
}

com::TypeLibraryDesc Describe() {
    const ai::TypeLibraryAttributes &lib = ai::kTypeLibrary;
    com::TypeDesc events;
    events.kind = com::TypeKind::dispatch;
    events.name = lib.events_name;
    events.guid = DIID__DQdr615ControlEvents;
    events.flags = com::TYPEFLAG_FDISPATCHABLE;
    events.help = lib.events_help;
    // Each event is a void method with no parameters and no help.
    for (const ai::Event &e : ai::kEvents)
        events.functions.push_back(
            {e.dispid, std::string(e.name), com::DISPATCH_METHOD, com::VT_VOID, {}, "", 0});

    com::TypeDesc coclass;
    coclass.kind = com::TypeKind::coclass;
    coclass.name = lib.coclass_name;
    coclass.guid = CLSID_Qdr615Control;
    coclass.flags = com::TYPEFLAG_FCANCREATE | com::TYPEFLAG_FCONTROL;
    coclass.help = lib.coclass_help;
    coclass.implemented = {
        {std::string(lib.dispatch_name), com::IMPLTYPEFLAG_FDEFAULT},
        {std::string(lib.events_name), com::IMPLTYPEFLAG_FDEFAULT | com::IMPLTYPEFLAG_FSOURCE}};

    com::TypeLibraryDesc library;
    library.name = lib.name;
    library.guid = LIBID_Qdr615ControlLib;
    library.major = lib.major;
    library.minor = lib.minor;
    library.locale = lib.locale;
    library.flags = com::LIBFLAG_FCONTROL;
    library.help = lib.help;
    library.help_file = lib.help_file;
    library.help_context = 0;
    library.types = {Control(), std::move(events), std::move(coclass)};
    return library;
}

}  // namespace

std::shared_ptr<const com::TypeLibrary> Qdr615TypeLibrary() {
    static const std::shared_ptr<const com::TypeLibrary> library =
        com::TypeLibrary::build(Describe());
    return library;
}

#if !defined(_WIN32)
// On Windows the system's type library, registered by the module, serves this.
com::HResult Qdr615DispatchTypeInfo(std::shared_ptr<const com::TypeInfo> &out) {
    // Cleared first, so every failure leaves it null.
    out.reset();
    if (!com::Registry::per_user().find_type_library(LIBID_Qdr615ControlLib, ai::kTypeLibrary.major,
                                                     ai::kTypeLibrary.minor)) {
        return com::TYPE_E_LIBNOTREGISTERED;
    }
    const auto library = Qdr615TypeLibrary();
    // A null library, or one without the interface, reports the same not-registered code.
    out = library ? library->type_info_of(DIID__DQdr615Control) : nullptr;
    return out ? com::S_OK : com::TYPE_E_LIBNOTREGISTERED;
}
#endif

com::DispatchTable Qdr615DispatchMembers() {
    com::DispatchTable table;
    for (const ai::Member &m : ai::kMembers) {
        com::Member member;
        member.name = m.name;
        member.id = m.dispid;
        // Every kind other than a method, indexed property included, counts as a property.
        member.kind = m.kind == ai::MemberKind::method ? com::Member::Kind::method
                                                       : com::Member::Kind::property;
        member.type = ToVarType(m.type);
        if (m.kind == ai::MemberKind::indexed_property)
            member.params.push_back(Index());
        table.add(std::move(member));
    }
    return table;
}
