// The interface description's identifiers as Windows GUIDs.
#pragma once

#include <windows.h>

#include <string>

#include "qdr615control/automation_interface.h"

namespace qdr615win {

// Builds the GUID field by field. Data4 starts zeroed from the empty initializer and then receives
// the identifier's eight bytes one at a time.
inline GUID ToGuid(const qdr615::automation::Identifier &id) {
    GUID guid{id.data1, id.data2, id.data3, {}};
    for (int i = 0; i < 8; ++i) {
        guid.Data4[i] = id.data4[i];
    }
    return guid;
}

// These are C++17 inline variables, so each GUID is one object shared by every file that includes
// this header.
inline const GUID kLibId = ToGuid(qdr615::automation::LIBID_Qdr615ControlLib);
inline const GUID kCtrlClsid = ToGuid(qdr615::automation::CLSID_Qdr615Control);
inline const GUID kPageClsid = ToGuid(qdr615::automation::CLSID_Qdr615PropPage);
inline const GUID kDispatchIid = ToGuid(qdr615::automation::DIID__DQdr615Control);
inline const GUID kEventsIid = ToGuid(qdr615::automation::DIID__DQdr615ControlEvents);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", as the registry spells it.
std::wstring GuidText(const GUID &guid);

}  // namespace qdr615win
