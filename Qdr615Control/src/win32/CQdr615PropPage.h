// The control's property page as the system's component object: dialog 200
// under the caption "General", shown by a host's property frame.
#pragma once

#include <windows.h>

namespace qdr615win {

HRESULT GetPageClassObject(REFIID iid, void **out);

}  // namespace qdr615win
