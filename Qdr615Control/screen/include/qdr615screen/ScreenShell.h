// What a toolkit does for the screen's commands: the menu, the file dialog,
// the failure box, the clipboard and whole-or-nothing writes. The commands
// themselves (KeptScreen) are plain C++; one implementation of this per
// toolkit sits beside the others.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gdi/color.h"
#include "gdi/geometry.h"

namespace qdr615screen {

// A picture of the screen: width x height pixels 0xFFRRGGBB, row after row
// (the layout of an opaque 32-bit image).
struct ScreenPicture {
    int width = 0;
    int height = 0;
    std::vector<gdi::Pixel> pixels;
    // The settings of the frame it shows, as key and value (the lines of a
    // sample file's comment header); none when it shows no frame.
    std::vector<std::pair<std::string, std::string>> settings;
    // When that frame arrived (milliseconds since 1970 UTC); 0 for none.
    int64_t captured_ms = 0;
};

class ScreenShell {
public:
    virtual ~ScreenShell() = default;

    struct MenuItem {
        std::string text;  // UTF-8
        bool enabled = true;
    };
    // Shows a context menu at `where` (global pixels): the index of the item
    // chosen, or -1 when none was.
    virtual int RunMenu(const std::vector<MenuItem> &items, gdi::Point where) = 0;

    struct FileChoice {
        std::string caption;
        std::string suggested_name;
        std::string filter;     // "PNG pictures"
        std::string extension;  // "png", without the dot
    };
    // The path chosen (UTF-8), or empty when the user cancelled.
    virtual std::string ChooseFile(const FileChoice &choice) = 0;

    // Tells the user that a command failed.
    virtual void ReportFailure(const std::string &text) = 0;

    // Each empty when done, else why not; a failed write leaves no file.
    virtual std::string CopyPicture(const ScreenPicture &picture) = 0;
    virtual std::string WriteFile(const std::string &path, const std::string &bytes) = 0;
    // PNG, with the settings as text chunks.
    virtual std::string WritePng(const std::string &path, const ScreenPicture &picture) = 0;
};

}  // namespace qdr615screen
