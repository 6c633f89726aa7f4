// What the scope control asks of its window system, the same files for each
// (qt/ over Qt widgets, win32/ over the system's own windows): the shell of
// the screen's commands and the words on the screen (ControlScreenShell.cpp),
// the About box (AboutBox.cpp). The control itself is the same on both.
#pragma once

#include <memory>

#include "activex/control_base.h"
#include "gdi/surface.h"
#include "qdr615screen/ScopeScreen.h"
#include "qdr615screen/ScreenShell.h"

// Menus and dialogs of the screen's commands belong to `window`.
std::unique_ptr<qdr615screen::ScreenShell> MakeScreenShell(activex::Window window);

// The words centred in a framed dark box over what the frame shows.
void DrawScreenWords(gdi::Surface *pdc, const gdi::Rect &frame,
                     const qdr615screen::ScreenWords &words);

// Modal; returns when the user closes it. Its result is not looked at.
void ShowAboutBox(activex::Window parent);
