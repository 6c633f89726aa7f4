#include "Qdr615TypeLib.h"

#include <string>

#include "Qdr615Guids.h"
#include "com/registry.h"

namespace {

using com::VarType;

struct Property {
    Qdr615DispId id;
    const char *name;
    VarType type;
};

// Plain properties in declared order.
constexpr Property kProperties[] = {
    {dispidComPort, "ComPort", com::VT_BSTR},
    {dispidHold, "Hold", com::VT_BOOL},
    {dispidAutoRange, "AutoRange", com::VT_BOOL},
    {dispidChannelMode, "ChannelMode", com::VT_UI4},
    {dispidTriggerEdge, "TriggerEdge", com::VT_UI4},
    {dispidTriggerLLimit, "TriggerLLimit", com::VT_UI1},
    {dispidTriggerULimit, "TriggerULimit", com::VT_UI1},
    {dispidTriggerMode, "TriggerMode", com::VT_UI4},
    {dispidTriggerChannel, "TriggerChannel", com::VT_UI4},
    {dispidTriggerLevel, "TriggerLevel", com::VT_UI1},
    {dispidTimebase, "Timebase", com::VT_UI4},
    {dispidVDivCh1, "VDivCh1", com::VT_UI4},
    {dispidVDivCh2, "VDivCh2", com::VT_UI4},
    {dispidYPosCh1, "YPosCh1", com::VT_UI1},
    {dispidYPosCh2, "YPosCh2", com::VT_UI1},
    {dispidInpCouplCh1, "InpCouplCh1", com::VT_UI4},
    {dispidInpCouplCh2, "InpCouplCh2", com::VT_UI4},
    {dispidGroundCh1, "GroundCh1", com::VT_BOOL},
    {dispidGroundCh2, "GroundCh2", com::VT_BOOL},
    {dispidPort, "Port", com::VT_BSTR},
    {dispidStatusText, "StatusText", com::VT_BSTR},
};

struct Method {
    Qdr615DispId id;
    const char *name;
    VarType result;
    const char *help;
};

constexpr Method kMethods[] = {
    {dispidAboutBox, "AboutBox", com::VT_VOID, ""},
    {dispidConnect, "Connect", com::VT_BOOL, "method Connect"},
    {dispidDisconnect, "Disconnect", com::VT_VOID, "method Disconnect"},
    {dispidBeep, "Beep", com::VT_VOID, "method Beep"},
    {dispidRequestSettings, "RequestSettings", com::VT_VOID, "method RequestSettings"},
};

// Indexed properties, each declared as a get function then a put function.
constexpr Property kIndexed[] = {
    {dispidInputCoupling, "InputCoupling", com::VT_UI4},
    {dispidProbeMode, "ProbeMode", com::VT_UI4},
    {dispidYPos, "YPos", com::VT_UI1},
    {dispidVoltDiv, "VoltDiv", com::VT_UI1},
    {dispidChanYPos, "ChanYPos", com::VT_UI1},
};

// Read-only properties: a property-get function each, after the indexed ones.
constexpr Property kReadOnly[] = {
    {dispidLinkState, "LinkState", com::VT_UI4},
    {dispidSampleFrames, "SampleFrames", com::VT_UI4},
};

com::TypeLibraryDesc Describe() {
    com::TypeDesc control;
    control.kind = com::TypeKind::dispatch;
    control.name = "_DQdr615Control";
    control.guid = DIID__DQdr615Control;
    control.flags = com::TYPEFLAG_FDISPATCHABLE;
    control.help = "Dispatch interface for Qdr615 Control";
    for (const Property &p : kProperties) {
        control.properties.push_back({p.id, p.name, p.type, std::string("property ") + p.name, 0});
    }
    for (const Method &m : kMethods) {
        control.functions.push_back({m.id, m.name, com::DISPATCH_METHOD, m.result, {}, m.help, 0});
    }
    for (const Property &p : kIndexed) {
        const std::string help = std::string("property ") + p.name;
        control.functions.push_back(
            {p.id, p.name, com::DISPATCH_PROPERTYGET, p.type, {{"dwChan", com::VT_UI4}}, help, 0});
        control.functions.push_back({p.id,
                                     p.name,
                                     com::DISPATCH_PROPERTYPUT,
                                     com::VT_VOID,
                                     {{"dwChan", com::VT_UI4}, {"", p.type}},
                                     help,
                                     0});
    }
    for (const Property &p : kReadOnly) {
        control.functions.push_back({p.id,
                                     p.name,
                                     com::DISPATCH_PROPERTYGET,
                                     p.type,
                                     {},
                                     std::string("property ") + p.name,
                                     0});
    }

    com::TypeDesc events;
    events.kind = com::TypeKind::dispatch;
    events.name = "_DQdr615ControlEvents";
    events.guid = DIID__DQdr615ControlEvents;
    events.flags = com::TYPEFLAG_FDISPATCHABLE;
    events.help = "Event interface for Qdr615 Control";
    events.functions.push_back(
        {eventidSettingsChanged, "SettingsChanged", com::DISPATCH_METHOD, com::VT_VOID, {}, "", 0});
    events.functions.push_back(
        {eventidLinkLost, "LinkLost", com::DISPATCH_METHOD, com::VT_VOID, {}, "", 0});

    com::TypeDesc coclass;
    coclass.kind = com::TypeKind::coclass;
    coclass.name = "Qdr615Control";
    coclass.guid = CLSID_Qdr615Control;
    coclass.flags = com::TYPEFLAG_FCANCREATE | com::TYPEFLAG_FCONTROL;
    coclass.help = "Qdr615 Control";
    coclass.implemented = {
        {"_DQdr615Control", com::IMPLTYPEFLAG_FDEFAULT},
        {"_DQdr615ControlEvents", com::IMPLTYPEFLAG_FDEFAULT | com::IMPLTYPEFLAG_FSOURCE}};

    com::TypeLibraryDesc library;
    library.name = "Qdr615ControlLib";
    library.guid = LIBID_Qdr615ControlLib;
    library.major = 1;
    library.minor = 0;
    library.locale = kQdr615TypeLibLocale;
    library.flags = com::LIBFLAG_FCONTROL;
    library.help = "Qdr615Control ActiveX Control module";
    library.help_file = "Qdr615Control.hlp";
    library.help_context = 0;
    library.types = {std::move(control), std::move(events), std::move(coclass)};
    return library;
}

}  // namespace

std::shared_ptr<const com::TypeLibrary> Qdr615TypeLibrary() {
    static const std::shared_ptr<const com::TypeLibrary> library =
        com::TypeLibrary::build(Describe());
    return library;
}

com::HResult Qdr615DispatchTypeInfo(std::shared_ptr<const com::TypeInfo> &out) {
    out.reset();
    if (!com::Registry::per_user().find_type_library(LIBID_Qdr615ControlLib, 1, 0)) {
        return com::TYPE_E_LIBNOTREGISTERED;
    }
    const auto library = Qdr615TypeLibrary();
    out = library ? library->type_info_of(DIID__DQdr615Control) : nullptr;
    return out ? com::S_OK : com::TYPE_E_LIBNOTREGISTERED;
}
