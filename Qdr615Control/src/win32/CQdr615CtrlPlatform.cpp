// The scope control's side on the system's own windows: the screen's menu
// comes from the window's context-menu message.
#include "CQdr615Ctrl.h"

void CQdr615Ctrl::InstallScreenMenu() {
    on_context_menu = [this](gdi::Point where) { kept_screen.ShowMenu(where); };
}
