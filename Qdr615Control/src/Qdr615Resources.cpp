/*
 * Serves the module's resources in code: strings by identifier, the toolbox bitmap and the control
 * icon from the compiled-in Qt pictures, and version information both as a record and as one text
 * block. Each picture load first registers the picture resource, and the version text is composed
 * from the record once, on the first call.
 */
#include "Qdr615Resources.h"

#include <string>

// The pictures are compiled in as Qt resources (see CMakeLists.txt).
static void InitPictures() {
    Q_INIT_RESOURCE(qdr615control_pictures);
}

QString LoadResString(int id) {
    switch (id) {
        case IDS_QDR615:
            return QStringLiteral("Qdr615 Control");
        case IDS_QDR615_PPG:
            return QStringLiteral("Qdr615 Property Page");
        case IDS_QDR615_PPG_CAPTION:
            return QStringLiteral("General");
        // Any other identifier gives an empty string.
        default:
            return {};
    }
}

QPixmap LoadToolboxBitmap() {
    InitPictures();
    return QPixmap(QStringLiteral(":/qdr615control/toolbox.bmp"));
}

QPixmap LoadControlIcon() {
    InitPictures();
    return QPixmap(QStringLiteral(":/qdr615control/icon.png"));
}

const Qdr615VersionInfo &Qdr615Version() {
    static const Qdr615VersionInfo info{
        "1.4.2.0",
        "1.0.0.0",
        "DLL",
        "0409 English (United States), code page 1252",
        "Qdr615Control.ocx",
        "Qdr615Control.ocx",
        "Qdr615 scope control module",
        "Qdr615 Control",
    };
    return info;
}

const char *Qdr615VersionText() {
    // Built on the first call and held in a static, so the pointer returned stays valid for the
    // rest of the program.
    static const std::string text = [] {
        const Qdr615VersionInfo &v = Qdr615Version();
        return std::string("FileVersion: ") + v.file_version +
               "\nProductVersion: " + v.product_version + "\nFileType: " + v.file_type +
               "\nLanguage: " + v.language + "\nInternalName: " + v.internal_name +
               "\nOriginalFilename: " + v.original_file_name +
               "\nFileDescription: " + v.file_description + "\nProductName: " + v.product_name +
               "\n";
    }();
    return text.c_str();
}
