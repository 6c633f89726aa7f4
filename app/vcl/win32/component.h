// What the components of this folder share among themselves: the program's module, a window's
// own component, the form's posted calls and menu ids, sizing to content.
#pragma once

#include <windows.h>

#include "vcl/win32/controls.h"

namespace vcl {

// The window property that leads from a window of ours to its component.
inline constexpr const wchar_t *kComponentProp = L"qdr615.vcl.component";
// A call posted to a form (PostCall).
inline constexpr UINT kPostedCall = WM_APP + 1;
// The first command id of a form's menu items.
inline constexpr UINT kFirstMenuId = 100;

HINSTANCE Instance();
// Sizes `control` to `width` x `height` where it is.
void Fit(TControl *control, int width, int height);

}  // namespace vcl
