// The module's resources: strings, pictures and version information.
#pragma once

#include <QPixmap>
#include <QString>
#include <cstdint>

#include "Qdr615ResourceText.h"

// Misc status flags of the control: set client site first, activate when
// visible, inside-out, can't link inside, recompose on resize.
inline constexpr uint32_t kQdr615MiscStatus = QDR615_MISC_STATUS;

// The text of a string resource; empty for an id the module does not hold.
QString LoadResString(int id);
QPixmap LoadToolboxBitmap();
QPixmap LoadControlIcon();

// Version information, also readable through the module's exported
// qdr615_control_version().
struct Qdr615VersionInfo {
    const char *file_version;     // "1.4.2.0"
    const char *product_version;  // "1.0.0.0"
    const char *file_type;        // "DLL"
    const char *language;         // "0409 English (United States), code page 1252"
    const char *internal_name;
    const char *original_file_name;
    const char *file_description;
    const char *product_name;
};
const Qdr615VersionInfo &Qdr615Version();
// "Name: value" lines, one per field, ending in a line break.
const char *Qdr615VersionText();
