// The interface's five identifiers as the component layer's Guids: the one
// place they are converted, for the control, the program and the tools built
// on that layer (whoever includes this links qdr615::com).
#pragma once

#include "com/guid.h"
#include "qdr615control/automation_interface.h"

namespace qdr615::guids {

inline constexpr com::Guid LIBID_Qdr615ControlLib =
    com::to_guid(automation::LIBID_Qdr615ControlLib);
inline constexpr com::Guid CLSID_Qdr615Control = com::to_guid(automation::CLSID_Qdr615Control);
inline constexpr com::Guid CLSID_Qdr615PropPage = com::to_guid(automation::CLSID_Qdr615PropPage);
inline constexpr com::Guid DIID__DQdr615Control = com::to_guid(automation::DIID__DQdr615Control);
inline constexpr com::Guid DIID__DQdr615ControlEvents =
    com::to_guid(automation::DIID__DQdr615ControlEvents);

}  // namespace qdr615::guids
