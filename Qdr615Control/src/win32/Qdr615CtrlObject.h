// The control's class object: makes the scope control's component objects.
#pragma once

#include <windows.h>

namespace qdr615win {

HRESULT GetControlClassObject(REFIID iid, void **out);

}  // namespace qdr615win
