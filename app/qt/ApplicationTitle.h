// The program's title where the desktop shows it, without touching window captions.
#pragma once

#include <QString>

namespace qdr615app {

// Makes `title` the application's name and, on X11, the class part of WM_CLASS of every
// top-level window, those already made and those made later: task switchers, docks and
// desktop entries name and group the program's windows by it. (The toolkit reads the name once,
// at its first window, so windows shown before the title is set would keep the old one; a
// display name instead would be appended to every caption.)
void SetApplicationTitle(const QString &title);

}  // namespace qdr615app
