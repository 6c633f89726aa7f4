// The control's Automation interface in the component layer's terms: type
// library Qdr615ControlLib 1.0 (_DQdr615Control, _DQdr615ControlEvents and the
// coclass Qdr615Control) and the dispatch table's members, both built from
// the one description of the interface.
#pragma once

#include <memory>

#include "com/dispatch_table.h"
#include "com/type_info.h"
#include "qdr615control/automation_interface.h"

// The description's types are Automation's own codes.
constexpr com::VarType ToVarType(qdr615::automation::ValueType type) {
    return static_cast<com::VarType>(type);
}

// The library the module embeds, built once.
std::shared_ptr<const com::TypeLibrary> Qdr615TypeLibrary();

// Type information of _DQdr615Control for the control's dispatch interface:
// served only while the library is registered for the current user, as the
// control's type information comes from the registered library.
com::HResult Qdr615DispatchTypeInfo(std::shared_ptr<const com::TypeInfo> &out);

// Every member of _DQdr615Control with its name, DISPID, kind, type and
// index, but no accessors yet: the control attaches them by DISPID.
com::DispatchTable Qdr615DispatchMembers();
