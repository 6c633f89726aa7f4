// The component layer the main window is written against, one set of names for both platforms:
// the toolkit's widgets on Linux (vcl/qt.h and the headers beside this one), real Windows controls
// on Windows (vcl/win32/controls.h). vcl/contract.h states what the window relies on and checks
// each platform's components against it.
#pragma once

#ifdef _WIN32
#include "vcl/win32/controls.h"
#else
#include "vcl/qt.h"
#endif

#include "vcl/contract.h"
