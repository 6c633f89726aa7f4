/*
 * A panel on the shared container window class that keeps its bevel, and a group box on the system
 * button class subclassed to act as a container.
 */
#include "vcl/win32/controls.h"

namespace vcl {

// --- Containers -------------------------------------------------------------------------------

TPanel::TPanel(Bevel bevel, TWinControl *parent) : TWinControl(parent), bevel_(bevel) {
    CreateHandle(ContainerClass(), "", WS_CLIPCHILDREN);
}

TGroupBox::TGroupBox(const String &caption, TWinControl *parent) : TWinControl(parent) {
    CreateHandle(L"BUTTON", caption, BS_GROUPBOX | WS_CLIPCHILDREN);
    SubclassAsContainer();
}

}  // namespace vcl
